// The parking aids' sums: gaps between outlines from above, whether one lies wholly in another,
// the reversing path at a steering angle (a trailer's bends the other way), and the beep's
// rhythm.
#include <gtest/gtest.h>

#include <cmath>

#include "driving/parking_geometry.h"

using namespace zb;

namespace {

// A box of the given size standing at (x, z), turned `yawDeg` about the vertical.
Footprint box(float x, float z, float w, float d, float yawDeg = 0, float h = 2) {
  Mat4 m = Mat4::trs({x, h * 0.5f, z}, Quat::fromEulerDeg({0, yawDeg, 0}), {1, 1, 1});
  return boxFootprint(m, {}, {w, h, d});
}

}  // namespace

TEST(ParkingGeometry, GapsBetweenOutlines) {
  struct Case {
    const char* what;
    Footprint a, b;
    float gap;
  };
  const Case cases[] = {
      {"side by side, 0.8 m apart", box(0, 0, 2, 6), box(2.3f, 0, 1, 1), 0.8f},
      {"one behind the other", box(0, 0, 2, 6), box(0, -4.5f, 2, 1), 1.0f},
      {"a corner towards an edge", box(0, 0, 2, 2), box(2.0f + std::sqrt(2.0f) * 0.5f, 0, 1, 1, 45), 1.0f},
      {"overlapping", box(0, 0, 2, 6), box(0.5f, 0.5f, 1, 1), 0.0f},
      {"one inside the other", box(0, 0, 4, 8), box(0, 0, 1, 1), 0.0f},
      {"crossing without a corner inside", box(0, 0, 6, 1), box(0, 0, 1, 6), 0.0f},
      {"a round post 0.5 m off a side", box(0, 0, 2, 6), roundFootprint({1.8f, 0}, 0.3f, 0, 1), 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_NEAR(footprintGap(c.a, c.b), c.gap, 0.03f);
    EXPECT_NEAR(footprintGap(c.b, c.a), c.gap, 0.03f);
  }
}

TEST(ParkingGeometry, InsideOnlyWhenEveryCornerIs) {
  Footprint bay = box(0, 30, 4, 8);
  EXPECT_TRUE(footprintInside(box(0, 30, 2.3f, 6.4f), bay));
  EXPECT_TRUE(footprintInside(box(0.5f, 30.5f, 2.3f, 6.4f), bay));
  EXPECT_FALSE(footprintInside(box(0, 31, 2.3f, 6.4f), bay)) << "the nose sticks out";
  EXPECT_FALSE(footprintInside(box(0, 30, 2.3f, 6.4f, 30), bay)) << "turned, the corners reach past the lines";
  EXPECT_FALSE(footprintInside(box(0, 30, 2.3f, 6.4f), box(0, 30, 2, 1.6f))) << "bigger than the goal";
}

TEST(ParkingGeometry, HeightsMeetOnlyWhereTheySpanTheSame) {
  Footprint cab = box(0, 0, 2.3f, 6.4f, 0, 1.9f);
  Footprint deck = box(0, 0, 2.5f, 10, 0, 0.5f);
  deck.bottom += 2.0f;  // a trailer's deck, 2 m up
  deck.top += 2.0f;
  EXPECT_FALSE(heightsMeet(cab, deck));
  EXPECT_TRUE(heightsMeet(cab, box(0, 0, 1, 1, 0, 0.3f)));
}

TEST(ParkingGeometry, TheReversingPathFollowsTheSteering) {
  constexpr size_t n = 16;
  auto lateralEnd = [](RigPose rig) {
    Vec2 p[n];
    float h[n];
    reversePath(rig, 1.3f, 7, p, h, n);
    EXPECT_NEAR((p[0] - Vec2{0, -1.3f}).length(), 0, 1e-3f) << "it starts at the rear end";
    return p[n - 1].x;  // the truck faces +z from the origin
  };
  RigPose straight;
  straight.wheelbase = 3.9f;
  RigPose right = straight, left = straight;
  right.steerRad = 0.5f;
  left.steerRad = -0.5f;
  EXPECT_NEAR(lateralEnd(straight), 0, 1e-3f);
  Vec2 p[n];
  reversePath(straight, 1.3f, 7, p, nullptr, n);
  EXPECT_NEAR(p[n - 1].y, -8.3f, 1e-2f) << "straight back over the length asked";
  // Wheels turned right, a reversing truck's tail goes right; more lock, more swing.
  float r = lateralEnd(right), l = lateralEnd(left);
  EXPECT_GT(r, 1.0f);
  EXPECT_NEAR(l, -r, 1e-3f);
  RigPose more = right;
  more.steerRad = 0.6f;
  EXPECT_GT(lateralEnd(more), r);

  // A trailer behind the fifth wheel: the truck's tail going right pushes the trailer's nose right,
  // so its tail swings left.
  RigPose rig = right;
  rig.trailer = true;
  rig.hitchOffset = 0;
  rig.trailerLength = 7.35f;
  Vec2 t[n];
  reversePath(rig, 1.45f, 7, t, nullptr, n);
  EXPECT_NEAR(t[0].y, -8.8f, 1e-2f) << "the lines start at the trailer's tail";
  EXPECT_LT(t[n - 1].x, -0.3f);
  rig.steerRad = 0;
  reversePath(rig, 1.45f, 7, t, nullptr, n);
  EXPECT_NEAR(t[n - 1].x, 0, 1e-3f);
}

TEST(ParkingGeometry, TheBeepQuickensAsTheGapCloses) {
  EXPECT_EQ(beepPeriod(1.0f, 1.0f), 0) << "from the range on it is silent";
  EXPECT_EQ(beepPeriod(3.0f, 1.0f), 0);
  EXPECT_EQ(beepPeriod(INFINITY, 1.0f), 0);
  float last = 10;
  for (float gap : {0.95f, 0.7f, 0.4f, 0.1f, 0.0f}) {
    float p = beepPeriod(gap, 1.0f);
    EXPECT_GT(p, 0);
    EXPECT_LT(p, last) << gap;
    last = p;
  }
  EXPECT_NEAR(beepPeriod(0, 1.0f), 0.12f, 1e-4f);
}
