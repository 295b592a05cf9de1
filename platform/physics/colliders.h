// The collider shapes scene files place on objects. The object's world scale applies to the sizes;
// `center` is an offset in the object's own (scaled) space.
#pragma once

#include "platform/physics/physics_system.h"

namespace zb {

// What the physics backend needs to build a collider's shape.
struct ColliderShape {
  enum Kind { Box, Sphere, Capsule, Cylinder } kind = Box;
  Vec3 center;
  Vec3 size{1, 1, 1};  // Box: full edge lengths
  float radius = 0.5f;  // Sphere, Capsule, Cylinder
  float height = 2;     // Capsule (caps included), Cylinder; both along the object's y axis
  bool operator==(const ColliderShape&) const = default;
};

// A collider with a plain shape; the backend reads shape() whenever it checks for changes.
class ShapeCollider : public Collider {
 public:
  virtual ColliderShape shape() const = 0;
};

class BoxCollider : public ShapeCollider {
  ZB_COMPONENT(BoxCollider)
 public:
  Vec3 center;
  Vec3 size{1, 1, 1};
  void describe(Fields& f) override;
  ColliderShape shape() const override;
};

class SphereCollider : public ShapeCollider {
  ZB_COMPONENT(SphereCollider)
 public:
  Vec3 center;
  float radius = 0.5f;  // scaled by the largest axis of the object's scale
  void describe(Fields& f) override;
  ColliderShape shape() const override;
};

// Along the object's y axis; `height` is the full height, caps included (at least 2 x radius).
class CapsuleCollider : public ShapeCollider {
  ZB_COMPONENT(CapsuleCollider)
 public:
  Vec3 center;
  float radius = 0.5f;  // scaled by the larger of the x and z scales
  float height = 2;     // scaled by the y scale
  void describe(Fields& f) override;
  ColliderShape shape() const override;
};

// Along the object's y axis; the defaults fill the "cylinder" mesh (radius 0.5, height 1).
class CylinderCollider : public ShapeCollider {
  ZB_COMPONENT(CylinderCollider)
 public:
  Vec3 center;
  float radius = 0.5f;  // scaled by the larger of the x and z scales
  float height = 1;     // scaled by the y scale
  void describe(Fields& f) override;
  ColliderShape shape() const override;
};

}  // namespace zb
