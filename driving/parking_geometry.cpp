/*
 * Turns boxes and round shapes into convex outlines on the ground, measures them against each
 * other, and steps a reversing rig along its path. boxFootprint hands its projected corners to
 * hullInto, while roundFootprint writes its octagon directly. The gap and containment tests then
 * read just the first `count` corners, and the height test just the vertical span. reversePath and
 * beepPeriod use no outlines, and nothing is kept between calls.
 */
#include "driving/parking_geometry.h"

#include <algorithm>
#include <cmath>

namespace zb {

namespace {

// Positive when b lies counter-clockwise of a: (1, 0) with (0, 1) gives 1. The hull, containment
// and crossing tests all rest on this sign.
float cross2(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
float dot2(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }

// Andrew's monotone chain over at most 8 points, counter-clockwise, into `f`.
void hullInto(std::array<Vec2, 8> pts, size_t n, Footprint& f) {
  std::sort(pts.begin(), pts.begin() + static_cast<long>(n),
            [](Vec2 a, Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  // Eight points push at most 8 + 7 = 15 entries over the two passes, so 16 slots are enough.
  std::array<Vec2, 16> h{};
  size_t k = 0;
  // The lower chain, left to right. Popping on zero as well as on a clockwise turn drops repeated
  // points, such as the doubled corners of an upright box.
  for (size_t i = 0; i < n; ++i) {
    while (k >= 2 && cross2(h[k - 1] - h[k - 2], pts[i] - h[k - 2]) <= 0) --k;
    h[k++] = pts[i];
  }
  // The upper chain runs back from the second-last point, since the last already ends the lower
  // chain. `lower` stops the pops from eating into that finished chain.
  for (size_t i = n - 1, lower = k + 1; i-- > 0;) {
    while (k >= lower && cross2(h[k - 1] - h[k - 2], pts[i] - h[k - 2]) <= 0) --k;
    h[k++] = pts[i];
  }
  // The second pass ends on the starting point again, so the last entry is dropped: an upright box
  // leaves k = 5 and count = 4.
  f.count = std::min<size_t>(k > 1 ? k - 1 : k, f.corners.size());
  for (size_t i = 0; i < f.count; ++i) f.corners[i] = h[i];
}

// The square of the distance: the root of the smallest is the smallest root, so the gap takes
// one root instead of one per corner and edge.
float pointSegment2(Vec2 p, Vec2 a, Vec2 b) {
  Vec2 ab = b - a;
  float len2 = dot2(ab, ab);
  // Clamping keeps the nearest point on the segment: for p (5, 3) and a segment from (0, 0) to (4,
  // 0), 20 / 16 becomes 1 and the result is 1 + 9 = 10. A segment of no length counts as the point
  // a.
  float t = len2 > 0 ? std::clamp(dot2(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
  Vec2 d = p - (a + ab * t);
  return d.x * d.x + d.y * d.y;
}

// Inside or on the edge of a convex outline of either winding.
bool contains(const Footprint& f, Vec2 p) {
  if (f.count < 3) return false;
  int sign = 0;
  for (size_t i = 0; i < f.count; ++i) {
    Vec2 a = f.corners[i], b = f.corners[(i + 1) % f.count];
    float c = cross2(b - a, p - a);
    // A point on the edge's line takes no side here and the other edges decide, which is how
    // boundary points count as inside.
    if (std::fabs(c) < 1e-6f) continue;
    int s = c > 0 ? 1 : -1;
    if (sign == 0) sign = s;
    else if (s != sign) return false;
  }
  return true;
}

// Crossing needs the ends of each edge on opposite sides of the other. Zero counts with the
// negative side, so a mere touch can be missed here; footprintGap's corner distances then come out
// at about zero.
bool edgesCross(Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
  float d1 = cross2(b - a, c - a), d2 = cross2(b - a, d - a);
  float d3 = cross2(d - c, a - c), d4 = cross2(d - c, b - c);
  return ((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0));
}

Vec2 along(float heading) { return {std::sin(heading), std::cos(heading)}; }

}  // namespace

Footprint boxFootprint(const Mat4& m, Vec3 center, Vec3 size) {
  std::array<Vec2, 8> pts{};
  Footprint f;
  // Starting from opposite infinities lets the first corner set both heights.
  f.bottom = INFINITY;
  f.top = -INFINITY;
  size_t n = 0;
  for (float sx : {-0.5f, 0.5f})
    for (float sy : {-0.5f, 0.5f})
      for (float sz : {-0.5f, 0.5f}) {
        Vec3 w = m.transformPoint({center.x + sx * size.x, center.y + sy * size.y, center.z + sz * size.z});
        pts[n++] = {w.x, w.z};
        f.bottom = std::min(f.bottom, w.y);
        f.top = std::max(f.top, w.y);
      }
  hullInto(pts, n, f);
  return f;
}

Footprint roundFootprint(Vec2 center, float radius, float bottom, float top) {
  Footprint f;
  f.bottom = bottom;
  f.top = top;
  // The octagon around the circle: the gap it gives is at most 8 % short of the circle's.
  float r = radius / std::cos(3.14159265f / 8);
  for (size_t i = 0; i < 8; ++i) {
    // Starting at 22.5 degrees turns flat sides to the axes: for radius 1 the first corner is (1,
    // 0.414) from the centre.
    float a = 3.14159265f / 8 + static_cast<float>(i) * 3.14159265f / 4;
    f.corners[i] = {center.x + r * std::cos(a), center.y + r * std::sin(a)};
  }
  f.count = 8;
  return f;
}

float footprintGap(const Footprint& a, const Footprint& b) {
  if (a.count == 0 || b.count == 0) return INFINITY;
  // Outlines that overlap without crossing edges have one wholly inside the other, so testing one
  // corner of each is enough.
  if (contains(a, b.corners[0]) || contains(b, a.corners[0])) return 0;
  float best2 = INFINITY;
  for (size_t i = 0; i < a.count; ++i) {
    Vec2 a0 = a.corners[i], a1 = a.corners[(i + 1) % a.count];
    for (size_t j = 0; j < b.count; ++j) {
      Vec2 b0 = b.corners[j], b1 = b.corners[(j + 1) % b.count];
      if (edgesCross(a0, a1, b0, b1)) return 0;
      // Between separate convex outlines the shortest distance starts at a corner of one of them.
      // Over both loops every corner of each meets every edge of the other.
      best2 = std::min({best2, pointSegment2(a0, b0, b1), pointSegment2(b0, a0, a1)});
    }
  }
  return std::sqrt(best2);
}

bool footprintInside(const Footprint& inner, const Footprint& outer) {
  // Without this an empty outline would pass the loop and count as inside.
  if (inner.count == 0) return false;
  for (size_t i = 0; i < inner.count; ++i)
    if (!contains(outer, inner.corners[i])) return false;
  return true;
}

bool heightsMeet(const Footprint& a, const Footprint& b, float margin) {
  // With a margin of 0.05, spans 0 to 1 and 1.03 to 2 meet because 1.03 < 1.05; starting at 1.06
  // they would not.
  return a.bottom < b.top + margin && b.bottom < a.top + margin;
}

void reversePath(const RigPose& rig, float back, float distance, Vec2* out, float* headings, size_t count) {
  if (count == 0) return;
  Vec2 p = rig.rearAxle;
  float heading = rig.heading;
  // Radians turned per metre: 0.5 rad of steering on a 3.9 m wheelbase gives about 0.14. The clamp
  // keeps the tangent well short of its jump at a right angle.
  float bend = rig.wheelbase > 0.1f ? std::tan(std::clamp(rig.steerRad, -1.2f, 1.2f)) / rig.wheelbase : 0.0f;
  float lt = std::max(rig.trailerLength, 0.5f);
  Vec2 hitch = p + along(heading) * rig.hitchOffset;
  Vec2 q = hitch - along(rig.trailerHeading) * lt;
  float trailerHeading = rig.trailerHeading;
  // Small steps so the trailer's follow stays true to the curve.
  const int substeps = 4;
  // The first point is the start itself, so count points span count - 1 intervals: 6 m over 13
  // points makes 48 steps of 0.125 m.
  float ds = count > 1 ? distance / static_cast<float>((count - 1) * substeps) : 0.0f;
  for (size_t i = 0; i < count; ++i) {
    if (i > 0)
      for (int s = 0; s < substeps; ++s) {
        // Backwards: the rear axle runs against its heading and the truck turns the other way.
        p = p - along(heading) * ds;
        heading -= ds * bend;
        if (rig.trailer) {
          hitch = p + along(heading) * rig.hitchOffset;
          Vec2 pull = hitch - q;
          float len = pull.length();
          if (len > 1e-4f) {
            Vec2 dir = pull * (1.0f / len);
            // The axle is set back to exactly lt from the moved hitch, along the line between
            // them, so the trailer's length never drifts.
            q = hitch - dir * lt;
            trailerHeading = std::atan2(dir.x, dir.y);
          }
        }
      }
    float h = rig.trailer ? trailerHeading : heading;
    Vec2 base = rig.trailer ? q : p;
    out[i] = base - along(h) * back;
    if (headings) headings[i] = h;
  }
}

float beepPeriod(float gap, float range, float slowest, float fastest) {
  // Written as a negation so that a gap that is not a number also gives no beep.
  if (!(gap < range) || range <= 0) return 0;
  float t = std::clamp(gap / range, 0.0f, 1.0f);
  // With the default periods, a gap of 0.5 m in a range of 2 m gives 0.12 + 0.58 * 0.25 = 0.265 s.
  return fastest + (slowest - fastest) * t;
}

}  // namespace zb
