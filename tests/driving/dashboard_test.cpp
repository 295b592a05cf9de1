// The dashboard: needles, lights, pedal bars and read-outs from the drivetrain and controller.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "driving/DashBoard.h"
#include "platform/gui/gui.h"
#include "platform/render/render_components.h"
#include "tests/driving/driving_fixture.h"

using namespace zb;
using namespace zb::test;

namespace {

// The truck with its drivetrain and controller; the dashboard under it. `dash` adds fields.
std::string dashScene(const std::string& dash) {
  // The extra text lands directly after the DashBoard's type line, so plain fields in it belong to
  // that component. Further objects may follow, but only after those fields, because a new
  // [[object]] header ends the DashBoard's table.
  return R"(
[[object]]
name = "Truck"
[[object.component]]
type = "Drivetrain"
[[object.component]]
type = "VehicleController"
[[object.component]]
type = "FakeVehicle"
controller = "Truck"

[[object]]
name = "Dash"
parent = "Truck"
[[object.component]]
type = "DashBoard"
)" + dash;
}

// Tests call load with their extra fields, set values on the drivetrain and controller, and then
// read what pass drew or what the DashBoard's own fields hold.
class Dashboard : public ::testing::Test {
 protected:
  // The expected rects are worked out from these sizes: the speedometer's width of 300 shifts the
  // tachometer, the odd light width of 97 gives half pixels, and the bar's height of 128 is a full
  // pedal.
  void SetUp() override {
    g.addPicture("tacho", 400, 400);
    g.addPicture("speedo", 300, 300);
    g.addPicture("needle", 40, 200);
    g.addPicture("light", 97, 96);
    g.addPicture("bar", 16, 128);
  }
  bool load(const std::string& dash) {
    g.writeScene("dash", dashScene(dash));
    if (!g.load("dash")) return false;
    // Needed before any pass: FakeVehicle::start runs in it and gives the dashboard its
    // carController.
    g.frame();
    d = g.get<DashBoard>("Truck/Dash");
    drivetrain = g.get<Drivetrain>("Truck");
    controller = g.get<VehicleController>("Truck");
    return d && drivetrain && controller;
  }
  // One GUI pass of the dashboard alone.
  std::vector<GuiDraw> pass() {
    // Uses a fresh Gui and no game frame, so values a test has just set are drawn exactly as set.
    Gui gui;
    gui.beginFrame(g.runtime->width(), g.runtime->height(), g.runtime->input());
    gui.beginComponent(d);
    d->gui(gui);
    return gui.takeDraws();
  }
  // Returns the nth match, counting from 0, or null. The countdown runs only for draws that
  // already match, because && stops early. An empty picture name matches any draw of that kind.
  // The result points into draws, so that vector must outlive it.
  static const GuiDraw* find(const std::vector<GuiDraw>& draws, GuiDraw::Kind kind, const std::string& picture,
                             int nth = 0) {
    for (const GuiDraw& dr : draws)
      if (dr.kind == kind && (picture.empty() || (dr.picture && dr.picture->name == picture)) && nth-- == 0)
        return &dr;
    return nullptr;
  }
  // Keeps the draw order, which is the gear first and the speed second; tests rely on that when
  // they take at(1) as the speed.
  std::vector<std::string> labels(const std::vector<GuiDraw>& draws) {
    std::vector<std::string> out;
    for (const GuiDraw& dr : draws)
      if (dr.kind == GuiDraw::Label) out.push_back(dr.text);
    return out;
  }

  DrivingGame g;
  DashBoard* d = nullptr;
  Drivetrain* drivetrain = nullptr;
  VehicleController* controller = nullptr;
};

}  // namespace

TEST(DashboardText, RoundsHalvesToEven) {
  const std::pair<double, double> cases[] = {{2.5, 2}, {3.5, 4}, {0.4, 0}, {0.5, 0}, {1.5, 2},
                                             {2.6, 3}, {-2.5, -2}, {-3.5, -4}, {7, 7}};
  for (auto [v, want] : cases) EXPECT_EQ(roundHalfEven(v), want) << v;
}

// The arguments are the gear index and the index of neutral. Below neutral reads R, neutral itself
// H, and above it the difference: 7 - 1 gives "6".
TEST(DashboardText, GearLabels) {
  EXPECT_EQ(gearLabelText(0, 1), "R");
  EXPECT_EQ(gearLabelText(0, 2), "R") << "every reverse gear, no number";
  EXPECT_EQ(gearLabelText(1, 2), "R");
  EXPECT_EQ(gearLabelText(1, 1), "H");
  EXPECT_EQ(gearLabelText(2, 1), "1");
  EXPECT_EQ(gearLabelText(7, 1), "6");
}

