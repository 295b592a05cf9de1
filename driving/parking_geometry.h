// The sums behind the parking aids, seen from above (x right, z forward on the ground): footprints
// as convex outlines, the gap between two of them, whether one lies wholly in another, the path a
// reversing truck (and its trailer) will take at the present steering, and the warning beep's
// rhythm. Plain functions of fixed-size values: nothing here allocates.
#pragma once

#include <array>
#include <cstddef>

#include "platform/core/math.h"

namespace zb {

// A convex outline on the ground, corners in either winding; up to 8 (a tilted box seen from
// above), with the height it spans.
struct Footprint {
  std::array<Vec2, 8> corners{};
  size_t count = 0;
  float bottom = 0, top = 0;  // world y
};

// The outline of a box (centre and full size in the object's space) under the world matrix `m`:
// the convex hull of its eight corners dropped onto the ground.
Footprint boxFootprint(const Mat4& m, Vec3 center, Vec3 size);
// A round shape standing upright (sphere, capsule, cylinder) as the octagon around its circle.
Footprint roundFootprint(Vec2 center, float radius, float bottom, float top);

// Gap in metres between two outlines on the ground; 0 when they touch or overlap.
float footprintGap(const Footprint& a, const Footprint& b);
// Whether every corner of `inner` lies inside `outer`.
bool footprintInside(const Footprint& inner, const Footprint& outer);
// Whether the two height spans share anything (a trailer's deck above the cab does not).
bool heightsMeet(const Footprint& a, const Footprint& b, float margin = 0.05f);

// A truck as the path prediction sees it, from above: where its rear axle is and which way it
// heads, how far apart its axles are, the steering of its front wheels; with a trailer, the hitch
// behind the rear axle, the trailer's axle behind the kingpin and the trailer's heading.
struct RigPose {
  Vec2 rearAxle;           // world x, z
  float heading = 0;       // radians; 0 faces +z, positive turns towards +x
  float wheelbase = 3.9f;  // m between the steered and the rear axle
  float steerRad = 0;      // front wheels, positive to the right
  bool trailer = false;
  float hitchOffset = 0;      // m from the rear axle to the hitch, forward positive
  float trailerLength = 7;    // m from the kingpin to the trailer's axle
  float trailerHeading = 0;   // radians
};

// The ground path of a point `back` metres behind the last axle of the rig (the truck's, or the
// trailer's when it has one) as the rig reverses `distance` metres at the present steering.
// Fills `out` with `count` points from the start of the path to its end; `headings` (may be null)
// the heading of the last body at each point. The trailer follows its hitch without sliding.
void reversePath(const RigPose& rig, float back, float distance, Vec2* out, float* headings, size_t count);

// Seconds between two warning beeps at `gap` metres from an obstacle; 0 (no beep) from `range` on.
// It quickens as the gap closes, down to `fastest` seconds at contact.
float beepPeriod(float gap, float range, float slowest = 0.7f, float fastest = 0.12f);

// Heading (radians, 0 along +z, positive towards +x) of a direction on the ground.
inline float headingOf(Vec3 forward) { return std::atan2(forward.x, forward.z); }

}  // namespace zb
