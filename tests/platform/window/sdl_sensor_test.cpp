// The accelerometer's device axes turned into the screen's, for each way the display can stand:
// whichever way up, a phone held upright reads "up" along the screen's y.
#include <gtest/gtest.h>

#include "platform/window/sdl_sensor.h"

using namespace zb;

TEST(SdlAccelerometer, DeviceAxesBecomeTheScreensForEveryTurn) {
  struct Case {
    ScreenTurn turn;
    Vec3 device;  // the device held so that the screen, as turned, stands upright
  } cases[] = {{ScreenTurn::natural, {0, 9.81f, 0}},
               {ScreenTurn::rightSideUp, {9.81f, 0, 0}},
               {ScreenTurn::leftSideUp, {-9.81f, 0, 0}},
               {ScreenTurn::upsideDown, {0, -9.81f, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.turn));
    EXPECT_EQ(toScreenAxes(c.device, c.turn), (Vec3{0, 9.81f, 0}));
    EXPECT_EQ(toScreenAxes({0, 0, 3}, c.turn), (Vec3{0, 0, 3})) << "out of the screen stays out of it";
  }
  // Landscape, right side up: the device's top edge is the screen's left.
  EXPECT_EQ(toScreenAxes({0, 2, 0}, ScreenTurn::rightSideUp), (Vec3{-2, 0, 0}));
}
