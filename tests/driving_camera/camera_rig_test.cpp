// The camera rig and its button: the chase view behind the truck, following it smoothly and
// swinging round while it backs up; the top-down view framing the truck with its goal; the cab
// view fixed to the truck; the button cycling them; a paused game holding the camera.
#include <gtest/gtest.h>

#include <cmath>

#include "driving/camera/CameraRig.h"
#include "driving/camera/camera_components.h"
#include "driving/camera/camera_math.h"
#include "platform/runtime/object.h"
#include "tests/support/test_program.h"

namespace zb::test {
namespace {

// Steps a small scene frame by frame: a test moves the truck's body, changes the rig or sends
// input, runs some frames, then reads the camera's pose back. Expected places are mostly worked
// out from the rig's own fields, such as distance and topHeight, so retuning those defaults need
// not break the tests. The chase view and the framing top-down view ease into place, so tests of
// them either let frames pass or force a fresh placement through nextMode, while the cab view must
// be exact after one frame. The scene has no Trailer/Body although topShows lists it, so the rig
// runs here with a name that finds nothing.
constexpr const char* kScene = R"(
[[object]]
name = "Truck"
[[object]]
name = "Body"
parent = "Truck"
position = [0, 1.1, 0]

[[object]]
name = "UI"
[[object]]
name = "CameraButton"
parent = "UI"
[[object.component]]
type = "OverlayImage"
rect = [20, 500, 100, 100]

[[object]]
name = "WinPoint"
position = [0, 0, 10]

[[object]]
name = "Camera"
[[object.component]]
type = "Camera"
fov = 55
[[object.component]]
type = "CameraRig"
target = "Truck/Body"
topShows = ["WinPoint", "Trailer/Body"]
[[object.component]]
type = "CameraSwitch"
button = "UI/CameraButton"
)";

float distanceTo(Vec3 a, Vec3 b) { return (a - b).length(); }

// Loads the scene once per test and keeps plain pointers to the body, the camera and its rig, all
// found in the scene that g holds. The Truck parent stays at the origin unrotated, so the body's
// local positions serve as world positions in the tests.
class Rig : public ::testing::Test {
 protected:
  void SetUp() override {
    registerCameraComponents(g.registry);
    g.writeScene("rig", kScene);
    ASSERT_TRUE(g.load("rig"));
    body = g.runtime->scene()->find("Truck/Body");
    cam = g.runtime->scene()->find("Camera");
    rig = cam->get<CameraRig>();
    ASSERT_TRUE(body && cam && rig);
  }
  // The point the chase view aims at: ahead of the truck along its heading and raised straight up.
  // It follows the body's present pose, so compare it with the camera only after a frame has run
  // for that pose.
  Vec3 lookPoint() const { return body->worldPosition() + body->forward() * rig->lookAhead + Vec3{0, rig->lookHeight, 0}; }

