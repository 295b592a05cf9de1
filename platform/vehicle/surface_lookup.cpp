/*
 * Answers which ground surface a collider belongs to, searching its object and parents once and
 * then reading a small list.
 */
#include "platform/vehicle/surface_lookup.h"

#include "platform/physics/colliders.h"
#include "platform/runtime/object.h"
#include "platform/runtime/scene.h"
#include "platform/vehicle/ground_surface.h"

namespace zb {

const GroundSurface* SurfaceLookup::of(const Collider* c) {
  if (!c) return nullptr;
  const Scene* scene = c->object().scene();
  const unsigned long version = scene ? scene->structureVersion() : 0;
  if (scene != scene_ || version != version_) {
    known_.clear();
    scene_ = scene;
    version_ = version;
  }
  for (const Known& k : known_)
    if (k.collider == c) return k.surface;
  const GroundSurface* s = c->object().getInParent<GroundSurface>();
  // A null result is stored too, so colliders without a surface are not searched again.
  known_.push_back({c, s});
  return s;
}

}  // namespace zb
