/*
 * Maps a level number to a fixed course, written out as waypoint tables with a speed for each leg.
 * Two small helpers build the forward and reversing legs, and the level switch puts them together,
 * adding gates to a leg before it goes into the course. No state is shared between calls, so a
 * caller gets a fresh course it may change or move from.
 */
#include "tests/driver/courses.h"

namespace zb::driver {

namespace {

Leg forward(float speed, std::vector<Spot> points, float lookahead = 4) {
  Leg l;
  l.speed = speed;
  l.lookahead = lookahead;
  l.points = std::move(points);
  return l;
}

[[maybe_unused]] Leg backing(float speed, std::vector<Spot> points, float lookahead = 4) {
  // Built through forward() so the two kinds of leg differ only in the flag; the speed stays a
  // positive number when reversing.
  Leg l = forward(speed, std::move(points), lookahead);
  l.reverse = true;
  return l;
}

}  // namespace

Course courseFor(int n) {
  Course c;
  switch (n) {
    case 1:
      c.legs = {forward(6, {{0, -1.9f}, {0, 40}})};
      break;
    case 2:
      c.legs = {forward(5, {{0, -1.9f}, {0, 10}, {3, 17}, {9, 21}, {14, 22}, {30, 22}})};
      break;
    case 3:
      c.legs = {forward(4, {{0, -1.9f}, {0, 6}, {-6, 14}, {-6, 28}})};
      break;
    case 4:
      c.legs = {backing(3, {{0, -1.9f}, {0, -5}, {-4, -13}, {-4, -30}})};
      break;
    case 5:
      c.legs = {forward(4, {{0, -1.9f}, {0, 1}, {-3.4f, 8}, {0, 15.5f}, {3.4f, 23}, {0, 30.5f}, {-3.4f, 38}, {0, 45},
                            {0, 60}}, 4)};
      break;
    case 6:
      c.legs = {backing(3, {{0, -1.9f}, {0, -4}, {3, -10}, {3, -22}})};
      break;
    case 7: {
      // Gates are not a parameter of forward(), so a gated leg is built by name and completed
      // before it is copied into the course.
      Leg l = forward(4, {{0, -1.9f}, {0, 9}, {0, 40}});
      // Read as an index from zero, stopAt 1 is the point {0, 9}; a point inserted ahead of it
      // would then need the number raised too.
      l.gates = {{.pole = "Gate/Pole", .stopAt = 1, .goWindow = 1.5f}};
      c.legs = {l};
      break;
    }
    case 8:
      c.legs = {forward(3.5f, {{0, -1.9f}, {0, 13.5f}, {2.2f, 18.8f}, {7.5f, 21}, {30, 21}})};
      break;
    case 9:
      // The reversing leg starts on {0, 36}, the point where the forward leg ends, so moving one
      // means moving the other.
      c.legs = {forward(5, {{0, -1.9f}, {0, 36}}), backing(3, {{0, 36}, {0, 33}, {-6, 19}, {-6, 0}})};
      break;
    case 10:
      c.legs = {forward(3.5f, {{0, -1.9f}, {0, 19}, {-6, 31}, {-6, 60}})};
      break;
    case 11:
      c.legs = {forward(4, {{0, -1.9f}, {0, 14}, {-3, 21}, {-7, 24}}), backing(2.5f, {{-6, 23.5f}, {0, 19}, {4, 16}, {14, 16}})};
      break;
    case 12:
      c.legs = {forward(4, {{0, -1.9f}, {0, 14}, {-2, 20}, {-6, 24}, {-14, 24}}), backing(3, {{-14, 24}, {20, 24}})};
      break;
    case 13: {
      // The first six points repeat level 5's weave; the course then straightens along x = 0 for
      // the gate.
      Leg l = forward(4, {{0, -1.9f}, {0, 1}, {-3.4f, 8}, {0, 15.5f}, {3.4f, 23}, {0, 30.5f}, {0, 33}, {0, 60}}, 4);
      l.gates = {{.pole = "Gate/Pole", .stopAt = 6, .goWindow = 1}};
      c.legs = {l};
      break;
    }
    case 14:
      c.legs = {forward(3.5f, {{0, -1.9f}, {0, 24}, {2.2f, 29.3f}, {7.5f, 31.5f}, {30, 31.5f}})};
      break;
    case 15: {
      Leg l = forward(5, {{0, -1.9f}, {0, 9}, {0, 42}});
      l.gates = {{.pole = "Gate/Pole", .stopAt = 1, .goWindow = 1.5f}};
      c.legs = {l, backing(3, {{0, 42}, {0, 39}, {-8, 23}, {-8, -4}})};
      break;
    }
    case 16: {
      Leg l = forward(4, {{0, -1.9f}, {0, 7}, {0, 23}, {0, 60}});
      l.gates = {{.pole = "Gate/Pole", .stopAt = 1, .goWindow = 1.5f}, {.pole = "Gate2/Pole", .stopAt = 2, .goWindow = 1}};
      c.legs = {l};
      break;
    }
    case 17: {
      // The first six points are level 13's moved by -45 in the second coordinate: -1.9 becomes
      // -46.9 and 30.5 becomes -14.5.
      Leg l = forward(4, {{0, -46.9f}, {0, -44}, {-3.4f, -37}, {0, -29.5f}, {3.4f, -22}, {0, -14.5f}, {0, -1}, {0, 60}}, 4);
      l.gates = {{.pole = "Gate/Pole", .stopAt = 6, .goWindow = 1}};
      c.legs = {l};
      break;
    }
    default:
      // A number outside 1..17 gives a course with no legs rather than an error.
      break;
  }
  return c;
}

}  // namespace zb::driver