  TestGame g;
  SceneObject* body = nullptr;
  SceneObject* cam = nullptr;
  CameraRig* rig = nullptr;
};

TEST_F(Rig, LookRotationTurnsTheViewOntoTheDirection) {
  // Straight down is the awkward case, since the view is then parallel to the usual up vector and
  // gives no sideways direction by itself. The slanted direction is not of unit length, which is
  // why the expected value is normalized.
  for (Vec3 dir : {Vec3{0, 0, 1}, Vec3{1, 0, 0}, Vec3{0, 0, -1}, Vec3{0.3f, -0.5f, 0.8f}, Vec3{0, -1, 0}}) {
    Quat q = lookRotation(dir);
    Vec3 f = q.rotate({0, 0, 1}), want = normalize(dir);
    EXPECT_NEAR(distanceTo(f, want), 0, 1e-5) << dir.x << " " << dir.y << " " << dir.z;
    EXPECT_NEAR(q.rotate({1, 0, 0}).y, 0, 1e-5) << "no roll";
  }
}

TEST_F(Rig, ChaseViewSitsBehindAndAboveTheTruckLookingAtIt) {
  for (float yaw : {0.f, 90.f, 180.f, -45.f}) {
    body->setLocalRotation({0, yaw, 0});
    // Three steps through three modes end on the mode they began with, but leave the camera due
    // for a fresh placement. Without them the single frame below would catch it still easing round
    // from the previous yaw.
    rig->nextMode();
    rig->nextMode();
    rig->nextMode();  // round to chase again: placed afresh
    g.frame();
    Vec3 heading = body->forward();
    Vec3 want = body->worldPosition() - heading * rig->distance + Vec3{0, rig->height, 0};
    EXPECT_NEAR(distanceTo(cam->worldPosition(), want), 0, 1e-4) << "yaw " << yaw;
    Vec3 toLook = normalize(lookPoint() - cam->worldPosition());
    EXPECT_GT(dot(cam->forward(), toLook), 0.9999f) << "yaw " << yaw;
    EXPECT_GT(dot(cam->forward(), heading), 0.5f) << "looking the way the truck faces";
  }
}

TEST_F(Rig, FollowsAMovingTruckSmoothlyAndSettlesWithoutOvershoot) {
  // This frame puts the camera in its place before lastZ is read, so the first measured step comes
  // from following alone.
  g.frame();
  const float speed = 10;  // m/s along +z
  float lastZ = cam->worldPosition().z, lastStep = 0;
  float most = 0;
  for (int i = 0; i < 180; ++i) {
    body->setLocalPosition(body->localPosition() + Vec3{0, 0, speed / 60});
    g.frame();
    float z = cam->worldPosition().z, step = z - lastZ;
    // Steps may grow but not shrink while the truck drives at a constant 10 / 60 = 0.167 m a
    // frame; the check on the largest step then caps them at 0.17 m.
    EXPECT_GE(step, lastStep - 1e-4f) << "picks up speed without a jerk, frame " << i;
    most = std::max(most, step);
    lastZ = z;
    lastStep = step;
  }
  EXPECT_LE(most, speed / 60 * 1.02f) << "never faster than the truck";
  EXPECT_NEAR(lastStep, speed / 60, 0.01f) << "keeps up after three seconds";
  // The truck has stopped for good and faces +z, so the camera's final z is simply the body's z
  // less the distance. lastStep carries over from the first loop, so the first frame after the
  // stop is checked for a jerk too.
  const float rest = body->worldPosition().z - rig->distance;
  for (int i = 0; i < 240; ++i) {
    g.frame();
    float z = cam->worldPosition().z, step = z - lastZ;
    EXPECT_LE(step, lastStep + 1e-4f) << "slows down without a jerk, frame " << i;
    EXPECT_LE(z, rest + 0.005f) << "no overshoot past its place behind the truck, frame " << i;
    lastZ = z;
    lastStep = step;
  }
  EXPECT_NEAR(lastZ, rest, 0.01f);
}

TEST_F(Rig, APausedGameHoldsTheCamera) {
  g.frames(3);
  Vec3 pos = cam->worldPosition(), fwd = cam->forward();
  g.runtime->setTimeScale(0);
  // A jump of several metres during the pause would show up as movement if the rig eased by
  // anything but game time. The comparisons below are exact, so not even rounding drift is
  // allowed.
  body->setLocalPosition({4, 1.1f, 6});
  g.frames(30);
  EXPECT_EQ(cam->worldPosition(), pos);
  EXPECT_EQ(cam->forward(), fwd);
  g.runtime->setTimeScale(1);
  g.frames(2);
  EXPECT_GT(distanceTo(cam->worldPosition(), pos), 0.01f) << "and follows again when the game goes on";
}

TEST_F(Rig, ChaseViewKeepsOutOfTheGround) {
  // With the body at y = 1.1 this asks for a camera at 1.1 - 3 = -1.9, below the lowest height the
  // rig allows.
  rig->height = -3;  // a truck in a dip would take the camera under the road
  g.frames(30);
  EXPECT_GE(cam->worldPosition().y, rig->groundHeight + rig->groundClearance - 1e-5f);
}

TEST_F(Rig, TopDownAndCabViews) {
  g.runtime->scene()->find("WinPoint")->setShown(false);  // a level without a goal to show
  body->setLocalPosition({3, 1.1f, -2});
  body->setLocalRotation({0, 90, 0});
  // Assigning mode does not itself ask for a fresh placement; nextMode does. The detour through
  // cab leaves that request pending, and setting topdown again before any frame runs makes it
  // apply to the top-down view.
  rig->mode = CameraRig::Mode::topdown;
  rig->nextMode();  // to cab, placed afresh
  rig->mode = CameraRig::Mode::topdown;
  g.frame();
  EXPECT_NEAR(distanceTo(cam->worldPosition(), body->worldPosition() + Vec3{0, rig->topHeight, 0}), 0, 1e-4);
  EXPECT_NEAR(distanceTo(cam->forward(), {0, -1, 0}), 0, 1e-5) << "straight down";
  EXPECT_NEAR(distanceTo(cam->worldRotation().rotate({0, 1, 0}), {0, 0, 1}), 0, 1e-5) << "the level's +z up the screen";

  rig->nextMode();
  ASSERT_EQ(rig->mode, CameraRig::Mode::cab);
  g.frame();
  Vec3 eye = body->worldPosition() + body->worldRotation().rotate(rig->cabEye);
  EXPECT_NEAR(distanceTo(cam->worldPosition(), eye), 0, 1e-4);
  EXPECT_GT(dot(cam->forward(), body->forward()), 0.98f) << "looking ahead";
  EXPECT_LT(cam->forward().y, 0) << "and a little down";
  // The body jumps 10 m along z and one frame must be enough to follow: any smoothing in the cab
  // view would fail here.
  body->setLocalPosition({3, 1.1f, 8});
  g.frame();
  EXPECT_NEAR(distanceTo(cam->worldPosition(), body->worldPosition() + body->worldRotation().rotate(rig->cabEye)), 0,
              1e-4)
      << "the driver's eye moves with the truck";
}

// The player's default view is where a level's camera starts; a damaged one leaves the scene's.
TEST(RigDefault, StartsInThePlayersChosenView) {
  struct Case {
    const char* stored;
    CameraRig::Mode mode;
  };
  // "drone" names no view, and the scene sets no mode, so the rig stays on its own default, chase.
  for (const Case& c : {Case{"cab", CameraRig::Mode::cab}, Case{"topdown", CameraRig::Mode::topdown},
                        Case{"chase", CameraRig::Mode::chase}, Case{"drone", CameraRig::Mode::chase}}) {
    TestGame g;
    registerCameraComponents(g.registry);
    // The preference has to be stored before the scene loads, which is why this test builds its
    // own game instead of using the fixture, whose SetUp has already loaded one.
    g.memoryPrefs.setString("camera", c.stored);
    g.writeScene("rig", kScene);
    ASSERT_TRUE(g.load("rig"));
    g.frame();
    EXPECT_EQ(g.runtime->scene()->find("Camera")->get<CameraRig>()->mode, c.mode) << c.stored;
  }
}

// Backing up, the chase view comes round in front of the truck and looks back over it; driving
// forwards again it returns behind.
TEST_F(Rig, ChaseViewLooksBackWhileTheTruckBacksUp) {
  g.frames(10);
  // Moves the body along its own heading, one step before each frame; a negative step backs it up
  // without turning it.
  auto drive = [&](float metresPerFrame, int frames) {
    for (int i = 0; i < frames; ++i) {
      body->setLocalPosition(body->localPosition() + body->forward() * metresPerFrame);
      g.frame();
    }
  };
  drive(-0.05f, 150);  // 3 m/s backwards for 2.5 s
  EXPECT_TRUE(rig->lookingBack());
  Vec3 fromTruck = cam->worldPosition() - body->worldPosition();
  // The dot product is the camera's distance ahead of the truck along its heading, negative when
  // behind. Asking for 80 % of the full distance leaves room for the camera's lag.
  EXPECT_GT(dot(fromTruck, body->forward()), rig->distance * 0.8f) << "ahead of the truck";
  EXPECT_LT(dot(cam->forward(), body->forward()), -0.5f) << "looking back over it";
  // A second at a standstill: the direction of the view changes on movement the other way, not on
  // stopping.
  drive(0, 60);
  EXPECT_TRUE(rig->lookingBack()) << "stopping keeps the view";
  drive(0.05f, 150);
  EXPECT_FALSE(rig->lookingBack());
  fromTruck = cam->worldPosition() - body->worldPosition();
  EXPECT_LT(dot(fromTruck, body->forward()), -rig->distance * 0.8f) << "behind it again";
}

// Straight down over the truck and its goal, high enough that both stand inside the picture
// with the margin round them, however far apart; never lower than topHeight.
TEST_F(Rig, TopDownShowsTheTruckAndItsGoalTogether) {
  SceneObject* goal = g.runtime->scene()->find("WinPoint");
  rig->mode = CameraRig::Mode::topdown;
  rig->topClearBottom = 0.3f;   // the level's controls along the bottom
  rig->topClearTop = 0.2f;      // and its clock along the top
  for (float far : {5.0f, 25.0f, 40.0f}) {
    goal->setLocalPosition({far * 0.3f, 0, far});
    // Two seconds for the eased view to settle on the new goal position before it is measured.
    g.frames(120);
    Vec3 eye = cam->worldPosition();
    EXPECT_GE(eye.y - body->worldPosition().y, rig->topHeight - 0.01f);
    // Half the vertical field of view; the 55 must match the camera's fov in kScene.
    float t = std::tan(55 * 0.5f * kDegToRad);
    float aspect = static_cast<float>(g.runtime->width()) / static_cast<float>(g.runtime->height());
    for (Vec3 p : {body->worldPosition(), goal->worldPosition()}) {
      // Height is taken for each point separately, as the body stands 1.1 m above the goal. h * t
      // is then half the picture's height, in metres, at that point's level.
      float h = eye.y - p.y;
      // Up the screen: between the strips the clock and the controls cover.
      EXPECT_LT(p.z - eye.z + rig->topMargin * 0.9f, h * t * (1 - 2 * rig->topClearTop)) << "goal at " << far;
      // The clear strips are fractions of the whole picture height, while h * t is half of it,
      // hence the factor 2: with 0.3 kept clear, a point may lie at most 1 - 0.6 = 0.4 of the half
      // height below the centre. Using 0.9 of the margin allows a little slack.
      EXPECT_GT(p.z - eye.z - rig->topMargin * 0.9f, -h * t * (1 - 2 * rig->topClearBottom)) << "goal at " << far;
      EXPECT_LT(std::fabs(p.x - eye.x) + rig->topMargin * 0.9f, h * t * aspect) << "across, goal at " << far;
    }
  }
}

TEST_F(Rig, TheCameraButtonCyclesTheThreeViews) {
  struct Case {
    const char* what;
    PlatformId platform;
    InputEvent event;
    int steps;
  } cases[] = {
      {"a touch on the button", PlatformId::Android, fingerDown(3, 60, 540), 1},
      {"a touch beside it", PlatformId::Android, fingerDown(3, 300, 540), 0},
      {"a phone's mouse click counts once", PlatformId::IPhone, mouseDown(60, 540), 1},
      {"the desktop's mouse", PlatformId::Desktop, mouseDown(60, 540), 1},
      {"the editor's mouse", PlatformId::WindowsEditor, mouseDown(60, 540), 1},
      {"the C key", PlatformId::Desktop, InputEvent{InputEvent::KeyDown, 0, {}, "C", "", 0, 0}, 1},
      {"another key", PlatformId::Desktop, InputEvent{InputEvent::KeyDown, 0, {}, "V", "", 0, 0}, 0},
  };
  g.frame();
  for (const Case& c : cases) {
    g.program.platform = c.platform;
    // Read afresh for each case, so a case expects a change from wherever the previous one left
    // the rig.
    int before = static_cast<int>(rig->mode);
    g.frame({c.event});
    EXPECT_EQ(static_cast<int>(rig->mode), (before + c.steps) % 3) << c.what;
    // Let go, so the next case starts clean.
    InputEvent up = c.event;
    // Turns the press into its matching release, keeping the finger id, position or key; whatever
    // is neither finger nor mouse here is a key.
    up.type = c.event.type == InputEvent::FingerDown ? InputEvent::FingerUp
              : c.event.type == InputEvent::MouseDown ? InputEvent::MouseUp
                                                      : InputEvent::KeyUp;
    g.frame({up});
    g.frame();
    EXPECT_EQ(static_cast<int>(rig->mode), (before + c.steps) % 3) << c.what << ": holding or letting go does nothing";
  }
  g.program.platform = PlatformId::Android;
  std::vector<CameraRig::Mode> seen;
  for (int i = 0; i < 4; ++i) {
    seen.push_back(rig->mode);
    g.frame({fingerDown(1, 60, 540)});
    g.frame({fingerUp(1, 60, 540)});
  }
  // Each entry was taken before its press, so neighbours are one press apart. Neighbours that
  // differ, together with the first equalling the fourth, prove that the three views are distinct.
  for (int i = 0; i < 3; ++i) EXPECT_NE(seen[static_cast<size_t>(i)], seen[static_cast<size_t>(i + 1)]);
  EXPECT_EQ(seen[0], seen[3]) << "three views, then round again";

  g.runtime->scene()->find("UI/CameraButton")->setShown(false);  // the level has ended
  CameraRig::Mode now = rig->mode;
  g.frame({fingerDown(1, 60, 540)});
  EXPECT_EQ(rig->mode, now) << "a hidden button takes no touches";
}

}  // namespace
}  // namespace zb::test
