// The parking aids in the first level: the warning beside a kerb comes on within a metre and not
// beyond, and its beep quickens; the guide lines show while reversing and bend with the wheel; the
// goal glows only with the truck wholly inside; and the preference "aids" at 0 turns all of it off.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "driving/ParkingAids.h"
#include "platform/audio/audio.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/render_components.h"
#include "platform/runtime/object.h"
#include "platform/sceneio/scene_loader.h"
#include "platform/vehicle/trailer.h"
#include "platform/vehicle/vehicle_physics.h"
#include "tests/driving/driving_fixture.h"
#include "tests/scenario/shipped_game.h"
#include "tests/traces/mesh_facing.h"

using namespace zb;
using namespace zb::test;

namespace {

// Level 1's left kerb runs along z at x = -20, 0.4 m wide; the truck's body is 2.3 m wide.
constexpr float kKerbInnerX = -19.8f;
constexpr float kTruckHalfWidth = 1.15f;

// Hears what the game plays, as the mixer would take it.
class RecordingAudio : public Audio {
 public:
  int sampleRate() const override { return 48000; }
  bool live() const override { return true; }
  VoiceId addVoice() override { return ++voices; }
  void setVoice(VoiceId, const VoiceParams&) override {}
  void removeVoice(VoiceId) override {}
  void play(std::shared_ptr<const Sound> sound, const PlayParams& p) override {
    if (sound && !sound->samples.empty() && sound->seconds() < 0.2 && p.volume > 0) ++shortSounds;
  }
  VoiceId voices = 0;
  int shortSounds = 0;  // beeps (the crash thump is longer)
};

struct Level1 {
  RecordingAudio audio;  // outlives the game, whose truck hands its voices back at the end
  ShippedGame g;
  ParkingAids* aids = nullptr;
  SceneObject* truck = nullptr;
  explicit Level1(bool aidsOn = true) {
    g.program.audio = &audio;
    if (!aidsOn) g.memoryPrefs.setInt("aids", 0);
    EXPECT_TRUE(g.load("level_1"));
    aids = g.runtime->scene()->find("Traces/Aids")->get<ParkingAids>();
    truck = g.runtime->scene()->find("Truck/Body");
    g.frames(2);
  }
  // Stands the truck facing +z with its body's middle at (x, z), and lets it settle.
  void place(float x, float z) {
    truck->setWorldPose({x, 1.1f, z}, Quat::fromEulerDeg({0, 0, 0}));
    g.frames(20);
  }
  bool warningDrawn() {
    for (const OverlayDumpLine& l : g.runtime->dumpOverlays())
      if (l.path == "Traces/Aids/proximity") return true;
    return false;
  }
  Vec2 guideEndInTruck() const {
    Vec2 e = aids->guideEnd();
    Vec3 d = Vec3{e.x, 0, e.y} - truck->worldPosition();
    return {dot(d, truck->worldRotation().rotate({1, 0, 0})), dot(d, truck->forward())};
  }
};

}  // namespace

TEST(ParkingAids, TheWarningComesOnWithinAMetreAndItsBeepQuickens) {
  Level1 l;
  ASSERT_NE(l.aids, nullptr);
  struct Case {
    float gap;
    bool warns;
  };
  float lastPeriod = 10;
  int lastBeeps = 0;
  for (Case c : {Case{1.6f, false}, Case{1.15f, false}, Case{0.85f, true}, Case{0.5f, true}, Case{0.2f, true}}) {
    SCOPED_TRACE(c.gap);
    l.place(kKerbInnerX + kTruckHalfWidth + c.gap, 16);
    EXPECT_NEAR(l.aids->nearestGap(), c.gap, 0.08f);
    EXPECT_EQ(l.aids->warning(), c.warns);
    EXPECT_EQ(l.warningDrawn(), c.warns);
    int before = l.aids->beepsPlayed();
    l.g.frames(180);
    int beeps = l.aids->beepsPlayed() - before;
    if (!c.warns) {
      EXPECT_EQ(beeps, 0);
      EXPECT_EQ(l.aids->beepInterval(), 0);
      continue;
    }
    EXPECT_LT(l.aids->beepInterval(), lastPeriod) << "closer, quicker";
    EXPECT_GT(beeps, lastBeeps);
    EXPECT_EQ(l.audio.shortSounds, l.aids->beepsPlayed()) << "every beep is heard";
    lastPeriod = l.aids->beepInterval();
    lastBeeps = beeps;
  }
}

