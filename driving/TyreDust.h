// Dust where the tyres slide and sparks where the truck hits something hard, from one small pool.
// The pool is fixed in size and drawn as one mesh of camera-facing quads in one call. Sits on an
// object at the scene's origin that carries the DynamicMeshRenderer the pool is drawn with.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/runtime/component.h"

namespace zb {

class DynamicMeshRenderer;
class VehiclePhysics;

class TyreDust : public Component {
  ZB_COMPONENT(TyreDust)
 public:
  SceneObject* truck = nullptr;   // the object with the truck's VehiclePhysics and its collider
  SceneObject* camera = nullptr;  // the puffs turn to face it
  int maxParticles = 96;
  float slipFrom = 0.6f;    // m/s of tyre slide where the first dust rises
  float slipFull = 3.5f;    // m/s where a tyre throws its most
  float puffRate = 24;      // puffs a second from one tyre at its most
  float puffLife = 1.4f;    // s
  float puffSize = 0.5f;    // m across when it leaves the tyre; it grows to about three times that
  int sparksPerHit = 14;
  float sparkLife = 0.4f;   // s
  // Impulses in N s: a hit from sparkMinImpulse on throws sparks, the most at sparkFullImpulse.
  float sparkMinImpulse = 4000;
  float sparkFullImpulse = 30000;
  std::vector<std::string> groundNames{"Plane", "Ground"};

  void describe(Fields& f) override;
  void start() override;
  void frame() override;

  // A hit on the truck at `point` with `impulse` (N s): sparks, if it was hard enough.
  void hit(Vec3 point, Vec3 normal, float impulse, const SceneObject* other);
  int liveParticles() const;
  int sparksAlive() const;
  int capacity() const { return static_cast<int>(pool_.size()); }

 private:
  struct Particle {
    Vec3 position, velocity;
    float age = 0, life = 0;  // life 0: a free slot
    float size = 0;
    bool spark = false;
  };
  Particle* freeSlot();
  float random01();
  void writeMesh();

  DynamicMeshRenderer* renderer_ = nullptr;
  VehiclePhysics* vehicle_ = nullptr;
  std::vector<Particle> pool_;
  size_t cursor_ = 0;
  std::array<float, 16> owed_{};  // fractional puffs per wheel
  std::array<float, 16> heat_{};  // each tyre's slide, held through the anti-lock brakes' pulses
  uint32_t rng_ = 0x1b873593u;
  bool wasEmpty_ = true;
};

}  // namespace zb
