// The truck driven alone on flat asphalt, measured through its telemetry: the figures a finger
// on the pedals gets (a tap, a second of gas, held gas, reverse, braking), the yard's kerb met at
// speed, energy that never rises without throttle; and the telemetry file itself, from the
// writer and from the game's --telemetry flag.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

#include "platform/vehicle/telemetry.h"
#include "tests/platform/vehicle/vehicle_fixture.h"
#include "tests/support/temp_dir.h"

namespace zb::test {
namespace {

std::vector<std::string> readLines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// A telemetry line read back by column name.
struct Row {
  std::vector<float> v;
  float at(const std::vector<std::string>& names, const std::string& name) const {
    for (size_t i = 0; i < names.size(); ++i)
      if (names[i] == name) return v[i];
    ADD_FAILURE() << "no column " << name;
    return 0;
  }
};

std::vector<std::string> splitCsv(const std::string& line) {
  std::vector<std::string> out;
  std::stringstream ss(line);
  for (std::string cell; std::getline(ss, cell, ',');) out.push_back(cell);
  return out;
}

// A run of the truck with its telemetry written to a file and read back.
struct Recorded {
  std::vector<std::string> names;
  std::vector<Row> rows;
  float col(size_t i, const char* name) const { return rows[i].at(names, name); }
};

// `pedals(t, w)` sets the driver's inputs for the frame at time t (s from the start of the run).
Recorded record(VehicleWorld& w, float seconds, const std::function<void(float, VehicleWorld&)>& pedals) {
  TempDir dir;
  std::string path = dir.path() + "/run.csv";
  TelemetryWriter writer;
  std::string error;
  EXPECT_TRUE(writer.open(path, &error)) << error;
  int frames = static_cast<int>(seconds * 60 + 0.5f);
  for (int i = 0; i < frames; ++i) {
    pedals(static_cast<float>(i) / 60, w);
    w.frame();
    writer.frame(*w.game.runtime);
  }
  writer.close();
  Recorded r;
  std::vector<std::string> lines = readLines(path);
  if (lines.empty()) return r;
  r.names = splitCsv(lines[0]);
  for (size_t i = 1; i < lines.size(); ++i) {
    Row row;
    for (const std::string& cell : splitCsv(lines[i])) row.v.push_back(std::strtof(cell.c_str(), nullptr));
    EXPECT_EQ(row.v.size(), r.names.size()) << lines[i];
    r.rows.push_back(row);
  }
  return r;
}

// Puts the box in first gear and lets the truck settle, as a player finds it in a level.
void inFirstGear(VehicleWorld& w) {
  w.driver().holdGear = false;
  w.driver().next.targetGear = w.drivetrain().firstForwardGear();
  w.frame();
  w.driver().holdGear = true;
  w.seconds(1);
}

struct PedalCase {
  const char* name;
  float gasSeconds, brakeSeconds, runSeconds;
  float maxDistance;              // m travelled at most (0: no limit)
  float maxKmh, minKmh;           // bounds on the fastest |speed| reached
};

class PedalFigures : public ::testing::TestWithParam<PedalCase> {};

TEST_P(PedalFigures, AsAFingerDosesThem) {
  const PedalCase& c = GetParam();
  VehicleWorld w;
  WorldOptions o;
  o.length = 1200;
  ASSERT_TRUE(w.load(o));
  inFirstGear(w);
  Recorded r = record(w, c.runSeconds, [&](float t, VehicleWorld& v) {
    v.driver().next.throttleInput = t < c.gasSeconds ? 1 : 0;
    v.driver().next.brakeInput = t < c.brakeSeconds ? 1 : 0;
  });
  ASSERT_FALSE(r.rows.empty());
  float fastest = 0, x0 = r.col(0, "x"), z0 = r.col(0, "z"), far = 0;
  for (size_t i = 0; i < r.rows.size(); ++i) {
    fastest = std::max(fastest, std::fabs(r.col(i, "speed_kmh")));
    far = std::max(far, std::hypot(r.col(i, "x") - x0, r.col(i, "z") - z0));
    EXPECT_LE(r.col(i, "throttle"), 1);
    EXPECT_GE(r.col(i, "throttle"), 0);
  }
  EXPECT_LE(fastest, c.maxKmh) << c.name;
  EXPECT_GE(fastest, c.minKmh) << c.name;
  if (c.maxDistance > 0) {
    EXPECT_LE(far, c.maxDistance) << c.name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Truck, PedalFigures,
    ::testing::Values(PedalCase{"Tap", 0.1f, 0, 6, 0.5f, 3, 0}, PedalCase{"OneSecond", 1, 0, 1, 0, 8, 1.5f},
                      PedalCase{"HeldInTheYard", 30, 0, 30, 0, 40, 30},
                      PedalCase{"Reverse", 0, 20, 20, 0, 12, 8}),
    [](const ::testing::TestParamInfo<PedalCase>& i) { return std::string(i.param.name); });

// The applied throttle rises over about a second while the pedal is held and drops at once.
TEST(PedalShaping, ThrottleRisesOverASecondAndDropsAtOnce) {
  VehicleWorld w;
  ASSERT_TRUE(w.load());
  inFirstGear(w);
  Recorded r = record(w, 2, [](float t, VehicleWorld& v) { v.driver().next.throttleInput = t < 1.5f ? 1 : 0; });
  ASSERT_EQ(r.rows.size(), 120u);
  EXPECT_LT(r.col(15, "throttle"), 0.4f) << "a quarter second in";
  EXPECT_GT(r.col(15, "throttle"), 0.1f);
  EXPECT_GT(r.col(80, "throttle"), 0.95f) << "after a second and a bit";
  EXPECT_EQ(r.col(92, "throttle"), 0) << "let go: nothing the next frames";
}

TEST(Braking, From30KmhStopsWithin8Metres) {
  VehicleWorld w;
  WorldOptions o;
  o.length = 1200;
  ASSERT_TRUE(w.load(o));
  w.driver().next.throttleInput = 1;
  for (int i = 0; i < 60 * 30 && w.speed() < 30 / 3.6f; ++i) w.frame();
  ASSERT_GE(w.speed(), 30 / 3.6f);
  Recorded r = record(w, 5, [](float, VehicleWorld& v) {
    v.driver().next.throttleInput = 0;
    v.driver().next.brakeInput = 1;
  });
  size_t stop = 0;
  while (stop < r.rows.size() && std::fabs(r.col(stop, "speed_kmh")) > 0.05f) ++stop;
  ASSERT_LT(stop, r.rows.size()) << "never stopped";
  float d = std::hypot(r.col(stop, "x") - r.col(0, "x"), r.col(stop, "z") - r.col(0, "z"));
  EXPECT_LT(d, 8);
  EXPECT_GT(d, 2) << "no wall stop either";
}

// The yard's kerb (the shipped prop's size) met head on at walking pace up to 30 km/h: the truck
// stays upright and low, and backs away from it afterwards.
class KerbCase : public ::testing::TestWithParam<float> {};

TEST_P(KerbCase, TheBoundaryStaysHarmless) {
  float kmh = GetParam();
  VehicleWorld w;
  WorldOptions o;
  o.length = 600;
  o.extra = "[[object]]\nname = \"arabaengel\"\nposition = [0, 0.15, 60]\nscale = [40, 0.3, 0.4]\n"
            "[[object.component]]\ntype = \"BoxCollider\"\n";
  ASSERT_TRUE(w.load(o));
  w.seconds(1);
  float restY = w.position().y;
  w.driver().next.throttleInput = 1;
  while (w.speed() < kmh / 3.6f && w.position().z < 45) w.frame();
  w.driver().next.throttleInput = 0.2f;  // holds about the speed up to the kerb
  float staticLoad = 4000 * 9.81f / 4, peakLoad = 0;
  Recorded r = record(w, 6, [&](float, VehicleWorld& v) {
    for (const WheelState& wh : v.truck().wheels()) peakLoad = std::max(peakLoad, wh.load);
  });
  // A truck's tyre meeting a kerb sees a few times its static load, never a hammer blow.
  EXPECT_LT(peakLoad, 3 * staticLoad) << kmh << " km/h";
  float rise = 0, tilt = 0, fastest = 0;
  for (size_t i = 0; i < r.rows.size(); ++i) {
    fastest = std::max(fastest, r.col(i, "speed_kmh"));
    rise = std::max(rise, r.col(i, "y") - restY);
    tilt = std::max({tilt, std::fabs(r.col(i, "pitch")), std::fabs(r.col(i, "roll"))});
  }
  EXPECT_GT(fastest, 0.9f * kmh) << "met the kerb at speed";
  EXPECT_LT(rise, 0.3f) << kmh << " km/h";
  EXPECT_LT(tilt, 10) << kmh << " km/h";
  EXPECT_LT(w.position().z + 2.0f, 60) << "the front wheels stopped at the kerb";
  // Still drivable: it backs away.
  w.driver().next = VehicleInputs{};
  w.driver().next.brakeInput = 1;
  w.seconds(4);
  EXPECT_LT(w.position().z + 2.0f, 57) << "backed away at " << kmh << " km/h";
}

INSTANTIATE_TEST_SUITE_P(Speeds, KerbCase, ::testing::Values(5.0f, 15.0f, 30.0f));

// Energy of body, wheels and engine, frame by frame, from where the throttle lets go: it may
// only fall (a little slack for the springs trading with motion).
void expectNoRiseAfter(VehicleWorld& w, float seconds, const char* what) {
  float last = w.truck().kineticEnergy();
  for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
    w.frame();
    float now = w.truck().kineticEnergy();
    EXPECT_LE(now, last * 1.002f + 2) << what << ", frame " << i;
    last = now;
  }
}

TEST(Energy, NeverRisesWhileCoasting) {
  VehicleWorld w;
  WorldOptions o;
  o.length = 1200;
  ASSERT_TRUE(w.load(o));
  w.driver().next.throttleInput = 1;
  w.seconds(8);
  ASSERT_GT(w.speed(), 8);
  w.driver().next.throttleInput = 0;
  expectNoRiseAfter(w, 10, "coasting");
}

TEST(Energy, NeverRisesAfterATap) {
  VehicleWorld w;
  ASSERT_TRUE(w.load());
  inFirstGear(w);
  w.driver().next.throttleInput = 1;
  w.seconds(0.1f);
  w.driver().next.throttleInput = 0;
  w.frame();  // the release reaches the wheels on the next physics step
  expectNoRiseAfter(w, 5, "after the tap");
}

TEST(TelemetryFile, HeaderThenOneLinePerFrameOfTheTruck) {
  VehicleWorld w;
  ASSERT_TRUE(w.load());
  w.driver().next.brakeInput = 1;  // reverses
  Recorded r = record(w, 3, [](float, VehicleWorld&) {});
  ASSERT_EQ(r.names.size(), 18u);
  EXPECT_EQ(r.names.front(), "frame");
  EXPECT_EQ(r.names.back(), "cam_z");
  ASSERT_EQ(r.rows.size(), 180u);
  for (size_t i = 1; i < r.rows.size(); ++i) EXPECT_EQ(r.col(i, "frame"), r.col(i - 1, "frame") + 1);
  size_t last = r.rows.size() - 1;
  EXPECT_EQ(r.col(last, "gear"), -1) << "R shows as -1";
  EXPECT_LT(r.col(last, "speed_kmh"), -1) << "negative reversing";
  EXPECT_NEAR(r.col(last, "time"), 3 + 1.0f / 60, 0.05f);
  EXPECT_NEAR(r.col(last, "z"), w.position().z, 1e-3f);
}

TEST(TelemetryFile, ALineHoldsTheColumnsInOrderWithoutNegativeZeros) {
  TelemetryRow r;
  r.frame = 12;
  r.time = 0.2;
  r.x = 1.5f;
  r.y = -0.00001f;
  r.z = -3.25f;
  r.heading = -90;
  r.roll = -0.0f;
  r.speedKmh = -11.5f;
  r.rpm = 700;
  r.gear = -1;
  r.throttle = 0.25f;
  r.coupled = true;
  r.camY = 6;
  EXPECT_EQ(telemetryLine(r),
            "12,0.2000,1.5000,0.0000,-3.2500,-90.000,0.000,0.000,-11.500,700.0,-1,0.250,0.000,0.000,1,0.0000,6.0000,0.0000");
}

TEST(TelemetryFile, ASceneWithoutATruckWritesTheHeaderOnly) {
  TestGame g;
  g.writeScene("empty", "[[object]]\nname = \"Nothing\"\n");
  ASSERT_TRUE(g.load("empty"));
  TempDir dir;
  TelemetryWriter writer;
  std::string error;
  ASSERT_TRUE(writer.open(dir.path() + "/t.csv", &error));
  for (int i = 0; i < 5; ++i) {
    g.frame();
    writer.frame(*g.runtime);
  }
  writer.close();
  std::vector<std::string> lines = readLines(dir.path() + "/t.csv");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], telemetryHeader());
  EXPECT_FALSE(writer.open(dir.path() + "/no/such/folder/t.csv", &error));
  EXPECT_NE(error.find("no/such/folder"), std::string::npos);
}

// The game's own flag, headless: a level writes a line per frame, the level select none. (Named
// with the other runs of the game binary, which the sanitizer pass runs without leak checks.)
TEST(GameBinary, TelemetryFlagWritesALinePerFrameOfTheTruck) {
  TempDir dir;
  for (auto [scene, lines] : {std::pair<const char*, size_t>{"level_1", 41}, {"main_menu", 1}}) {
    std::string csv = dir.path() + "/" + scene + ".csv";
    std::string cmd = std::string("'") + ZB_GAME_BINARY + "' --headless --frames 40 --data-dir '" + dir.path() +
                      "' --scene " + scene + " --telemetry '" + csv + "' > /dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::vector<std::string> got = readLines(csv);
    EXPECT_EQ(got.size(), lines) << scene;
    ASSERT_FALSE(got.empty()) << scene;
    EXPECT_EQ(got[0], telemetryHeader());
  }
}

}  // namespace
}  // namespace zb::test