TEST(ParkingAids, AnObstacleThatMovesOrChangesShapeIsMeasuredAsItIsNow) {
  // The yard's outlines are kept between frames; a kerb moved or widened by the scene must not be
  // measured where or as it was.
  Level1 l;
  l.place(kKerbInnerX + kTruckHalfWidth + 0.5f, 16);
  ASSERT_NEAR(l.aids->nearestGap(), 0.5f, 0.08f);
  SceneObject* kerb = l.g.runtime->scene()->find("Kerb1");
  ASSERT_NE(kerb, nullptr);
  kerb->setLocalPosition({-20.4f, 0, 16.5f});
  l.g.frames(2);
  EXPECT_NEAR(l.aids->nearestGap(), 0.9f, 0.08f) << "moved 0.4 m away";
  auto* box = kerb->find("arabaengel")->get<BoxCollider>();
  ASSERT_NE(box, nullptr);
  box->size.x = 2.0f;  // 0.8 m wide on the ground now, its inner face 0.2 m nearer
  l.g.frames(2);
  EXPECT_NEAR(l.aids->nearestGap(), 0.7f, 0.08f) << "widened towards the truck";
}

TEST(ParkingAids, GuideLinesShowWhileReversingAndBendWithTheWheel) {
  Level1 l;
  l.place(0, 0);
  EXPECT_FALSE(l.aids->guidesShown()) << "standing in first gear";
  l.g.frame({keyDown("Up")});
  l.g.frames(60);
  EXPECT_FALSE(l.aids->guidesShown()) << "driving forwards";
  l.g.frame({keyUp("Up"), keyDown("Down")});
  l.g.frames(90);  // stops, and the held brake then selects reverse
  ASSERT_TRUE(l.aids->guidesShown());
  Vec2 straight = l.guideEndInTruck();
  EXPECT_NEAR(straight.x, 0, 0.3f);
  EXPECT_LT(straight.y, -8.0f) << "the lines run out behind the truck";
  // The wheel turned left: backing up, the tail goes left (-x in the truck's own frame).
  l.g.frame({keyDown("Left")});
  l.g.frames(40);
  EXPECT_LT(l.guideEndInTruck().x, -1.0f);
  l.g.frame({keyUp("Left"), keyDown("Right")});
  l.g.frames(80);
  EXPECT_GT(l.guideEndInTruck().x, 1.0f);
  const DynamicMesh& m = l.g.runtime->scene()->find("Traces/Aids")->get<DynamicMeshRenderer>()->mesh;
  expectFacing(m, [](Vec3) { return Vec3{0, 1, 0}; }, "the lines and their bars lie face up");
  // Standing in reverse, the lines are not laid again frame after frame (only when the settling
  // truck has moved a visible bit), so a still screen stays still.
  l.g.frame({keyUp("Right"), keyUp("Down"), keyDown("Space")});
  l.g.frames(90);
  ASSERT_TRUE(l.aids->guidesShown());
  uint64_t laid = m.version;
  l.g.frames(60);
  EXPECT_LE(m.version - laid, 3u);
}

TEST(ParkingAids, TheGoalGlowsOnlyWithTheTruckWhollyInside) {
  Level1 l;
  MeshRenderer* edge = l.g.runtime->scene()->find("WinPoint/Edges/Left")->get<MeshRenderer>();
  ASSERT_NE(edge, nullptr);
  Color plain = edge->emission;
  l.place(0, 30 + 2.5f);  // the goal is 8 m deep at z = 30; the truck 6.4 m long pokes out
  EXPECT_FALSE(l.aids->goalGlowing());
  EXPECT_EQ(edge->emission, plain);
  l.place(0.4f, 30.4f);
  EXPECT_TRUE(l.aids->goalGlowing());
  EXPECT_GT(edge->emission.g, plain.g);
  l.place(0, 10);
  EXPECT_FALSE(l.aids->goalGlowing());
  EXPECT_EQ(edge->emission, plain) << "the glow goes as the truck leaves";
}

