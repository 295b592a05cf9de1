// What the ground under each collider the wheels meet is made of, kept between rays.
#pragma once

#include <vector>

namespace zb {

class Collider;
class GroundSurface;
class Scene;

// Looking it up walks every component of the collider's object and its parents, for every ray;
// the answer only changes once the scene gains components, so it is kept until then.
class SurfaceLookup {
 public:
  SurfaceLookup() { known_.reserve(32); }
  const GroundSurface* of(const Collider* c);

 private:
  struct Known {
    const Collider* collider;
    const GroundSurface* surface;
  };
  std::vector<Known> known_;
  const Scene* scene_ = nullptr;
  unsigned long version_ = 0;
};

}  // namespace zb
