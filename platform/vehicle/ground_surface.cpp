/*
 * Gives each kind of ground its friction figures.
 */
#include "platform/vehicle/ground_surface.h"

namespace zb {

void GroundSurface::describe(Fields& f) {
  f.field("kind", kind, {{"track", track}, {"grass", grass}, {"sand", sand}, {"offroad", offroad}});
}

SurfaceFriction GroundSurface::frictionOf(Kind k) {
  switch (k) {
    case grass: return {0.6f, 0.05f, 0.6f};
    case sand: return {0.6f, 0.15f, 0.8f};
    case offroad: return {0.6f, 0.05f, 0.9f};
    // Track leaves the switch, sharing the return below with any value outside the enum.
    case track: break;
  }
  return {1.0f, 0.018f, 1.0f};
}

}  // namespace zb
