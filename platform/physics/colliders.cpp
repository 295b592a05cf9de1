/*
 * Lists each collider's fields for describe and packs them into a ColliderShape snapshot for the
 * backend. The values go out unscaled, as set on the component. Members a kind doesn't use keep
 * their defaults, so comparing two snapshots of one kind reacts only to fields that matter.
 */
#include "platform/physics/colliders.h"

namespace zb {

void BoxCollider::describe(Fields& f) {
  Collider::describe(f);
  f.field("center", center);
  f.field("size", size);
}

ColliderShape BoxCollider::shape() const {
  ColliderShape s;
  s.kind = ColliderShape::Box;
  s.center = center;
  s.size = size;
  return s;
}

void SphereCollider::describe(Fields& f) {
  Collider::describe(f);
  f.field("center", center);
  f.field("radius", radius);
}

ColliderShape SphereCollider::shape() const {
  ColliderShape s;
  s.kind = ColliderShape::Sphere;
  s.center = center;
  s.radius = radius;
  return s;
}

void CapsuleCollider::describe(Fields& f) {
  Collider::describe(f);
  f.field("center", center);
  f.field("radius", radius);
  f.field("height", height);
}

// With radius 0.5 and height 2, the caps take 0.5 at each end and leave a straight part of 1.
ColliderShape CapsuleCollider::shape() const {
  ColliderShape s;
  s.kind = ColliderShape::Capsule;
  s.center = center;
  s.radius = radius;
  s.height = height;
  return s;
}

void CylinderCollider::describe(Fields& f) {
  Collider::describe(f);
  f.field("center", center);
  f.field("radius", radius);
  f.field("height", height);
}

ColliderShape CylinderCollider::shape() const {
  ColliderShape s;
  s.kind = ColliderShape::Cylinder;
  s.center = center;
  s.radius = radius;
  s.height = height;
  return s;
}

}  // namespace zb
