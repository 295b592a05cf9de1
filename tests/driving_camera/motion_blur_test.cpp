// The edge motion blur: the speed it measures each frame, the values it hands the shader,
// its accumulation image across size changes, and the edge cases of its settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "driving/camera/MotionBlurEdge.h"
#include "driving/camera/camera_components.h"
#include "platform/runtime/object.h"
#include "tests/driving_camera/effect_graphics.h"
#include "tests/support/test_program.h"

namespace zb::test {
namespace {

class MotionBlur : public ::testing::Test {
 protected:
  void SetUp() override {
    registerCameraComponents(g.registry);
    g.program.graphics = &gfx;
  }

  // A camera at `position`, turned by `rotation` degrees, carrying the blur with extra fields.
  MotionBlurEdge* load(Vec3 position = {}, Vec3 rotation = {}, const std::string& fields = "") {
    auto v = [](Vec3 p) {
      std::string s = "[";
      s += std::to_string(p.x);
      s += ", ";
      s += std::to_string(p.y);
      s += ", ";
      s += std::to_string(p.z);
      s += ']';
      return s;
    };
    g.writeScene("blur", "[[object]]\nname = \"Camera\"\nposition = " + v(position) + "\nrotation = " + v(rotation) +
                             "\n[[object.component]]\ntype = \"Camera\"\n[[object.component]]\n"
                             "type = \"MotionBlurEdge\"\nshader = \"motion_blur_edge\"\n" + fields);
    if (!g.load("blur")) return nullptr;
    g.runtime->setScreenSize(64, 48);  // a size of its own, so the tests' first render rebuilds
    g.frame();                          // starts it; the first 1/60 s holds no physics step yet
    cam = g.runtime->scene()->find("Camera");
    return cam->get<MotionBlurEdge>();
  }

  // One render of the effect on its own images.
  void render(MotionBlurEdge& blur, int w, int h) {
    if (!src || src->width() != w || src->height() != h) {
      src = gfx.createRenderImage(w, h, false);
      dst = gfx.createRenderImage(w, h, false);
    }
    gfx.blits.clear();
    blur.afterRender(*src, *dst);
  }