// Speeds are in metres a second and shown in km/h without a sign: -10 * 3.6 = -36 shows "36", and
// 0.1 * 3.6 = 0.36 rounds to "0".
TEST_F(Dashboard, LabelsShowGearAndUnsignedSpeed) {
  ASSERT_TRUE(load("digitalSpeedoUnit = \"Kmh\"\n"));
  drivetrain->gear = 0;
  drivetrain->velo = -10;  // reversing at 36 km/h
  EXPECT_EQ(labels(pass()), (std::vector<std::string>{"R", "36"}));
  drivetrain->gear = drivetrain->neutral;
  drivetrain->velo = 0.1f;
  EXPECT_EQ(labels(pass()), (std::vector<std::string>{"H", "0"}));
}

// NaN and infinity read as 0, while finite speeds too large to show stop at 999999 in either
// direction. 277.5 * 3.6 = 999 is an ordinary value and passes through unchanged.
TEST_F(Dashboard, NonFiniteOrHugeSpeedsShowZeroOrTheWidestNumber) {
  ASSERT_TRUE(load("digitalSpeedoUnit = \"Kmh\"\n"));
  const struct {
    float velo;
    const char* shown;
  } cases[] = {{std::nanf(""), "0"}, {INFINITY, "0"}, {2e31f, "999999"}, {-2e31f, "999999"}, {277.5f, "999"}};
  for (const auto& c : cases) {
    drivetrain->velo = c.velo;
    EXPECT_EQ(labels(pass()).at(1), c.shown) << c.velo;
  }
}