TEST(ParkingAids, ThePreferenceAtZeroTurnsEveryAidOff) {
  Level1 l(false);
  l.place(kKerbInnerX + kTruckHalfWidth + 0.3f, 16);
  l.g.frames(60);
  EXPECT_FALSE(l.aids->on());
  EXPECT_FALSE(l.aids->warning());
  EXPECT_FALSE(l.warningDrawn());
  EXPECT_EQ(l.aids->beepsPlayed(), 0);
  EXPECT_EQ(l.audio.shortSounds, 0);
  l.g.frame({keyDown("Down")});
  l.g.frames(90);
  EXPECT_FALSE(l.aids->guidesShown());
  l.place(0.4f, 30.4f);
  EXPECT_FALSE(l.aids->goalGlowing());
  // Switched on again, from the settings, they come back on the next frame.
  l.g.memoryPrefs.setInt("aids", 1);
  l.g.frames(1);
  EXPECT_TRUE(l.aids->goalGlowing());
}

TEST(ParkingAids, WithATrailerCoupledTheLinesAndTheWarningFollowTheTrailer) {
  RecordingAudio audio;
  ShippedGame g;
  g.program.audio = &audio;
  // A yard with the truck, a trailer and the aids, and no controls: the aids work throughout.
  const std::string text = R"(
[[object]]
name = "Level"
[[object.component]]
type = "LevelManager"
time = 100
[[object]]
include = "parts/level_world"
[[object]]
include = "parts/truck"
name = "Truck"
[[object]]
include = "parts/trailer"
name = "Trailer"
position = [0, 0, 20]
[[object]]
include = "parts/props/cone"
name = "ConeBehind"
position = [0, 0, 13.9]
[[object]]
name = "Aids"
[[object.component]]
type = "DynamicMeshRenderer"
[[object.component]]
type = "ParkingAids"
truck = "Truck/Body"
goal = ""
)";
  bool ok = false;
  std::string err;
  g.runtime->setScene("yard", [&](Scene& s) { ok = loadSceneText(g.program, text, "yard.toml", s, &err); });
  ASSERT_TRUE(ok) << err;
  g.frames(30);
  Scene* s = g.runtime->scene();
  SceneObject* truck = s->find("Truck/Body");
  SceneObject* trailer = s->find("Trailer/Body");
  auto* vehicle = truck->get<VehiclePhysics>();
  // The truck backed under the kingpin: its fifth wheel, 1.9 m behind its middle, right below it.
  Vec3 pin = trailer->get<Trailer>()->kingpinWorld();
  truck->setWorldPose({pin.x, 1.1f, pin.z + 1.9f}, trailer->worldRotation());
  g.frames(10);
  ASSERT_TRUE(vehicle->trailer()) << "coupled";
  // Rolling back (in any gear) shows the lines.
  auto* body = truck->get<Rigidbody>();
  auto* aids = s->find("Aids")->get<ParkingAids>();
  for (int f = 0; f < 10; ++f) {
    body->setVelocity(truck->forward() * -1.0f);
    g.frame();
  }
  ASSERT_TRUE(aids->guidesShown());
  // The deck is 10 m long about the trailer's middle: its tail is 5 m behind, where the lines begin.
  Vec3 tail = trailer->worldPosition() - trailer->forward() * 5.0f;
  EXPECT_NEAR((aids->guideStart() - Vec2{tail.x, tail.z}).length(), 0, 0.15f);
  Vec2 end = aids->guideEnd() - aids->guideStart();
  Vec3 back = -trailer->forward();
  EXPECT_NEAR(end.x * back.x + end.y * back.z, 7.0f, 0.3f) << "and run straight back behind it";
  // The cone behind the trailer is far from the truck, but the trailer's tail nears it.
  Vec3 cone = s->find("ConeBehind/Cone")->worldPosition();
  float tailGap = std::hypot(cone.x - tail.x, cone.z - tail.z) - 0.2f;
  ASSERT_LT(tailGap, 1.0f);
  EXPECT_TRUE(aids->warning());
  EXPECT_NEAR(aids->nearestGap(), tailGap, 0.1f);
}