  EffectGraphics gfx;  // outlives the game, whose effects hold its images
  TestGame g;
  SceneObject* cam = nullptr;
  std::unique_ptr<RenderImage> src, dst;
};

TEST_F(MotionBlur, FirstFrameMeasuresFromTheOrigin) {
  MotionBlurEdge* blur = load({0, 0, 0.7f});  // its first frame has run
  ASSERT_TRUE(blur);
  EXPECT_NEAR(blur->speed, 42, 1e-3) << "0.7 m along the view since the origin, in 1/60 s";
  EXPECT_NEAR(blur->speedFactor, 0.64f, 1e-5);
  EXPECT_EQ(blur->lastPos, (Vec3{0, 0, 0.7f}));
  g.frame();  // the next frame: standing still
  EXPECT_EQ(blur->speed, 0);
  EXPECT_EQ(blur->speedFactor, 0);
  blur->measure(0);
  EXPECT_EQ(blur->speedFactor, 0) << "no time: the last speed stands";
}

// A body moving at a steady 12.3 m/s in the fixed physics steps, the game camera's rig chasing
// it: frame by frame the blur's measured speed stays within 5 % of the one before.
class Mover : public Component {
  ZB_COMPONENT(Mover)
 public:
  void physicsStep() override { object().setLocalPosition(object().localPosition() + Vec3{0, 0, 12.3f * 0.02f}); }
};

TEST_F(MotionBlur, SteadyOnAChasedBodyAtASteadySpeed) {
  g.registry.add<Mover>();
  g.writeScene("chase", "[[object]]\nname = \"Truck\"\n[[object.component]]\ntype = \"Mover\"\n"
                        "[[object]]\nname = \"Camera\"\n[[object.component]]\ntype = \"Camera\"\n"
                        "[[object.component]]\ntype = \"CameraRig\"\ntarget = \"Truck\"\n"
                        "[[object.component]]\ntype = \"MotionBlurEdge\"\nshader = \"motion_blur_edge\"\n"
                        "minSpeed = 0\nmaxSpeed = 60\n");
  ASSERT_TRUE(g.load("chase"));
  g.frames(180);  // the rig has caught up
  auto* blur = g.runtime->scene()->find("Camera")->get<MotionBlurEdge>();
  float last = blur->speedFactor, widest = 0;
  for (int i = 0; i < 120; ++i) {
    g.frame();
    widest = std::max(widest, std::fabs(blur->speedFactor - last) / last);
    last = blur->speedFactor;
  }
  EXPECT_NEAR(blur->speed, 12.3f, 0.6f);
  EXPECT_LT(widest, 0.05f) << "frame-to-frame change of the blur's strength";
}

TEST_F(MotionBlur, OnlyMotionAlongTheViewCountsWhicheverWay) {
  struct Case {
    const char* what;
    Vec3 rotation;
    Vec3 move;
    float speed;
  } cases[] = {
      {"forwards", {0, 0, 0}, {0, 0, 0.4f}, 20},
      {"backwards", {0, 0, 0}, {0, 0, -0.4f}, 20},
      {"sideways", {0, 0, 0}, {0.4f, 0, 0}, 0},
      {"straight up", {0, 0, 0}, {0, 0.4f, 0}, 0},
      {"turned right, along its view", {0, 90, 0}, {0.4f, 0, 0}, 20},
      {"turned right, along the level", {0, 90, 0}, {0, 0, 0.4f}, 0},
      {"looking down, falling", {90, 0, 0}, {0, -0.4f, 0}, 20},
  };
  for (const Case& c : cases) {
    MotionBlurEdge* blur = load({5, 2, -3}, c.rotation);
    ASSERT_TRUE(blur);
    blur->lastPos = {5, 2, -3};
    cam->setLocalPosition(Vec3{5, 2, -3} + c.move);
    blur->measure(0.02f);
    EXPECT_NEAR(blur->speed, c.speed, 1e-3) << c.what;
  }
}

TEST_F(MotionBlur, DefaultsGiveHalfBlurAt35AndFullAt60) {
  struct Case {
    float speed, factor, accumOrig;
  } cases[] = {{0, 0, 1}, {10, 0, 1}, {35, 0.5f, 0.6f}, {60, 1, 0.2f}, {90, 1, 0.2f}};
  MotionBlurEdge* blur = load();
  ASSERT_TRUE(blur);
  for (const Case& c : cases) {
    blur->lastPos = {};
    cam->setLocalPosition({0, 0, c.speed * 0.02f});
    blur->measure(0.02f);
    render(*blur, 1280, 720);
    EXPECT_NEAR(blur->speedFactor, c.factor, 1e-5) << c.speed << " u/s";
    ASSERT_TRUE(blur->material());
    EXPECT_NEAR(blur->material()->getFloat("_AccumOrig"), c.accumOrig, 1e-5) << c.speed << " u/s";
  }
}

TEST_F(MotionBlur, SpeedLimitsAreClampedAndEqualLimitsGiveNoBlur) {
  struct Case {
    float minSpeed, maxSpeed, speed;
    float wantMin, wantMax, factor;
  } cases[] = {
      {10, -5, 30, 0, 0, 0},      // negative top speed: 0, and the bottom follows
      {-3, 60, 30, 0, 60, 0.5f},  // negative bottom speed: 0
      {80, 60, 70, 60, 60, 0},    // bottom above the top: the top, and equal limits
      {20, 20, 50, 20, 20, 0},    // equal limits: no division by zero
      {10, 60, 5, 10, 60, 0},
      {10, 60, 1000, 10, 60, 1},
  };
  MotionBlurEdge* blur = load();
  ASSERT_TRUE(blur);
  for (const Case& c : cases) {
    blur->minSpeed = c.minSpeed;
    blur->maxSpeed = c.maxSpeed;
    blur->lastPos = {};
    cam->setLocalPosition({0, 0, c.speed * 0.02f});
    blur->measure(0.02f);
    EXPECT_EQ(blur->minSpeed, c.wantMin);
    EXPECT_EQ(blur->maxSpeed, c.wantMax);
    EXPECT_TRUE(std::isfinite(blur->speedFactor));
    EXPECT_NEAR(blur->speedFactor, c.factor, 1e-5) << c.minSpeed << ".." << c.maxSpeed << " at " << c.speed;
  }
}

TEST_F(MotionBlur, RadiiAreClampedAndTheRampStaysFinite) {
  struct Case {
    float start, end, wantStart, wantEnd;
  } cases[] = {
      {0.2f, 0.5f, 0.2f, 0.5f},
      {0, 20, 0.01f, 10},
      {-1, 0.005f, 0.01f, 0.01f},  // both at the floor: equal
      {12, 11, 10, 10},            // both at the ceiling: equal
      {0.3f, 0.3f, 0.3f, 0.3f},    // equal as set
  };
  MotionBlurEdge* blur = load();
  ASSERT_TRUE(blur);
  for (const Case& c : cases) {
    blur->startRadius = c.start;
    blur->endRadius = c.end;
    render(*blur, 1280, 720);
    EXPECT_FLOAT_EQ(blur->startRadius, c.wantStart);
    EXPECT_FLOAT_EQ(blur->endRadius, c.wantEnd);
    Vec4 p = blur->material()->getVector("_CenterPos");
    EXPECT_TRUE(std::isfinite(p.z) && std::isfinite(p.w)) << c.start << ", " << c.end;
    if (c.wantStart == c.wantEnd) {
      EXPECT_EQ(p.z, 1) << "equal radii: a one-pixel edge at the radius";
    }
  }
}

TEST_F(MotionBlur, CenterPosPutsTheRampBetweenTheRadii) {
  struct Case {
    float offsetX, offsetY, start, end;
    Vec2 centre;
    float startPx, endPx;
  } cases[] = {
      {0, 0, 0.2f, 0.5f, {640, 360}, 72, 180},
      {0.25f, -0.1f, 0.2f, 0.5f, {960, 288}, 72, 180},
      {0, 0, 0.1f, 1.0f, {640, 360}, 36, 360},
  };
  MotionBlurEdge* blur = load();
  ASSERT_TRUE(blur);
  for (const Case& c : cases) {
    blur->centerOffsetX = c.offsetX;
    blur->centerOffsetY = c.offsetY;
    blur->startRadius = c.start;
    blur->endRadius = c.end;
    render(*blur, 1280, 720);
    Vec4 p = blur->material()->getVector("_CenterPos");
    EXPECT_NEAR(p.x, c.centre.x, 1e-3);
    EXPECT_NEAR(p.y, c.centre.y, 1e-3);
    EXPECT_NEAR(c.startPx * p.z - p.w, 0, 1e-5) << "ramp 0 at the start radius";
    EXPECT_NEAR(c.endPx * p.z - p.w, 1, 1e-5) << "ramp 1 at the end radius";
  }
}

TEST_F(MotionBlur, HandsTheShaderItsValuesAndBlendsTheSourceIntoTheHistory) {
  MotionBlurEdge* blur = load({}, {}, "transitionCurve = 2.5\n");
  ASSERT_TRUE(blur);
  blur->speedFactor = 0.5f;  // on the move
  render(*blur, 1280, 720);
  const Material* m = blur->material();
  ASSERT_TRUE(m);
  EXPECT_EQ(m->shader(), "motion_blur_edge");
  EXPECT_EQ(m->getTexture("_MainTex"), blur->accumTexture.get());
  EXPECT_FLOAT_EQ(m->getFloat("_TransitionCurve"), 2.5f);
  EXPECT_EQ(gfx.globals["_WindowsCorrection"], (Vec4{1280, 720, 0, 0}));
  // A new history starts as a copy of the source, and that frame's blend of the source with
  // itself is the source: it goes on as a copy, with no shader pass over the screen.
  ASSERT_EQ(gfx.blits.size(), 2u);
  RenderImage* accum = blur->accumTexture.get();
  EXPECT_TRUE(gfx.blits[0].src == src.get() && gfx.blits[0].dst == accum && !gfx.blits[0].material);
  EXPECT_TRUE(gfx.blits[1].src == accum && gfx.blits[1].dst == dst.get() && !gfx.blits[1].material);

  // From then on the source and the history go through the material into the destination,
  // which the history keeps as a copy for the next frame.
  render(*blur, 1280, 720);
  ASSERT_EQ(gfx.blits.size(), 2u);
  EXPECT_TRUE(gfx.blits[0].src == src.get() && gfx.blits[0].dst == dst.get() && gfx.blits[0].material == m);
  EXPECT_EQ(gfx.blits[0].mainTex, accum);
  EXPECT_TRUE(gfx.blits[1].src == dst.get() && gfx.blits[1].dst == accum && !gfx.blits[1].material);

  // A destination of another size (a scaled screen) gets the history itself, scaled by the copy.
  auto wide = gfx.createRenderImage(2560, 1440, false);
  blur->afterRender(*src, *wide);
  ASSERT_EQ(gfx.blits.size(), 4u);
  EXPECT_TRUE(gfx.blits[2].src == src.get() && gfx.blits[2].dst == accum && gfx.blits[2].material == m);
  EXPECT_TRUE(gfx.blits[3].src == accum && gfx.blits[3].dst == wide.get() && !gfx.blits[3].material);
}

TEST_F(MotionBlur, AtRestTheHistoryIsACopyOfTheNewFrame) {
  MotionBlurEdge* blur = load();
  ASSERT_TRUE(blur);
  render(*blur, 1280, 720);
  render(*blur, 1280, 720);
  EXPECT_FLOAT_EQ(blur->material()->getFloat("_AccumOrig"), 1);
  ASSERT_EQ(gfx.blits.size(), 2u);
  EXPECT_TRUE(gfx.blits[0].src == src.get() && gfx.blits[0].dst == blur->accumTexture.get() && !gfx.blits[0].material)
      << "a blend that keeps all of the new frame is a copy";
  blur->debugView = true;
  render(*blur, 1280, 720);
  EXPECT_TRUE(gfx.blits[0].material) << "the debug view draws its ramp even at rest";
}

TEST_F(MotionBlur, DebugViewPicksTheShaderVariant) {
  MotionBlurEdge* blur = load();
  ASSERT_TRUE(blur);
  blur->speedFactor = 1;
  render(*blur, 320, 200);  // seeds the history: that frame is a copy
  for (bool debug : {false, true, false}) {
    blur->debugView = debug;
    render(*blur, 320, 200);
    std::set<std::string> want = {debug ? "MOTIONBLUREDGE_DEBUG" : "MOTIONBLUREDGE_NORMAL"};
    EXPECT_EQ(blur->material()->keywords, want);
    auto drawn = std::find_if(gfx.blits.begin(), gfx.blits.end(), [](const auto& b) { return b.material; });
    ASSERT_NE(drawn, gfx.blits.end());
    EXPECT_EQ(drawn->keywords, want);
  }
}

TEST_F(MotionBlur, ScreenSizeChangeRebuildsTheHistoryFromTheNextSource) {
  MotionBlurEdge* blur = load();
  ASSERT_TRUE(blur);
  render(*blur, 1280, 720);
  RenderImage* first = blur->accumTexture.get();
  ASSERT_TRUE(first);
  int live = gfx.liveImages();
  render(*blur, 1280, 720);
  EXPECT_EQ(blur->accumTexture.get(), first) << "kept between frames of one size";
  EXPECT_EQ(gfx.blits.size(), 2u) << "no copy into a kept history";

  render(*blur, 640, 360);  // also makes new source and destination images
  ASSERT_TRUE(blur->accumTexture);
  EXPECT_EQ(blur->accumTexture->width(), 640);
  EXPECT_EQ(blur->accumTexture->height(), 360);
  EXPECT_EQ(gfx.liveImages(), live) << "the old history is gone";
  ASSERT_EQ(gfx.blits.size(), 2u);
  EXPECT_TRUE(gfx.blits[0].src == src.get() && !gfx.blits[0].material) << "the new history starts as the source";
  EXPECT_TRUE(gfx.blits[1].src == blur->accumTexture.get() && gfx.blits[1].dst == dst.get() && !gfx.blits[1].material)
      << "and is that frame's picture, not copied again";
  EXPECT_EQ(gfx.globals["_WindowsCorrection"], (Vec4{640, 360, 0, 0}));
}

TEST_F(MotionBlur, RunsAfterTheCameraRendersInTheFrameLoop) {
  MotionBlurEdge* blur = load();
  ASSERT_TRUE(blur);
  g.runtime->setScreenSize(800, 480);
  g.frame();
  ASSERT_TRUE(blur->accumTexture);
  EXPECT_EQ(blur->accumTexture->width(), 800);
  EXPECT_EQ(blur->accumTexture->height(), 480);
}

}  // namespace
}  // namespace zb::test