TEST_F(Dashboard, MphLabelWhileTheNeedleWorksInKmh) {
  ASSERT_TRUE(load(R"(
digitalSpeedoUnit = "Mph"
speedoMeterType = "Wheel"
speedoMeterFactor = 2
speedoMeterNeedleAngle = -100
)"));
  drivetrain->velo = 3;  // the body speed is not the one shown
  // 10 m/s is 36 km/h, or about 22.4 mph, so the label shows 22 while the needle stands at 36 * 2
  // - 100 = -28. Had the body speed of 3 been used, the label would read 7.
  drivetrain->wheelTireVelo = 10;
  auto draws = pass();
  EXPECT_EQ(labels(draws).at(1), "22");
  EXPECT_FLOAT_EQ(d->speedoMeterVelo, 36);
  EXPECT_FLOAT_EQ(d->actualspeedoMeterNeedleAngle, 36 * 2 - 100);
}

// By the time a pass has run, the fields themselves hold the mended values. The speedometer needle
// then stands at 36 km/h * 0.5 = 18. The negative RPMFactor becomes 0, so changing the rpm from
// 2000 to 700 cannot move the other needle.
TEST_F(Dashboard, FactorsOutOfRangeAreMended) {
  ASSERT_TRUE(load("RPMFactor = -2\ntachoMeterNeedleAngle = -135\n"));
  drivetrain->velo = 10;
  drivetrain->rpm = 2000;
  pass();
  EXPECT_FLOAT_EQ(d->speedoMeterFactor, 0.5f) << "an unset factor behaves as 0.5";
  EXPECT_FLOAT_EQ(d->actualspeedoMeterNeedleAngle, 18);
  EXPECT_EQ(d->RPMFactor, 0);
  EXPECT_FLOAT_EQ(d->actualtachoMeterNeedleAngle, -135) << "frozen at its 0 rpm angle";
  drivetrain->rpm = 700;
  pass();
  EXPECT_FLOAT_EQ(d->actualtachoMeterNeedleAngle, -135);
}

// Docked right, a larger x position moves a label left and a larger y moves it up. The gear label
// sits at 1280 - 25 - 30 = 1225 and 720 - 50 - 60 = 610, the speed label at 1280 - 25 - 100 = 1155
// and 720 - 50 = 670.
TEST_F(Dashboard, LabelsDockedRight) {
  ASSERT_TRUE(load(R"(
gearMonitorDocking = "Right"
gearMonitorPosition = [30, 60]
digitalSpeedoDocking = "Right"
digitalSpeedoPosition = [100, 0]
)"));
  pass();
  EXPECT_EQ(d->gearRect, Rect(1225, 610, 50, 50));
  EXPECT_EQ(d->speedoRect, Rect(1155, 670, 50, 50));
}

// The rect of the tachometer is 970, 304, 200, 200, so its centre is 1070, 404. The needle, 40 x
// 200 at half scale, is 20 x 100 and starts at 1060, 354. The speedometer's centre is 155, 574, so
// its 10 x 80 needle starts at 150, 534.
TEST_F(Dashboard, DialsAndNeedles) {
  ASSERT_TRUE(load(R"(
tachoMeter = "tacho"
tachoMeterNeedle = "needle"
tachoMeterDocking = "Right"
tachoMeterPosition = [-10, 20]
tachoMeterDimension = 0.5
tachoMeterNeedleAngle = -135
RPMFactor = 1
speedoMeter = "speedo"
speedoMeterNeedle = "needle"
speedoMeterNeedleSize = [10, 80]
speedoMeterDocking = "Left"
speedoMeterPosition = [5, 0]
)"));
  drivetrain->rpm = 900;
  auto draws = pass();
  // Docked right by the speedometer's width (300), raised by the tachometer's unscaled height.
  EXPECT_EQ(d->tachoMeterRect, Rect(1280 - 300 - 10, 720 - 400 - 20 + 4, 200, 200));
  const GuiDraw* tacho = find(draws, GuiDraw::Texture, "tacho");
  ASSERT_TRUE(tacho);
  EXPECT_EQ(tacho->rect, d->tachoMeterRect);
  // The needle takes its picture's size, scaled, on the dial's centre, turned clockwise.
  EXPECT_EQ(d->tachoMeterNeedleSize, Vec2(40, 200));
  EXPECT_EQ(d->tachoMeterNeedleRect, Rect(1060, 354, 20, 100));
  const GuiDraw* needle = find(draws, GuiDraw::Texture, "needle");
  ASSERT_TRUE(needle);
  // With a factor of 1 the needle turns a tenth of a degree per rpm: 900 / 10 - 135 = -45.
  EXPECT_FLOAT_EQ(d->actualtachoMeterNeedleAngle, -45);
  // Half the needle's length is 50, so a turn of -45 degrees carries the tip about 35.4 left of
  // the hub and 35.4 above it. A turn the wrong way would put it on the right.
  Vec2 tip = needle->transform.apply({1070, 354});  // straight up from the hub at (1070, 404)
  EXPECT_NEAR(tip.x, 1070 - 50 * std::sqrt(0.5f), 1e-3);
  EXPECT_NEAR(tip.y, 404 - 50 * std::sqrt(0.5f), 1e-3);
  // The speedometer at the left edge keeps the needle size it was given.
  const GuiDraw* speedo = find(draws, GuiDraw::Texture, "speedo");
  ASSERT_TRUE(speedo);
  EXPECT_EQ(speedo->rect, Rect(5, 720 - 300 + 4, 300, 300));
  EXPECT_EQ(d->speedoMeterNeedleRect, Rect(150, 534, 10, 80));
}

// All three lights share one picture, so only the position tells them apart. The x position is
// subtracted from the row's start: 1134 - 10 = 1124. ESP, third in the row, stands two light
// widths further, at 1124 + 97 = 1221.
TEST_F(Dashboard, LightsFollowTheControllerFlags) {
  ASSERT_TRUE(load(R"(
TCS = "light"
ABS = "light"
ESP = "light"
dashboardLightsDocking = "Right"
dashboardLightsPosition = [10, 20]
dashboardLightsDimension = 0.5
)"));
  EXPECT_EQ(find(pass(), GuiDraw::Texture, "light"), nullptr) << "no flag, no light";
  controller->TCSTriggered = true;
  controller->ESPTriggered = true;
  auto draws = pass();
  // Docked right the row starts at 1280 - 0.5 * 3 * 97 = 1134.5, to the even neighbour 1134.
  const GuiDraw* tcs = find(draws, GuiDraw::Texture, "light", 0);
  const GuiDraw* esp = find(draws, GuiDraw::Texture, "light", 1);
  ASSERT_TRUE(tcs && esp);
  EXPECT_EQ(find(draws, GuiDraw::Texture, "light", 2), nullptr);
  EXPECT_EQ(tcs->rect, Rect(1124, 720 - 48 - 20, 48.5f, 48));
  EXPECT_EQ(esp->rect, Rect(1124 + 2 * 48.5f, 720 - 48 - 20, 48.5f, 48)) << "the dark ABS light keeps its place";
}

// Bars start at the bottom, 720 - 8 = 712, and take a negative height to reach upward: throttle
// 0.5 * 128 gives -64. The clutch bar shows the pressed share, 1 - 0.75 = 0.25, so -32. Throttle,
// brake and clutch run from right to left, 12 apart, beginning at 1280 - 10 - 4 = 1266.
TEST_F(Dashboard, PedalBarsGrowUpward) {
  ASSERT_TRUE(load(R"(
throttleMonitor = "bar"
brakeMonitor = "bar"
clutchMonitor = "bar"
pedalsMonitorPosition = [-4, 8]
)"));
  controller->throttle = 0.5f;
  controller->brake = 0.25f;
  drivetrain->clutchPosition = 0.75f;
  auto draws = pass();
  ASSERT_TRUE(find(draws, GuiDraw::Texture, "bar", 2));
  EXPECT_EQ(find(draws, GuiDraw::Texture, "bar", 0)->rect, Rect(1266, 712, 10, -64));
  EXPECT_EQ(find(draws, GuiDraw::Texture, "bar", 1)->rect, Rect(1254, 712, 10, -32));
  EXPECT_EQ(find(draws, GuiDraw::Texture, "bar", 2)->rect, Rect(1242, 712, 10, -32));

  // The two missing sources fall back in opposite ways: without a controller the throttle and
  // brake bars are empty, and without a clutch that bar is full.
  drivetrain->hasClutch = false;
  d->carController = nullptr;
  draws = pass();
  EXPECT_EQ(find(draws, GuiDraw::Texture, "bar", 0)->rect.height, 0) << "no controller: empty";
  EXPECT_EQ(find(draws, GuiDraw::Texture, "bar", 1)->rect.height, 0);
  EXPECT_EQ(find(draws, GuiDraw::Texture, "bar", 2)->rect.height, -128) << "no clutch: full";
}

TEST_F(Dashboard, MissingPicturesDropTheirElements) {
  ASSERT_TRUE(load("tachoMeterNeedle = \"needle\"\n"));
  // The flag is on, so it can only be the missing picture that keeps the TCS light away.
  controller->TCSTriggered = true;
  auto draws = pass();
  // The needle alone, the two labels; no dial, light or bar.
  ASSERT_EQ(draws.size(), 3u);
  EXPECT_EQ(draws[0].picture->name, "needle");
  EXPECT_EQ(labels(draws).size(), 2u);
}

// Hides the GUI dashboard, so pass returns no draws, yet the same call must still update the
// objects in the scene. The needle turns about z alone, to 1000 / 10 + 10 = 110, and keeps its own
// x and y rotation.
TEST_F(Dashboard, OnBoardInstrumentsFollowEvenWithoutTheGuiOnes) {
  ASSERT_TRUE(load(R"(
showGUIDashboard = false
tachoMeterNeedleAngle = 10
RPMFactor = 1
digitalSpeedoOnBoard = "Truck/Dash/Speed"
digitalGearOnBoard = "Truck/Dash/Gear"
tachoMeterNeedleOnBoard = "Truck/Dash/Needle"

[[object]]
name = "Speed"
parent = "Truck/Dash"
[[object.component]]
type = "TextMesh"
[[object]]
name = "Gear"
parent = "Truck/Dash"
[[object.component]]
type = "TextMesh"
[[object]]
name = "Needle"
parent = "Truck/Dash"
rotation = [15, 25, 0]
)"));
  // Close to 2.5 km/h, where float error may fall on either side of the half. The expected text is
  // therefore computed from the speed the dashboard actually held, not written as a constant.
  drivetrain->velo = 2.5f / 3.6f;
  drivetrain->gear = drivetrain->neutral + 2;
  drivetrain->rpm = 1000;
  EXPECT_TRUE(pass().empty());
  EXPECT_EQ(g.get<TextMesh>("Truck/Dash/Speed")->text, std::to_string(static_cast<long long>(roundHalfEven(d->digitalSpeedoVelo))));
  EXPECT_EQ(g.get<TextMesh>("Truck/Dash/Gear")->text, "2");
  Vec3 r = g.find("Truck/Dash/Needle")->localRotation();
  EXPECT_NEAR(r.x, 15, 1e-3);
  EXPECT_NEAR(r.y, 25, 1e-3);
  EXPECT_NEAR(r.z, 110, 1e-3);
}

// A dashboard with no drivetrain above it is a handled state: no draws, no component error, and
// one log line however often it runs. The five frames and the extra pass are its chances to repeat
// the message.
TEST(DashboardAlone, WithoutADrivetrainDrawsNothingAndSaysSoOnce) {
  DrivingGame g;
  g.addPicture("tacho", 400, 400);
  g.writeScene("dash", R"(
[[object]]
name = "Dash"
[[object.component]]
type = "DashBoard"
tachoMeter = "tacho"
)");
  ASSERT_TRUE(g.load("dash"));
  g.frames(5);
  auto* d = g.get<DashBoard>("Dash");
  Gui gui;
  gui.beginFrame(1280, 720, g.runtime->input());
  d->gui(gui);
  EXPECT_TRUE(gui.takeDraws().empty());
  int lines = 0;
  for (const std::string& l : g.log.captured()) lines += l.find("no Drivetrain") != std::string::npos;
  EXPECT_EQ(lines, 1);
  EXPECT_EQ(g.runtime->componentErrors(), 0u);
}

// Runs the shipped part itself instead of a scene written here, so editing its layout can fail
// this test. Every flag is set and both pedals are full, so that each light appears and the
// throttle and brake bars take their largest extent.
TEST(ShippedDashboard, SitsBetweenTheWheelAndThePedalsUnderTheTruck) {
  DrivingGame g;
  const std::pair<const char*, int> pictures[] = {{"dial_tacho", 400}, {"dial_speedo", 400}, {"light_tcs", 96},
                                                  {"light_abs", 96},   {"light_esp", 96}};
  for (auto [name, size] : pictures) g.addPicture(name, size, size);
  g.addPicture("needle", 40, 200);
  g.addPicture("bar_fill", 16, 128);
  g.copyShippedPart("parts/dashboard");
  g.writeScene("truck", R"(
[[object]]
name = "Truck"
[[object]]
name = "Body"
parent = "Truck"
[[object.component]]
type = "Drivetrain"
[[object.component]]
type = "VehicleController"
[[object.component]]
type = "FakeVehicle"
controller = "Truck/Body"
[[object]]
include = "parts/dashboard"
parent = "Truck/Body"
)");
  ASSERT_TRUE(g.load("truck"));
  g.frame();
  auto* d = g.get<DashBoard>("Truck/Body/Dashboard");
  ASSERT_TRUE(d);
  // The part sits under Body, so the dashboard has to find the drivetrain on its parent object.
  EXPECT_EQ(d->drivetrain, g.get<Drivetrain>("Truck/Body"));
  auto* controller = g.get<VehicleController>("Truck/Body");
  controller->TCSTriggered = controller->ABSTriggered = controller->ESPTriggered = true;
  controller->throttle = controller->brake = 1;

  Gui gui;
  gui.beginFrame(1280, 720, g.runtime->input());
  gui.beginComponent(d);
  d->gui(gui);
  auto draws = gui.takeDraws();
  // Two dials, two needles, three lights, three bars and two labels, all on a 1280 x 720 screen
  // and clear of the wheel (x below 368) and the brake pedal (x from 880); the bars stand right
  // of the speedometer (x to 790).
  ASSERT_EQ(draws.size(), 12u);
  for (const GuiDraw& dr : draws) {
    SCOPED_TRACE(dr.picture ? dr.picture->name : dr.text);
    // The bars have negative heights, so the edges must be sorted before they are compared with
    // the screen's limits.
    float x0 = std::min(dr.rect.x, dr.rect.x + dr.rect.width), x1 = std::max(dr.rect.x, dr.rect.x + dr.rect.width);
    float y0 = std::min(dr.rect.y, dr.rect.y + dr.rect.height), y1 = std::max(dr.rect.y, dr.rect.y + dr.rect.height);
    EXPECT_GE(y0, 0);
    EXPECT_LE(y1, 720);
    bool bar = dr.picture && dr.picture->name == "bar_fill";
    if (bar) {
      EXPECT_GE(x0, 790) << "bars stand right of the speedometer";
      EXPECT_LE(x1, 880);
    } else {
      EXPECT_GE(x0, 368);
      EXPECT_LE(x1, 880);
    }
  }
  // The labels are drawn last, gear before speed. The truck is untouched, so they read neutral and
  // standstill.
  EXPECT_EQ(draws.back().text, "0");
  EXPECT_EQ(draws[draws.size() - 2].text, "H");
}
