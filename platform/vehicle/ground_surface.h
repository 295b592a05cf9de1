// What a ground object is made of for the tyres: track, grass, sand or off-road, each with its
// grip, rolling friction and static friction. Ground without one counts as track.
#pragma once

#include "platform/runtime/component.h"

namespace zb {

struct SurfaceFriction {
  float grip = 1;            // sliding friction coefficient of a tyre
  float rollingFriction = 0.018f;  // rolling resistance per newton of load
  float staticFriction = 1;  // friction coefficient of a tyre that does not slide
};

class GroundSurface : public Component {
  ZB_COMPONENT(GroundSurface)
 public:
  enum Kind { track = 0, grass = 1, sand = 2, offroad = 3 };
  Kind kind = track;
  void describe(Fields& f) override;
  SurfaceFriction friction() const { return frictionOf(kind); }
  static SurfaceFriction frictionOf(Kind k);
};

}  // namespace zb
