// What the tyres leave behind, read from the truck's own tyre model: how fast each tyre slides on
// the ground, and a visit of every wheel of the truck and of the trailer it pulls.
#pragma once

#include <algorithm>
#include <cmath>

#include "platform/vehicle/trailer.h"
#include "platform/vehicle/vehicle_physics.h"

namespace zb {

class DynamicMeshRenderer;

// The truck whose tyres `owner` follows: the VehiclePhysics on `truck`, or null (logged, saying
// what the player misses: `missing`).
VehiclePhysics* traceTruck(Component& owner, SceneObject* truck, const char* missing);

// The mesh `owner` draws its quads with: the DynamicMeshRenderer on its object (added when the
// scene gave none), sized once for `quads` quads of four corners each, none drawn yet. Corners go
// round counter-clockwise as the viewer sees the quad; the triangles are wound to face that viewer.
DynamicMeshRenderer& traceQuads(Component& owner, size_t quads);

// m/s between the tyre's tread and the ground under it, along and across the wheel together:
// a locked wheel on a stopping truck, a spinning one, or one pushed sideways in a tight turn.
inline float tyreSlipSpeed(const WheelState& w) {
  if (!w.grounded) return 0;
  float along = w.slipRatio * std::max(std::fabs(w.longSpeed), 1.0f);
  float across = std::tan(std::clamp(w.slipAngleDeg, -80.0f, 80.0f) * 0.0174532925f) *
                 std::max(std::fabs(w.longSpeed), 0.5f);
  return std::sqrt(along * along + across * across);
}

// 0 below `from`, 1 from `full` on.
inline float slipStrength(float slip, float from, float full) {
  if (!(full > from)) return slip >= from ? 1.0f : 0.0f;
  return std::clamp((slip - from) / (full - from), 0.0f, 1.0f);
}

// Calls f(index, wheel) for the truck's rolling wheels, then the coupled trailer's (never its
// landing legs); the index runs on across both, the same for a wheel from frame to frame.
template <class F>
void forEachRollingWheel(const VehiclePhysics& truck, F&& f) {
  size_t index = 0;
  auto visit = [&](const std::vector<WheelState>& wheels, const std::vector<Axle>& axles) {
    for (const WheelState& w : wheels) {
      size_t i = index++;
      bool legs = w.axle >= 0 && static_cast<size_t>(w.axle) < axles.size() && axles[static_cast<size_t>(w.axle)].landingGear;
      if (!legs) f(i, w);
    }
  };
  visit(truck.wheels(), truck.axles);
  if (const Trailer* t = truck.trailer()) visit(t->wheels(), t->axles);
}

}  // namespace zb
