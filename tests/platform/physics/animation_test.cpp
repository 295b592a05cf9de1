// Animation clips: sampling, looping, ending, play/stop by name, pauses, scene files, and an
// animated pole that pushes what it meets.
#include "platform/runtime/scene.h"
#include "tests/platform/physics/physics_fixture.h"

namespace zb::test {
namespace {

// Runs Animation components through whole frames at 60 a second and compares the object's local
// pose with values worked out by hand. Clips are built from keys in code or read from a scene
// file; the tests let frames pass and then read pose, playing state and log. The pole tests join
// this to physics: the clip moves a collider, and Recorder components count the contacts that
// follow. The pointers anim and obj are filled while make() builds the scene, so a test calls
// make() before it uses them.
Animation::Key key(float t, Vec3 position, Vec3 rotation) { return {t, position, rotation}; }

// A clip whose middle key sets no rotation: rotation runs straight from the first key to the last.
Animation::Clip moveClip() {
  Animation::Clip c;
  c.name = "move";
  c.length = 2;
  // At 0.5 s the position is halfway to the second key, x = 1, but the rotation is only a quarter
  // of the way to the last one, y = 45.
  c.keys = {key(0, {0, 0, 0}, {0, 0, 0}), key(1, {2, 0, 0}, Animation::unset()), key(2, {2, 4, 0}, {0, 180, 0})};
  return c;
}

class AnimationTest : public PhysicsTest {
 protected:
  Animation* anim = nullptr;
  SceneObject* obj = nullptr;
  void make(std::vector<Animation::Clip> clips, const std::string& autoPlay) {
    build([&](Scene& s) {
      obj = addObject(s.root(), "Thing", {0, 0, 0});
      anim = obj->add<Animation>();
      // The clips are moved out of the parameter, so this callback can count on them for one run
      // only.
      anim->clips = std::move(clips);
      anim->playAutomatically = autoPlay;
    });
  }
  // Compares the local pose component by component, angles in degrees with a wider tolerance.
  // Angles a full turn apart do not match here.
  void expectPose(Vec3 p, Vec3 r) {
    Vec3 lp = obj->localPosition(), lr = obj->localRotation();
    EXPECT_NEAR(lp.x, p.x, 1e-3f);
    EXPECT_NEAR(lp.y, p.y, 1e-3f);
    EXPECT_NEAR(lp.z, p.z, 1e-3f);
    EXPECT_NEAR(lr.x, r.x, 1e-2f);
    EXPECT_NEAR(lr.y, r.y, 1e-2f);
    EXPECT_NEAR(lr.z, r.z, 1e-2f);
  }
};

struct SampleCase {
  int frames;  // at 60 a second
  Vec3 position, rotation;
  bool playing;
};

class AnimationSampleTest : public AnimationTest, public ::testing::WithParamInterface<SampleCase> {};

TEST_P(AnimationSampleTest, InterpolatesLinearlyAndHoldsTheLastKey) {
  make({moveClip()}, "move");
  frames(GetParam().frames);
  expectPose(GetParam().position, GetParam().rotation);
  EXPECT_EQ(anim->isPlaying(), GetParam().playing);
  EXPECT_EQ(anim->playingClip(), GetParam().playing ? "move" : "");
}

// 90 frames are 1.5 s: halfway from the second key to the third, y = 2, and three quarters of 180
// degrees, 135. 150 frames are 2.5 s, past the length of 2, so the last key holds and the clip no
// longer counts as playing.
INSTANTIATE_TEST_SUITE_P(Times, AnimationSampleTest,
                         ::testing::Values(SampleCase{30, {1, 0, 0}, {0, 45, 0}, true},
                                           SampleCase{90, {2, 2, 0}, {0, 135, 0}, true},
                                           SampleCase{150, {2, 4, 0}, {0, 180, 0}, false}));

TEST_F(AnimationTest, LoopingClipWraps) {
  Animation::Clip c;
  c.name = "spin";
  c.length = 1;
  c.loop = true;
  // 0 and 360 degrees are the same orientation, so the turn exists only if the angles themselves
  // are interpolated. After 1.5 s the clip has wrapped to 0.5 s, which gives x = 0.5 and 180
  // degrees.
  c.keys = {key(0, {0, 0, 0}, {0, 0, 0}), key(1, {1, 0, 0}, {0, 360, 0})};
  make({c}, "spin");
  frames(90);
  EXPECT_TRUE(anim->isPlaying());
  expectPose({0.5f, 0, 0}, {0, 180, 0});
}

TEST_F(AnimationTest, PlayRestartsStopFreezesUnknownNamesLogOnce) {
  Animation::Clip other = moveClip();
  other.name = "other";
  make({moveClip(), other}, "");
  frames(5);
  EXPECT_FALSE(anim->isPlaying());
  expectPose({0, 0, 0}, {0, 0, 0});

  ASSERT_TRUE(anim->play("move"));
  frames(30);
  expectPose({1, 0, 0}, {0, 45, 0});
  // Asked twice on purpose: both calls must fail, yet the log may hold one line for the name.
  EXPECT_FALSE(anim->play("nope"));
  EXPECT_FALSE(anim->play("nope"));
  EXPECT_EQ(anim->playingClip(), "move") << "an unknown name changes nothing";
  int lines = 0;
  // Each comparison adds 0 or 1, so the sum is the number of matching log lines.
  for (const std::string& l : game.log.captured()) lines += l.find("no clip named 'nope'") != std::string::npos;
  EXPECT_EQ(lines, 1);

  anim->stop();
  EXPECT_FALSE(anim->isPlaying());
  // Half a second more would bring a running clip to x = 2; the unchanged pose shows that stop()
  // neither runs on nor resets it.
  frames(30);
  expectPose({1, 0, 0}, {0, 45, 0});

  ASSERT_TRUE(anim->play("other"));
  EXPECT_EQ(anim->playingClip(), "other");
  // No frame has run since play(), so the first key's pose is applied by the call itself.
  expectPose({0, 0, 0}, {0, 0, 0});  // from time 0
}

TEST_F(AnimationTest, TimeScaleZeroFreezesTheClip) {
  make({moveClip()}, "move");
  frames(30);
  game.runtime->setTimeScale(0);
  frames(60);
  expectPose({1, 0, 0}, {0, 45, 0});
  EXPECT_TRUE(anim->isPlaying());
  game.runtime->setTimeScale(1);
  // 0.5 s before the pause and 1 s after it make 1.5 s of clip time; the 60 paused frames add
  // nothing.
  frames(60);
  expectPose({2, 2, 0}, {0, 135, 0});
}

class PoleTest : public PhysicsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(PoleTest, AnimatedPoleHitsARestingBodyAndStopFreezesIt) {
  bool kinematicBody = GetParam();
  build([&](Scene& s) {
    addGround(s);
    addBox(s.root(), "Crate", {1, 0.5f, 0}, {1, 1, 1}, true)->add<Recorder>();
    SceneObject* pole = addBox(s.root(), "Pole", {-2, 1, 0}, {0.2f, 2, 1}, false);
    if (kinematicBody) pole->add<Rigidbody>()->isKinematic = true;
    pole->add<Recorder>();
    Animation::Clip c;
    c.name = "sweep";
    c.length = 1;
    // The pole covers 3 m in 1 s. Its front face is 0.1 ahead of its centre and the crate's near
    // face is at x = 0.5, so they meet with the pole at 0.4, after 2.4 / 3 = 0.8 s.
    c.keys = {key(0, {-2, 1, 0}, Animation::unset()), key(1, {1, 1, 0}, Animation::unset())};
    pole->add<Animation>()->clips = {c};
  });
  steps(150);
  Recorder* crate = find("Crate").get<Recorder>();
  // The crate has to be asleep first, so that the push also proves that an animated collider wakes
  // a resting body.
  ASSERT_TRUE(find("Crate").get<Rigidbody>()->isSleeping());
  ASSERT_EQ(crate->count(PhysicsReport::ContactBegin), 1);  // landing on the ground

