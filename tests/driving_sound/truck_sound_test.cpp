/*
 * Builds a truck scene as text, runs it frame by frame and measures the samples a software mixer
 * renders alongside. The tests write drivetrain and controller fields directly, or hand a made-up
 * contact to the sound component, then check the level, pitch or voice count of what comes back.
 * The game holds only a pointer to its audio backend, so a test can swap the mixer for a silent
 * backend or for none, and does so before loading the truck. Measurements usually follow a stretch
 * that is played and thrown away, which gives smoothed levels time to settle.
 */
#include "driving/sound/TruckSound.h"

#include <gtest/gtest.h>

#include <map>

#include "driving/sound/sound_components.h"
#include "driving/sound/truck_voices.h"
#include "platform/audio/mixer.h"
#include "platform/physics/bullet_physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/runtime/object.h"
#include "platform/vehicle/vehicle_components.h"
#include "platform/vibration/vibration.h"
#include "tests/platform/audio/signal_probe.h"
#include "tests/support/test_program.h"

namespace zb {
namespace {

using test::dominantFrequency;
using test::peak;
using test::rms;

constexpr int kRate = 48000;

// The truck body as the prefab carries it; `fields` override the sound's settings.
std::string truckScene(const std::map<std::string, std::string>& fields = {}, bool withDrivetrain = true) {
  std::map<std::string, std::string> f{
      {"cylinders", "6"}, {"engineVolume", "0.45"}, {"skidVolume", "0.4"}, {"crashVolume", "0.9"}};
  // Assigning by key replaces a default instead of adding a second line: {"engineVolume", "0.0"}
  // leaves one engineVolume entry, holding 0.0.
  for (const auto& [k, v] : fields) f[k] = v;
  std::string s =
      "[[object]]\nname = \"Truck\"\n"
      "[[object]]\nname = \"Body\"\nparent = \"Truck\"\n"
      "[[object.component]]\ntype = \"Rigidbody\"\nmass = 4000\n";
  if (withDrivetrain) s += "[[object.component]]\ntype = \"Drivetrain\"\n";
  s += "[[object.component]]\ntype = \"VehicleController\"\n"
       "[[object.component]]\ntype = \"TruckSound\"\n";
  // These lines must directly follow the TruckSound header, because in the scene text a field
  // belongs to the component table opened last.
  for (const auto& [k, v] : f) s += k + " = " + v + "\n";
  s += "[[object]]\nname = \"Wall\"\n[[object]]\nname = \"Ground\"\n";
  return s;
}

class TruckSoundTest : public ::testing::Test {
 protected:
  // Members are destroyed in reverse order, so declaring the backends above `g` keeps the pointer
  // in `g.program.audio` valid while the game is torn down.
  Mixer mixer{kRate};  // both outlive the game, as the app's device does
  std::unique_ptr<Audio> silent = makeNullAudio();
  test::TestGame g;

  TruckSoundTest() {
    registerPhysicsComponents(g.registry);
    registerVehicleComponents(g.registry);
    registerSoundComponents(g.registry);
    g.program.audio = &mixer;
  }

  // May be called again within a test to replace the running scene. Wrap it in ASSERT_TRUE, since
  // the accessors below dereference what they find without a check.
  bool loadTruck(const std::map<std::string, std::string>& fields = {}, bool withDrivetrain = true) {
    g.writeScene("truck", truckScene(fields, withDrivetrain));
    if (!g.load("truck")) return false;
    g.frame();
    return true;
  }
  SceneObject& body() { return *g.runtime->scene()->find("Truck/Body"); }
  // Looked up on each call, so it follows a reload. Not to be used after `loadTruck({}, false)`,
  // whose body has no Drivetrain.
  Drivetrain& drivetrain() { return *body().get<Drivetrain>(); }
  VehicleController& controller() { return *body().get<VehicleController>(); }
  TruckSound& sound() { return *body().get<TruckSound>(); }

  // Plays the game and mixes alongside it, one frame's worth of samples per frame.
  std::vector<float> listen(double seconds) {
    std::vector<float> out;
    // Adding a half makes the cast round to nearest, so a product landing just under a whole
    // number keeps its frame; 1.0 / 60 gives exactly one.
    int frames = static_cast<int>(seconds * 60 + 0.5);
    // 48000 / 60 is exactly 800 samples, so game time and audio time do not drift apart.
    std::vector<float> block(kRate / 60);
    for (int i = 0; i < frames; ++i) {
      g.frame();
      mixer.render(block.data(), static_cast<int>(block.size()));
      out.insert(out.end(), block.begin(), block.end());
    }
    return out;
  }
  // Throws away 0.3 s while the note glides to the new speed, then searches the next 0.5 s between
  // 20 and 1000 Hz.
  double engineNote(float rpm) {
    drivetrain().rpm = rpm;
    listen(0.3);
    return dominantFrequency(listen(0.5), kRate, 20, 1000);
  }
  // Calls the contact handler directly, without physics, so the impulse is exactly the one given.
  // The result is heard only in the next `listen`.
  void hit(const char* what, float impulse) {
    Contact c;
    c.otherObject = g.runtime->scene()->find(what);
    c.impulse = impulse;
    sound().contactBegin(c);
  }
};

TEST_F(TruckSoundTest, EngineNoteFollowsTheRpm) {
  ASSERT_TRUE(loadTruck());
  controller().throttle = 0.5f;
  // Six cylinders, four strokes: three firings per turn.
  EXPECT_NEAR(engineNote(800), 40.0, 0.8);
  // The note is rpm / 60 * 3, so 800 gives 40 Hz, 2000 gives 100 and 1400 gives 70. The last step
  // goes down, so falling speed is covered too. Each tolerance is 2 % of the note.
  EXPECT_NEAR(engineNote(2000), 100.0, 2.0);
  EXPECT_NEAR(engineNote(1400), 70.0, 1.4);
}

TEST_F(TruckSoundTest, EngineLevelFollowsTheThrottleLoad) {
  ASSERT_TRUE(loadTruck());
  // The speed stays fixed for the whole test, so a change in level can only come from the load.
  drivetrain().rpm = 1500;
  controller().throttle = 0.1f;
  listen(0.5);
  double light = rms(listen(0.5));
  controller().throttle = 0.9f;
  listen(0.5);
  double heavy = rms(listen(0.5));
  // Without this floor the ratio below could pass on near silence.
  EXPECT_GT(light, 0.02);
  EXPECT_GT(heavy, light * 1.5);
  EXPECT_NEAR(sound().load(), 0.9f, 0.01f);

  drivetrain().changingGear = true;  // clutch open: the engine is unloaded
  listen(0.5);
  EXPECT_LT(rms(listen(0.5)), heavy * 0.8);
}

TEST_F(TruckSoundTest, StoppedEngineIsSilent) {
  ASSERT_TRUE(loadTruck());
  // The engine volume keeps its normal setting, so only the zero speed can silence it.
  drivetrain().rpm = 0;
  listen(0.5);
  EXPECT_LT(rms(listen(0.3)), 1e-4);
}

TEST_F(TruckSoundTest, TyresSkidWhenDrivenWheelsSpinOrLockOrTheTruckSlides) {
  // With the engine muted, whatever is heard comes from the tyres.
  ASSERT_TRUE(loadTruck({{"engineVolume", "0.0"}}));
  drivetrain().velo = 3;
  drivetrain().wheelTireVelo = 3;  // rolling: no skid
  listen(0.3);
  EXPECT_LT(rms(listen(0.3)), 1e-4);
  EXPECT_EQ(sound().skid(), 0.0f);

  // The wheels now run 9 - 3 = 6 faster than the truck, enough for nearly full skid.
  drivetrain().wheelTireVelo = 9;  // wheelspin
  listen(0.3);
  double spin = rms(listen(0.3));
  EXPECT_GT(spin, 0.05);
  EXPECT_GT(sound().skid(), 0.95f);

  drivetrain().wheelTireVelo = 2.2f;  // a little slip stays below the threshold
  listen(1.0);
  EXPECT_LT(sound().skid(), 0.01f);

  // Wheel and truck speed match again, leaving the ABS flag as the only cause of noise.
  drivetrain().wheelTireVelo = 3;
  controller().ABSTriggered = true;  // the brakes chatter
  listen(0.3);
  EXPECT_GT(rms(listen(0.3)), 0.01);
  controller().ABSTriggered = false;
  listen(1.0);
  EXPECT_LT(sound().skid(), 0.01f);

  // 2.5 lies halfway between the ramp's ends, 1 and 4, so this checks a partial skid rather than
  // only off and full.
  body().get<Rigidbody>()->setVelocity({2.5f, 0, 0});  // sliding sideways
  listen(0.3);
  EXPECT_NEAR(sound().skid(), sound::ramp(2.5f, 1, 4), 0.02f);
  body().setLocalRotation({0, 90, 0});  // the same motion is now straight ahead
  listen(1.0);
  EXPECT_LT(sound().skid(), 0.01f);
}

TEST_F(TruckSoundTest, CrashThumpFollowsTheImpulseAndEnds) {
  // Engine and tyres are both muted, so the peaks below measure the thump alone.
  ASSERT_TRUE(loadTruck({{"engineVolume", "0.0"}, {"skidVolume", "0.0"}}));
  listen(0.2);
  hit("Wall", 300);  // a brush
  EXPECT_LT(peak(listen(0.5)), 1e-4);

  hit("Wall", 5000);
  double light = peak(listen(1.0));
  hit("Wall", 40000);
  std::vector<float> hard = listen(1.0);
  EXPECT_GT(light, 0.1);
  EXPECT_GT(peak(hard), light * 1.5);
  // Looks at the last tenth of the second, samples 43200 to 47999, and wants exact zeros: the
  // sound has to stop, not just fade to very little.
  EXPECT_EQ(peak(std::vector<float>(hard.begin() + kRate * 9 / 10, hard.end())), 0.0) << "the thump ends";
  EXPECT_EQ(mixer.playingOneShots(), 0);

  // 8000 is silent here although 5000 was heard against the wall, so the ground needs a harder
  // hit.
  hit("Ground", 8000);  // settling on the ground
  EXPECT_LT(peak(listen(0.5)), 1e-4);
  hit("Ground", 30000);  // a hard landing
  EXPECT_GT(peak(listen(1.0)), 0.1);

  hit("Wall", 20000);  // one hit, several contacts: one thump
  hit("Wall", 20000);
  hit("Wall", 20000);
  // A single frame is rendered, so the thump is still playing when it is counted.
  listen(1.0 / 60);
  EXPECT_EQ(mixer.playingOneShots(), 1);
}

// The engine's own switch takes the note away and leaves the crash; the player's vibration
// switch decides whether a crash or coupling the trailer reaches the motor.
TEST_F(TruckSoundTest, EngineSwitchAndRumbles) {
  NullVibration motor;
  g.program.vibration = &motor;
  ASSERT_TRUE(loadTruck({{"skidVolume", "0.0"}}));
  drivetrain().rpm = 1200;
  controller().throttle = 0.6f;
  listen(0.3);
  double running = rms(listen(0.3));
  // Changed while the scene runs: the switch has to act without a reload.
  g.memoryPrefs.setInt("engine_sound", 0);
  listen(0.3);
  EXPECT_LT(rms(listen(0.3)), running * 0.01);
  hit("Wall", 20000);
  EXPECT_GT(peak(listen(0.5)), 0.1) << "the crash follows the sound switch, not the engine's";
  g.memoryPrefs.setInt("engine_sound", 1);
  listen(0.3);
  EXPECT_NEAR(rms(listen(0.3)), running, running * 0.15);

  ASSERT_EQ(motor.played().size(), 1u) << "one hit, one rumble";
  EXPECT_GT(motor.played()[0].strength, 0.5f);
  hit("Wall", 300);  // a brush shakes nothing
  controller().coupled = true;
  listen(0.1);
  // The trailer stays coupled through both stretches, so a rumble tied to the state instead of the
  // change would be counted again.
  listen(0.1);
  ASSERT_EQ(motor.played().size(), 2u) << "coupling is felt once";
  EXPECT_LT(motor.played()[1].strength, motor.played()[0].strength);
  // Uncoupling first makes the next coupling a new change, so both it and the hard hit would shake
  // the motor if it were on.
  controller().coupled = false;
  listen(0.1);
  motor.setEnabled(false);
  controller().coupled = true;
  hit("Wall", 40000);
  listen(0.1);
  EXPECT_EQ(motor.played().size(), 2u) << "switched off, yet it shook";
}

TEST_F(TruckSoundTest, PausedGameFallsQuietAndResumes) {
  ASSERT_TRUE(loadTruck());
  drivetrain().rpm = 1200;
  controller().throttle = 0.6f;
  listen(0.3);
  double running = rms(listen(0.3));
  // Frames and mixing go on at time scale 0, so the quiet has to come from the sound following the
  // pause.
  g.runtime->setTimeScale(0);
  listen(0.3);
  EXPECT_LT(rms(listen(0.2)), running * 0.01);
  g.runtime->setTimeScale(1);
  listen(0.3);
  EXPECT_NEAR(rms(listen(0.3)), running, running * 0.15);
}

TEST_F(TruckSoundTest, HiddenTruckFallsQuietAndComesBack) {
  ASSERT_TRUE(loadTruck());
  drivetrain().rpm = 1000;
  listen(0.3);
  double running = rms(listen(0.3));
  EXPECT_EQ(mixer.soundingVoices(), 2);  // engine and tyres
  body().setShown(false);
  listen(0.5);
  EXPECT_LT(rms(listen(0.2)), running * 0.001);
  body().setShown(true);
  listen(0.3);
  EXPECT_NEAR(rms(listen(0.3)), running, running * 0.15);

  // A new scene brings a new truck: the old one's voices must not stay behind.
  ASSERT_TRUE(loadTruck());
  listen(0.3);
  // Two, not four: the first truck's pair is gone.
  EXPECT_EQ(mixer.soundingVoices(), 2);
}

// What the game logged apart from the runtime's scene loads.
std::vector<std::string> gameLines(const test::TestGame& g) {
  std::vector<std::string> out;
  // `rfind` with position 0 can match only at the start, so a line with "scene: " further in is
  // kept.
  for (const auto& l : g.log.captured())
    if (l.rfind("scene: ", 0) != 0) out.push_back(l);
  return out;
}

TEST_F(TruckSoundTest, SilentBackendRunsTheSameAndLogsNothingTwice) {
  g.program.audio = silent.get();
  ASSERT_TRUE(loadTruck());
  drivetrain().rpm = 1500;
  drivetrain().wheelTireVelo = 8;
  controller().ABSTriggered = true;
  for (int i = 0; i < 120; ++i) {
    g.frame();
    if (i % 10 == 0) hit("Wall", 20000);
  }
  body().setShown(false);
  g.frames(5);
  body().setShown(true);
  g.frames(5);
  EXPECT_TRUE(gameLines(g).empty());
  EXPECT_EQ(g.runtime->componentErrors(), 0u);

  // The log carries on from the first half, which was just shown to be empty, so the single line
  // below belongs to this load.
  ASSERT_TRUE(loadTruck({}, false));  // no drivetrain: said once, then crashes still thump
  for (int i = 0; i < 120; ++i) {
    g.frame();
    if (i % 10 == 0) hit("Wall", 20000);
  }
  ASSERT_EQ(gameLines(g).size(), 1u) << "said once, not every frame";
  EXPECT_NE(gameLines(g)[0].find("no Drivetrain"), std::string::npos);
}

TEST_F(TruckSoundTest, NoAudioAtAllIsQuietEverywhere) {
  g.program.audio = nullptr;
  ASSERT_TRUE(loadTruck({}, false));
  g.frames(60);
  hit("Wall", 20000);
  g.frames(5);
  // The missing Drivetrain, reported with the silent backend above, goes unmentioned when there is
  // no backend.
  EXPECT_TRUE(gameLines(g).empty());
  EXPECT_EQ(g.runtime->componentErrors(), 0u);
}

TEST(TruckVoices, CrashThumpIsShortAndFitsTheRange) {
  // A rate other than the mixer's 48000 shows that the length in seconds does not depend on it.
  auto s = sound::makeCrashThump(44100);
  EXPECT_EQ(s->sampleRate, 44100);
  EXPECT_NEAR(s->seconds(), 0.7, 0.01);
  EXPECT_NEAR(peak(s->samples), 0.95, 1e-3);
  EXPECT_LT(std::fabs(s->samples.back()), 1e-3f) << "it ends without a click";
}

}  // namespace
}  // namespace zb