  Animation* anim = find("Pole").get<Animation>();
  anim->play("sweep");
  frames(54);  // 0.9 s: the pole has reached the crate (at 0.8 s) and pushes it
  EXPECT_EQ(crate->count(PhysicsReport::ContactBegin, "Pole"), 1);
  EXPECT_EQ(find("Pole").get<Recorder>()->count(PhysicsReport::ContactBegin, "Crate"), 1);
  // At 0.9 s the pole is at x = 0.7 with its face at 0.8, so a crate that began at x = 1 must have
  // moved.
  EXPECT_GT(find("Crate").worldPosition().x, 1.05f);

  anim->stop();
  Vec3 held = find("Pole").worldPosition();
  frames(60);
  EXPECT_EQ(find("Pole").worldPosition(), held);
  // Measured after 60 frames, which give the crate time to slide to rest; from then on nothing may
  // move it.
  float crateX = find("Crate").worldPosition().x;
  frames(30);
  EXPECT_NEAR(find("Crate").worldPosition().x, crateX, 1e-3f) << "a stopped pole pushes no more";
}

INSTANTIATE_TEST_SUITE_P(Bodies, PoleTest, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& i) {
  return std::string(i.param ? "kinematic_rigidbody" : "static_collider");
});

TEST_F(PhysicsTest, SceneFilesSetEveryPhysicsField) {
  for (const char* type : {"BoxCollider", "SphereCollider", "CapsuleCollider", "CylinderCollider", "Rigidbody",
                           "Animation"})
    EXPECT_TRUE(game.registry.has(type)) << type;
  game.writeScene("yard", R"(
[[object]]
name = "Ground"
position = [0, -0.5, 0]
[[object.component]]
type = "BoxCollider"
size = [20, 1, 20]

[[object]]
name = "Pad"
[[object.component]]
type = "CylinderCollider"
isTrigger = true
center = [0, 0.1, 0]
radius = 2
height = 0.2

[[object]]
name = "Barrel"
position = [3, 2, 0]
[[object.component]]
type = "CapsuleCollider"
radius = 0.3
height = 1.2
[[object.component]]
type = "Rigidbody"
mass = 40
isKinematic = false
useGravity = true
drag = 0.1
angularDrag = 0.2
friction = 0.8
restitution = 0.1
continuous = false
automaticCenterOfMass = false
centerOfMass = [0, -0.2, 0]

[[object]]
name = "Gate"
[[object.component]]
type = "SphereCollider"
radius = 0.25
[[object.component]]
type = "Animation"
playAutomatically = "open"
clips = [ { name = "open", length = 1.0, loop = false, keys = [ { time = 0.0, position = [0, 1, 0] }, { time = 1.0, position = [0, 3, 0], rotation = [0, 0, 90] } ] } ]
)");
  ASSERT_TRUE(game.load("yard"));
  EXPECT_EQ(find("Ground").get<BoxCollider>()->size, Vec3(20, 1, 20));
  auto* pad = find("Pad").get<CylinderCollider>();
  EXPECT_TRUE(pad->isTrigger);
  EXPECT_EQ(pad->center, Vec3(0, 0.1f, 0));
  EXPECT_EQ(pad->radius, 2);
  EXPECT_EQ(pad->height, 0.2f);
  EXPECT_EQ(find("Barrel").get<CapsuleCollider>()->height, 1.2f);
  auto* rb = find("Barrel").get<Rigidbody>();
  EXPECT_EQ(rb->mass, 40);
  EXPECT_EQ(rb->drag, 0.1f);
  EXPECT_EQ(rb->angularDrag, 0.2f);
  EXPECT_EQ(rb->friction, 0.8f);
  EXPECT_EQ(rb->restitution, 0.1f);
  EXPECT_FALSE(rb->continuous);
  EXPECT_FALSE(rb->automaticCenterOfMass);
  EXPECT_EQ(rb->centerOfMass, Vec3(0, -0.2f, 0));
  auto* anim = find("Gate").get<Animation>();
  ASSERT_EQ(anim->clips.size(), 1u);
  // Stops the test here if a key is missing, since the next lines index into the keys.
  ASSERT_EQ(anim->clips[0].keys.size(), 2u);
  EXPECT_EQ(anim->clips[0].keys[1].rotation, Vec3(0, 0, 90));
  // A key that names no rotation in the file loads as unset, not as zero degrees.
  EXPECT_FALSE(Animation::isSet(anim->clips[0].keys[0].rotation));

  game.frames(30);
  // Half of the one-second clip: y is midway between 1 and 3.
  EXPECT_NEAR(find("Gate").localPosition().y, 2, 1e-3f);
  game.frames(60);
  float barrelY = find("Barrel").worldPosition().y;  // standing or lying, it is on the ground
  // The bounds leave room around 0.3, the radius, for a barrel on its side and 0.6, half the
  // height, for one that stands.
  EXPECT_GT(barrelY, 0.25f);
  EXPECT_LT(barrelY, 0.65f);
}

}  // namespace
}  // namespace zb::test
