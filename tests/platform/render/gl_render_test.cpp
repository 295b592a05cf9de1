// The GL renderer through the headless front end: what reaches the finished frame.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/render/gl_math.h"
#include "platform/render/gl_texture_cache.h"
#include "tests/platform/render/gl_fixture.h"

namespace zb::test {
namespace {

using GlRender = GlFixture;

RenderItem box(Vec3 at, Color color, bool unlit, Quat rot = {}, Vec3 scale = {1, 1, 1}) {
  RenderItem it;
  it.mesh = "box";
  it.world = Mat4::trs(at, rot, scale);
  it.material.color = color;
  it.material.unlit = unlit;
  return it;
}

// A grey ground plane `size` metres across that receives shadows and throws none.
RenderItem shadedGround(float size) {
  RenderItem ground;
  ground.mesh = "plane";
  ground.world = Mat4::trs({0, 0, 0}, {}, {size, 1, size});
  ground.material.color = {0.6f, 0.6f, 0.6f, 1};
  ground.castShadows = false;
  return ground;
}

TEST_F(GlRender, CameraClearColourFillsTheFrame) {
  g->renderScene(sceneWithCamera({0.2f, 0.4f, 0.6f, 1}), nullptr);
  finish();
  for (auto [x, y] : {std::pair{0, 0}, {kW - 1, 0}, {kW / 2, kH / 2}, {0, kH - 1}, {kW - 1, kH - 1}})
    EXPECT_TRUE(near(at(x, y), 51, 102, 153, 1)) << x << "," << y;
  EXPECT_EQ(at(5, 5).a, 255);
}

TEST_F(GlRender, UnlitBoxInFrontOfTheCameraShowsItsColourAndSkyAround) {
  RenderScene s = sceneWithCamera({0, 0, 1, 1});
  s.items.push_back(box({0, 0, 3}, {1, 0, 0, 1}, true));
  g->renderScene(s, nullptr);
  finish();
  EXPECT_TRUE(near(at(kW / 2, kH / 2), 255, 0, 0));
  EXPECT_TRUE(near(at(2, 2), 0, 0, 255));
  EXPECT_TRUE(near(at(kW - 3, kH - 3), 0, 0, 255));
}

// A wall across the view at z = 3 from x0 to x1, facing the camera from both sides.
void wall(DynamicMesh& m, float x0, float x1) {
  m.vertices.assign(4, DynamicMesh::Vertex{});
  const Vec3 corners[4] = {{x0, -2, 3}, {x1, -2, 3}, {x1, 2, 3}, {x0, 2, 3}};
  for (size_t i = 0; i < 4; ++i) m.vertices[i].position = corners[i];
  m.indices = {0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2};
  m.indexCount = m.indices.size();
  m.boundsMin = {x0, -2, 3};
  m.boundsMax = {x1, 2, 3};
}

TEST_F(GlRender, ARewrittenMeshShowsItsNewShapeOnceItsVersionMovesOn) {
  DynamicMesh m;
  wall(m, -5, 0);  // the left half of the view
  m.version = 1;
  RenderItem it;
  it.dynamic = &m;
  it.material.color = {1, 0, 0, 1};
  it.material.unlit = true;
  auto draw = [&] {
    RenderScene s = sceneWithCamera();
    s.items.push_back(it);
    g->beginFrame(kW, kH);
    g->renderScene(s, nullptr);
    finish();
  };
  draw();
  EXPECT_TRUE(near(at(kW / 4, kH / 2), 255, 0, 0));
  EXPECT_TRUE(near(at(3 * kW / 4, kH / 2), 0, 0, 0));
  wall(m, 0, 5);
  draw();
  EXPECT_TRUE(near(at(kW / 4, kH / 2), 255, 0, 0)) << "the same version keeps what was uploaded";
  m.version = 2;
  draw();
  EXPECT_TRUE(near(at(kW / 4, kH / 2), 0, 0, 0));
  EXPECT_TRUE(near(at(3 * kW / 4, kH / 2), 255, 0, 0));
  // Grown past its first size, it is uploaded whole; with nothing to draw, nothing shows.
  DynamicMesh big;
  wall(big, -5, 5);
  big.vertices.resize(64);
  m.vertices = big.vertices;
  m.indices = big.indices;
  m.indices.resize(96, 0);
  m.version = 3;
  draw();
  EXPECT_TRUE(near(at(kW / 4, kH / 2), 255, 0, 0));
  EXPECT_TRUE(near(at(3 * kW / 4, kH / 2), 255, 0, 0));
  m.indexCount = 0;
  m.version = 4;
  draw();
  EXPECT_EQ(countBright(30), 0);
}

TEST_F(GlRender, WorldPlusXIsOnTheRightOfACameraLookingDownPlusZ) {
  RenderScene s = sceneWithCamera();
  s.items.push_back(box({1.2f, 0, 4}, {0, 1, 0, 1}, true, {}, {0.5f, 0.5f, 0.5f}));
  g->renderScene(s, nullptr);
  finish();
  EXPECT_GT(countBright(100, kW / 2, 0, kW, kH), 100);
  EXPECT_EQ(countBright(100, 0, 0, kW / 2, kH), 0);
}

TEST_F(GlRender, LitBoxIsDarkerOnTheSideAwayFromTheLight) {
  RenderScene s = sceneWithCamera();
  s.camera.world = Mat4::trs({0, 0, -3}, {}, {1, 1, 1});
  // Turned 45 degrees so the camera sees a face towards +x and one towards -x.
  s.items.push_back(box({0, 0, 0}, {1, 1, 1, 1}, false, Quat::fromEulerDeg({0, 45, 0})));
  s.hasLight = true;
  s.light.direction = {-1, 0, 0};  // the sun shines from +x
  s.light.shadows = false;
  g->renderScene(s, nullptr);
  finish();
  Rgba lit = at(kW / 2 + 15, kH / 2), dark = at(kW / 2 - 15, kH / 2);
  EXPECT_GT(lit.brightness(), dark.brightness() + 150) << "lit " << lit.brightness() << " dark " << dark.brightness();
  EXPECT_GT(dark.brightness(), 0) << "ambient light keeps the far side visible";
}

TEST_F(GlRender, BoxCastsAShadowOnTheGroundOnlyWithShadowsOn) {
  RenderScene s = sceneWithCamera();
  // Looking down at the world origin from above and behind.
  s.camera.world = Mat4::trs({0, 6, -6}, Quat::fromEulerDeg({45, 0, 0}), {1, 1, 1});
  RenderItem ground;
  ground.mesh = "plane";
  ground.material.color = {0.5f, 0.5f, 0.5f, 1};
  s.items.push_back(ground);
  s.items.push_back(box({0, 1.5f, 0}, {1, 1, 1, 1}, false));
  s.hasLight = true;
  s.light.direction = {0, -1, 0};
  Rgba lit[2], shaded[2];
  for (int pass = 0; pass < 2; ++pass) {
    s.light.shadows = pass == 0;
    g->beginFrame(kW, kH);
    g->renderScene(s, nullptr);
    finish();
    shaded[pass] = at(kW / 2, kH / 2);  // the ground under the box
    lit[pass] = at(40, kH / 2);         // open ground to the left
  }
  EXPECT_LT(shaded[0].brightness() * 2, lit[0].brightness()) << shaded[0].brightness() << " vs " << lit[0].brightness();
  EXPECT_NEAR(shaded[1].brightness(), lit[1].brightness(), 12) << "without shadows the ground is evenly lit";
}

// A scene about to start is drawn once ahead, off screen, between frames: nothing of it reaches
// the screen, and the frames after it, the rehearsed scene's own included, are the pictures
// they would have been without it.
TEST_F(GlRender, ARehearsedSceneLeavesTheScreenAndTheFramesAfterItAsTheyWere) {
  RenderScene level = sceneWithCamera({0.3f, 0.5f, 0.8f, 1});
  level.camera.world = Mat4::trs({0, 6, -6}, Quat::fromEulerDeg({45, 0, 0}), {1, 1, 1});
  RenderItem ground;
  ground.mesh = "plane";
  ground.material.color = {0.5f, 0.5f, 0.5f, 1};
  ground.material.texture = solidPicture(8, 8, 200, 180, 120);
  level.items.push_back(ground);
  level.items.push_back(box({0, 1.5f, 0}, {0.9f, 0.2f, 0.2f, 1}, false));
  level.items.push_back(box({2, 0.5f, 1}, {0.2f, 0.9f, 0.2f, 1}, true));
  level.hasLight = true;
  level.light.shadows = true;
  level.light.direction = normalize(Vec3{0.3f, -1, 0.2f});
  RenderScene menu = sceneWithCamera({0.9f, 0.1f, 0.1f, 1});
  menu.items.push_back(box({0, 0, 3}, {0.1f, 0.1f, 0.9f, 1}, true));

  auto draw = [&](const RenderScene& s) {
    g->beginFrame(kW, kH);
    g->renderScene(s, nullptr);
    finish();
    return pixels;
  };
  const std::vector<uint8_t> levelFirst = draw(level);
  const std::vector<uint8_t> menuPicture = draw(menu);
  g->rehearse(level, kW, kH);
  ASSERT_TRUE(g->readPixels(pixels, width, height));
  EXPECT_EQ(pixels, menuPicture) << "the rehearsal reached the frame on the screen";
  EXPECT_EQ(draw(menu), menuPicture) << "the rehearsal changed how the next frame draws";
  g->rehearse(level, kW, kH);
  EXPECT_EQ(draw(level), levelFirst) << "the rehearsed scene's frame differs from its unrehearsed one";
}

TEST_F(GlRender, ABoxOutOfViewStillThrowsItsShadowIntoIt) {
  RenderScene s = sceneWithCamera();
  // Looking straight down at the ground; the sun is low from the left, so a tower far off the
  // left edge of the view, and left out of the view's drawing, throws its shadow across the middle.
  s.camera.world = Mat4::trs({0, 10, 0}, Quat::fromEulerDeg({90, 0, 0}), {1, 1, 1});
  RenderItem ground;
  ground.mesh = "plane";
  ground.world = Mat4::trs({0, 0, 0}, {}, {80, 1, 80});
  ground.material.color = {0.6f, 0.6f, 0.6f, 1};
  s.items.push_back(ground);
  s.items.push_back(box({-30, 10, 0}, {1, 1, 1, 1}, false, {}, {1, 20, 6}));
  s.hasLight = true;
  s.light.direction = normalize(Vec3{1, -0.6f, 0});
  s.light.ambient = {0.1f, 0.1f, 0.1f, 1};
  g->beginFrame(kW, kH);
  g->renderScene(s, nullptr);
  finish();
  EXPECT_LT(at(kW / 2, kH / 2).brightness() * 2, at(kW / 2, 5).brightness()) << "the shadow crosses the middle";
}

// The sun's map is cleared and drawn only over the texels its casters cover. A long box turned
// across the sun's view throws the same shadow, pixel for pixel, whether it is the only caster
// (the drawn part of the map is its own footprint) or another one far off to the side, out of
// view, widens that part: no edge of the shadow is cut off and nothing moves.
TEST_F(GlRender, AShadowIsTheSameWhateverElseCastsIntoTheSunsMap) {
  RenderScene s = sceneWithCamera();
  s.camera.world = Mat4::trs({0, 8, -10}, Quat::fromEulerDeg({35, 0, 0}), {1, 1, 1});
  s.items.push_back(shadedGround(80));
  s.items.push_back(box({1, 1.5f, 6}, {0.9f, 0.9f, 0.9f, 1}, false, Quat::fromEulerDeg({0, 35, 0}), {0.6f, 3, 7}));
  s.hasLight = true;
  s.light.direction = normalize(Vec3{0.4f, -1, 0.5f});
  s.light.ambient = {0.2f, 0.2f, 0.2f, 1};
  auto draw = [&](const RenderScene& scene) {
    g->beginFrame(kW, kH);
    g->renderScene(scene, nullptr);
    finish();
    return pixels;
  };
  RenderScene unshadowed = s;
  unshadowed.light.shadows = false;
  const std::vector<uint8_t> alone = draw(s);
  ASSERT_NE(alone, draw(unshadowed)) << "the box throws no shadow at all";
  RenderScene widened = s;
  // Right of the camera and a little ahead: outside the view, and so is its shadow.
  widened.items.push_back(box({25, 1, -5}, {1, 1, 1, 1}, false, {}, {2, 2, 2}));
  EXPECT_EQ(draw(widened), alone);
}

// Seen straight down from high up, as the top-down camera rises to show the goal and the
// trailer, every part of the view gets its shadows. The casters are a lattice of tiles above the
// camera, out of its view, so that no caster hides the ground it shades: each corner of the view
// must show their shadows.
TEST_F(GlRender, ShadowsReachEveryCornerOfAViewStraightDownFromHighUp) {
  struct Case {
    float height;
    Vec3 sun;
  };
  // From 30 m to the rig's highest, 160 m: past the shadow distance the ground is all the view.
  for (const Case& c : {Case{55, {0.45f, -0.75f, 0.5f}}, Case{55, {-0.6f, -0.65f, -0.45f}}, Case{55, {0, -1, 0}},
                        Case{30, {0.3f, -0.9f, -0.3f}}, Case{95, {0.45f, -0.75f, 0.5f}}, Case{160, {-0.3f, -0.9f, 0.3f}}}) {
    RenderScene s = sceneWithCamera();
    s.camera.world = Mat4::trs({0, c.height, 0}, Quat::fromEulerDeg({90, 0, 0}), {1, 1, 1});
    s.camera.fovDeg = 55;
    s.items.push_back(shadedGround(1000));
    const Vec3 sun = normalize(c.sun);
    const float above = c.height + 5;
    // Their shadows land shifted along the sun's way; the lattice reaches past the view by that.
    const float shiftX = above * sun.x / -sun.y, shiftZ = above * sun.z / -sun.y;
    const float across = c.height * 1.2f;  // past the view's ground on every side
    for (float x = -across; x <= across; x += 5)
      for (float z = -across; z <= across; z += 5)
        s.items.push_back(box({x - shiftX, above, z - shiftZ}, {1, 1, 1, 1}, false, {}, {2.5f, 0.2f, 2.5f}));
    s.hasLight = true;
    s.light.direction = sun;
    s.light.ambient = s.light.groundAmbient = {0.1f, 0.1f, 0.1f, 1};
    g->beginFrame(kW, kH);
    g->renderScene(s, nullptr);
    finish();
    // A quarter of the ground lies in the tiles' shadows, where only the dim ambient shows.
    const int qx = kW / 5, qy = kH / 5;
    for (auto [x0, y0] : {std::pair{0, 0}, {kW - qx, 0}, {0, kH - qy}, {kW - qx, kH - qy}, {2 * qx, 2 * qy}}) {
      const int dark = qx * qy - countBright(120, x0, y0, x0 + qx, y0 + qy);
      EXPECT_GT(dark, qx * qy / 8) << "at " << x0 << ", " << y0 << " from " << c.height << " m, sun " << c.sun.x << ", "
                                   << c.sun.y << ", " << c.sun.z;
      EXPECT_LT(dark, qx * qy / 2) << "at " << x0 << ", " << y0 << ": open ground is lit";
    }
  }
}

TEST(Frustum, SeesWhatReachesIntoTheViewOnly) {
  // A camera at the origin looking down +z, 90 degrees wide and high, from 1 to 100.
  const Mat4 viewProj = perspective(90, 1, 1, 100) * viewFromCameraWorld(Mat4{});
  const Frustum f(viewProj);
  struct Case {
    Vec3 center;
    float radius;
    bool seen;
  } cases[] = {
      {{0, 0, 10}, 0.5f, true},     // ahead
      {{0, 0, -5}, 1, false},       // behind
      {{0, 0, -5}, 6, true},        // behind, but reaching past the near plane
      {{20, 0, 10}, 1, false},      // right of the view
      {{12, 0, 10}, 2.5f, true},    // straddling its right side
      {{0, -30, 10}, 5, false},     // below
      {{0, 0, 150}, 10, false},     // past the far plane
      {{0, 0, 105}, 10, true},      // reaching back inside it
  };
  for (const Case& c : cases)
    EXPECT_EQ(f.sees(c.center, c.radius), c.seen) << c.center.x << " " << c.center.y << " " << c.center.z;
}

TEST_F(GlRender, TransparentItemBlendsOverWhatIsBehind) {
  RenderScene s = sceneWithCamera();
  s.items.push_back(box({0, 0, 5}, {0, 0, 1, 1}, true));
  RenderItem glass = box({0, 0, 3}, {1, 0, 0, 0.5f}, true);
  glass.material.transparent = true;
  s.items.insert(s.items.begin(), glass);  // listed first: sorting must still draw it last
  g->renderScene(s, nullptr);
  finish();
  EXPECT_TRUE(near(at(kW / 2, kH / 2), 128, 0, 127, 3));
}

TEST_F(GlRender, TexturedMaterialMultipliesColourAndPicture) {
  RenderScene s = sceneWithCamera();
  RenderItem it = box({0, 0, 3}, {1, 0.5f, 1, 1}, true);
  it.material.texture = solidPicture(4, 4, 0, 255, 255);
  s.items.push_back(it);
  g->renderScene(s, nullptr);
  finish();
  EXPECT_TRUE(near(at(kW / 2, kH / 2), 0, 128, 255, 2));
}

// Meshes in their colour alone draw without reading a picture; they look exactly as they would
// with a white one: lit, shaded, in the sun's shadow (the map stays bound while the renderer
// works out what it draws) and with their highlight, also in the frame their pictures go up.
TEST_F(GlRender, ALitMeshWithoutAPictureLooksAsWithAWhitePicture) {
  RenderScene s = sceneWithCamera({0.2f, 0.3f, 0.5f, 1});
  s.camera.world = Mat4::trs({0, 6, -6}, Quat::fromEulerDeg({45, 0, 0}), {1, 1, 1});
  RenderItem ground;
  ground.mesh = "plane";
  ground.world = Mat4::trs({0, 0, 0}, {}, {4, 1, 4});
  ground.material.color = {0.5f, 0.6f, 0.4f, 1};
  s.items.push_back(ground);
  s.items.push_back(box({0.5f, 1.2f, 0}, {0.9f, 0.3f, 0.2f, 1}, false, Quat::fromEulerDeg({0, 30, 0})));
  s.items.push_back(box({-1.5f, 0.5f, 1}, {0.2f, 0.4f, 0.9f, 1}, false, {}, {1, 1, 2}));
  s.hasLight = true;
  s.light.direction = normalize(Vec3{0.3f, -1, 0.4f});
  auto draw = [&](const RenderScene& scene) {
    g->beginFrame(kW, kH);
    g->renderScene(scene, nullptr);
    finish();
    return pixels;
  };
  for (bool shadows : {true, false}) {
    SCOPED_TRACE(shadows ? "with shadows" : "without shadows");
    s.light.shadows = shadows;
    RenderScene pictured = s;
    for (RenderItem& it : pictured.items) it.material.texture = solidPicture(4, 4, 255, 255, 255);
    const std::vector<uint8_t> first = draw(pictured), white = draw(pictured);
    EXPECT_EQ(first, white) << "the frame the pictures went up in";
    EXPECT_EQ(draw(s), white);
  }
}

TEST_F(GlRender, ModelFileFromTheModelsFolderDrawsAndABrokenNameDrawsNothing) {
  RenderScene s = sceneWithCamera();
  RenderItem it = box({0, 0, 3}, {1, 1, 0, 1}, true);
  it.mesh = "wedge";
  s.items.push_back(it);
  RenderItem missing = it;
  missing.mesh = "no_such_model";
  s.items.push_back(missing);
  g->renderScene(s, nullptr);
  finish();
  EXPECT_TRUE(near(at(kW / 2, kH / 2 + 10), 255, 255, 0));
  EXPECT_TRUE(log.contains("models/no_such_model.model:0:")) << "the failed load names the file";
}

TEST_F(GlRender, OverlayImageCoversExactlyItsRectFromTheBottomLeft) {
  OverlayDraw d;
  d.kind = OverlayDraw::Image;
  d.rect = {10, 20, 30, 15};
  d.picture = solidPicture(4, 4, 0, 255, 0);
  OverlayDraw none = d;
  none.picture = nullptr;
  none.rect = {60, 60, 40, 40};
  g->drawOverlay({d, none});
  finish();
  // Rows 20..34 from the bottom are rows kH-35..kH-21 from the top.
  int covered = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      bool inside = x >= 10 && x < 40 && y >= kH - 35 && y < kH - 20;
      Rgba p = at(x, y);
      if (inside) covered += near(p, 0, 255, 0, 0) ? 1 : 0;
      else ASSERT_TRUE(near(p, 0, 0, 0, 0)) << x << "," << y;
    }
  EXPECT_EQ(covered, 30 * 15);
}

TEST_F(GlRender, StretchedOverlayPictureDoesNotWrapItsEdgesAround) {
  // Top half clear, bottom half green: a wrapping sampler would tint the top edge green.
  auto pic = solidPicture(4, 4, 0, 255, 0);
  for (int i = 0; i < 8; ++i) pic->rgba[i * 4 + 3] = 0;
  OverlayDraw d;
  d.rect = {20, 20, 80, 80};
  d.picture = pic;
  g->drawOverlay({d});
  finish();
  EXPECT_TRUE(near(at(60, kH - 100), 0, 0, 0, 0)) << "the rect's top row";
  EXPECT_TRUE(near(at(60, kH - 21), 0, 255, 0, 0)) << "the rect's bottom row";
}

TEST_F(GlRender, APictureWithClearAndOpaquePartsShowsEachAsItIsAtFullAndHalfOpacity) {
  // 64 x 64: the left half clear, the right half opaque, red above and blue below; drawn at its
  // own size over green, then over green at half opacity, as the overlay and as the GUI draw it.
  auto pic = solidPicture(64, 64, 255, 0, 0);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      uint8_t* p = &pic->rgba[(static_cast<size_t>(y) * 64 + x) * 4];
      if (x < 32) p[3] = 0;
      if (y >= 32) p[0] = 0, p[2] = 255;
    }
  for (bool gui : {false, true})
    for (float alpha : {1.f, 0.5f}) {
      SCOPED_TRACE(std::string(gui ? "GUI" : "overlay") + " at alpha " + std::to_string(alpha));
      g->beginFrame(kW, kH);
      OverlayDraw back;
      back.rect = {0, 0, kW, kH};
      back.picture = solidPicture(2, 2, 0, 255, 0);
      g->drawOverlay({back});
      if (gui) {
        GuiDraw d;
        d.kind = GuiDraw::Texture;
        d.rect = {20, 10, 64, 64};  // from the top-left
        d.picture = pic;
        d.contentColor = {1, 1, 1, alpha};
        g->drawGui({d});
      } else {
        OverlayDraw d;
        d.rect = {20, kH - 74, 64, 64};
        d.picture = pic;
        d.color = {1, 1, 1, alpha};
        g->drawOverlay({d});
      }
      finish();
      const int a = static_cast<int>(255 * alpha + 0.5f), keep = 255 - a;
      for (int x : {20, 35, 51}) EXPECT_TRUE(near(at(x, 20), 0, 255, 0, 2)) << "clear part at " << x;
      for (int x : {52, 60, 72, 83}) {
        EXPECT_TRUE(near(at(x, 12), a, keep, 0, 2)) << "red part at " << x;
        EXPECT_TRUE(near(at(x, 72), 0, keep, a, 2)) << "blue part at " << x;
      }
      EXPECT_TRUE(near(at(86, 40), 0, 255, 0, 0)) << "nothing past the picture";
    }
}

TEST_F(GlRender, PictureChangesReachTheScreenWhenItsVersionChanges) {
  PictureRef pic = solidPicture(2, 2, 255, 0, 0);
  OverlayDraw d;
  d.rect = {0, 0, kW, kH};
  d.picture = pic;
  g->drawOverlay({d});
  finish();
  ASSERT_TRUE(near(at(5, 5), 255, 0, 0, 0));
  for (size_t i = 0; i < pic->rgba.size(); i += 4) pic->rgba[i] = 0, pic->rgba[i + 2] = 255;
  pic->version++;
  g->beginFrame(kW, kH);
  g->drawOverlay({d});
  finish();
  EXPECT_TRUE(near(at(5, 5), 0, 0, 255, 0));
}

TEST_F(GlRender, GuiTextureRotatedAboutItsCentreStandsUpright) {
  // Left half red, right half blue; turned 90 degrees clockwise the red end points up.
  auto pic = solidPicture(8, 1, 0, 0, 255);
  for (int i = 0; i < 4; ++i) pic->rgba[i * 4] = 255, pic->rgba[i * 4 + 2] = 0;
  GuiDraw d;
  d.kind = GuiDraw::Texture;
  d.rect = {40, 30, 60, 20};  // centre (70, 40)
  d.picture = pic;
  d.transform = Affine2::rotationAbout(90, {70, 40});
  g->drawGui({d});
  finish();
  EXPECT_TRUE(near(at(70, 15), 255, 0, 0));   // was the left end
  EXPECT_TRUE(near(at(70, 65), 0, 0, 255));   // was the right end
  EXPECT_TRUE(near(at(45, 40), 0, 0, 0));     // the unrotated rect's left end is empty
  EXPECT_GT(at(62, 40).brightness(), 100) << "the turned rect is 20 px wide";
  EXPECT_TRUE(near(at(57, 40), 0, 0, 0));
}

TEST_F(GlRender, GuiBoxAndButtonDrawPanelsTintedByTheirBackground) {
  GuiDraw boxDraw;
  boxDraw.kind = GuiDraw::Box;
  boxDraw.rect = {10, 10, 60, 40};
  GuiDraw button = boxDraw;
  button.kind = GuiDraw::Button;
  button.rect = {90, 10, 60, 40};
  button.backgroundColor = {1, 0, 0, 1};
  GuiDraw bare = button;
  bare.rect = {90, 70, 60, 40};
  bare.drawBackground = false;
  g->drawGui({boxDraw, button, bare});
  finish();
  Rgba boxPx = at(40, 30), buttonPx = at(120, 30);
  EXPECT_GT(boxPx.brightness(), 0);
  EXPECT_LT(boxPx.brightness(), 90) << "a box is a translucent dark panel";
  EXPECT_GT(buttonPx.r, 60);
  EXPECT_EQ(buttonPx.g, 0) << "the red background tints the button";
  EXPECT_TRUE(near(at(120, 90), 0, 0, 0, 0)) << "no background, no text: nothing drawn";
  EXPECT_TRUE(near(at(12, 10), 0, 0, 0, 12)) << "panel corners are rounded";
}

TEST_F(GlRender, CyrillicAndTurkishTextsDraw) {
  for (const char* text : {"Задача", "Görev", "İşığı"}) {
    g->beginFrame(kW, kH);
    OverlayDraw d;
    d.kind = OverlayDraw::Text;
    d.text = text;
    d.fontSize = 24;
    d.position = {kW / 2.f, kH / 2.f};
    d.alignment = 1;
    g->drawOverlay({d});
    finish();
    EXPECT_GT(countBright(300), 40) << text;
    EXPECT_GT(g->textWidth(text, 24), 40) << text;
  }
  EXPECT_GT(g->textWidth("Задача", 24), g->textWidth("За", 24));
  EXPECT_GT(g->textWidth("Задача", 0), 0) << "size 0 is the 14 px default";
  EXPECT_LT(g->textWidth("Задача", 0), g->textWidth("Задача", 24));
}

TEST_F(GlRender, OverlayTextAlignsLeftCentreOrRightOnItsPosition) {
  struct Case {
    int alignment;
    int expectLeft, expectRight;  // where the ink must start / end, with slack below
  };
  const float x = 80;
  const float w = g->textWidth("HHHH", 20);
  ASSERT_GT(w, 30);
  for (Case c : {Case{0, 80, int(80 + w)}, Case{1, int(80 - w / 2), int(80 + w / 2)}, Case{2, int(80 - w), 80}}) {
    g->beginFrame(kW, kH);
    OverlayDraw d;
    d.kind = OverlayDraw::Text;
    d.text = "HHHH";
    d.fontSize = 20;
    d.position = {x, 40};
    d.alignment = c.alignment;
    g->drawOverlay({d});
    finish();
    int minX = kW, maxX = -1, minY = kH, maxY = -1;
    for (int yy = 0; yy < kH; ++yy)
      for (int xx = 0; xx < kW; ++xx)
        if (at(xx, yy).brightness() > 300) {
          minX = std::min(minX, xx), maxX = std::max(maxX, xx);
          minY = std::min(minY, yy), maxY = std::max(maxY, yy);
        }
    ASSERT_LE(minX, maxX) << "alignment " << c.alignment << " drew nothing";
    EXPECT_NEAR(minX, c.expectLeft, 4) << "alignment " << c.alignment;
    EXPECT_NEAR(maxX, c.expectRight, 4) << "alignment " << c.alignment;
    // Centred vertically on y = 40 from the bottom, i.e. row 80 from the top.
    EXPECT_NEAR((minY + maxY) / 2.0, kH - 40, 4) << "alignment " << c.alignment;
  }
}

TEST_F(GlRender, OverlayTextBreaksAtNewlines) {
  int rows[2];
  const char* texts[2] = {"HH", "HH\nHH"};
  for (int i = 0; i < 2; ++i) {
    g->beginFrame(kW, kH);
    OverlayDraw d;
    d.kind = OverlayDraw::Text;
    d.text = texts[i];
    d.fontSize = 16;
    d.position = {20, 60};
    g->drawOverlay({d});
    finish();
    int top = kH, bottom = -1;
    for (int y = 0; y < kH; ++y)
      if (countBright(300, 0, y, kW, y + 1) > 0) top = std::min(top, y), bottom = std::max(bottom, y);
    ASSERT_GE(bottom, top) << texts[i];
    rows[i] = bottom - top + 1;
  }
  EXPECT_GT(rows[1], rows[0] * 2) << "two lines, one above the other";
}

TEST_F(GlRender, LabelWrapsToItsRectAndTextFieldShowsACaretWhenFocused) {
  GuiDraw label;
  label.kind = GuiDraw::Label;
  label.rect = {10, 10, 60, 100};
  label.text = "one two three four five";
  label.fontSize = 14;
  g->drawGui({label});
  finish();
  EXPECT_EQ(countBright(300, 72, 0, kW, kH), 0) << "nothing beyond the label's width";
  EXPECT_GT(countBright(300, 0, 30, kW, kH), 0) << "the words wrap onto further lines";

  GuiDraw field;
  field.kind = GuiDraw::TextField;
  field.rect = {10, 10, 140, 30};
  field.text = "";
  int ink[2];
  for (int focused = 0; focused < 2; ++focused) {
    field.focused = focused == 1;
    g->beginFrame(kW, kH);
    g->drawGui({field});
    finish();
    ink[focused] = countBright(600, 10, 10, 150, 40);
  }
  EXPECT_EQ(ink[0], 0);
  EXPECT_GT(ink[1], 5) << "the caret";
}

TEST_F(GlRender, TextItemInTheSceneDrawsOnItsPlane) {
  RenderScene s = sceneWithCamera();
  RenderItem t;
  t.text = "Görev";
  t.textSize = 0.5f;
  t.world = Mat4::trs({0, 0, 3}, {}, {1, 1, 1});
  t.material.color = {1, 1, 1, 1};
  s.items.push_back(t);
  g->renderScene(s, nullptr);
  finish();
  int ink = countBright(300);
  EXPECT_GT(ink, 50);
  EXPECT_LT(ink, kW * kH / 4) << "a text, not a filled quad";
}

TEST_F(GlRender, ScreenshotSurvivesPresent) {
  g->renderScene(sceneWithCamera({1, 0, 0, 1}), nullptr);
  g->endFrame();
  frontend->present();
  ASSERT_TRUE(g->readPixels(pixels, width, height));
  EXPECT_TRUE(near(at(3, 3), 255, 0, 0, 0));
}

}  // namespace
}  // namespace zb::test

namespace zb::test {
namespace {

// A scene's pictures let go (a scene change) take their textures with them on the next frame,
// before the new scene's go up, not a second later.
TEST_F(GlRender, APictureLetGoLosesItsTextureWithTheNextFrame) {
  PictureRef before = solidPicture(8, 8, 255, 0, 0), after = solidPicture(8, 8, 0, 255, 0);
  OverlayDraw d;
  d.rect = {0, 0, 8, 8};
  d.picture = before;
  OverlayDraw e = d;
  e.picture = after;
  g->drawOverlay({d, e});
  finish();
  before.reset();
  d.picture.reset();
  g->beginFrame(kW, kH);
  after.reset();
  e.picture.reset();
  EXPECT_EQ(g->releaseUnused(), 1u) << "only the one let go since the frame began is still held";
}

// A large picture goes up over several frames instead of stalling one; it draws once complete.
TEST_F(GlRender, ALargePictureUploadsInSlicesAndDrawsWhenComplete) {
  PictureRef big = solidPicture(1600, 1200, 0, 255, 0);
  ASSERT_GT(static_cast<size_t>(big->width) * static_cast<size_t>(big->height), GlTextureCache::kSliceAbovePixels);
  OverlayDraw d;
  d.rect = {0, kH - 1200.f, 1600, 1200};  // at its own size: all of it goes up
  d.picture = big;
  int frames = 0;
  for (; frames < 20; ++frames) {
    if (frames > 0) g->beginFrame(kW, kH);
    g->drawOverlay({d});
    finish();
    if (at(kW / 2, kH / 2).g > 200) break;
    EXPECT_TRUE(near(at(kW / 2, kH / 2), 0, 0, 0, 0)) << "nothing half-uploaded shows, frame " << frames;
  }
  // 1600 x 1200 at its own size is 7.7 MB: two frames of slices.
  EXPECT_GE(frames, 1);
  EXPECT_LT(frames, 20);
  EXPECT_TRUE(near(at(3, 3), 0, 255, 0, 0));
}

// A picture drawn smaller than itself goes up without the levels the drawing never samples, one
// drawn at its size without the smaller levels; each looks the same as with every level, and
// drawn otherwise later it goes up again, whole, once.
TEST_F(GlRender, APictureDrawnSmallGoesUpWithoutItsFinerLevelsAndLooksTheSame) {
  auto gradient = [] {
    auto p = std::make_shared<Picture>();
    p->name = "gradient";
    p->width = 64;
    p->height = 48;
    p->version = 1;
    for (int y = 0; y < p->height; ++y)
      for (int x = 0; x < p->width; ++x)
        p->rgba.insert(p->rgba.end(), {static_cast<uint8_t>(x * 4), static_cast<uint8_t>(y * 5),
                                       static_cast<uint8_t>((x * y) % 256), 255});
    return p;
  };
  PictureRef small = gradient(), exact = gradient(), whole = gradient();
  // Read again on a worker.
  std::atomic<int> reloads = 0, exactReloads = 0;
  auto readAgain = [fresh = gradient()](std::atomic<int>* count) {
    return [fresh, count](Picture& p) {
      p.rgba = fresh->rgba;
      ++*count;
      return true;
    };
  };
  small->reload = readAgain(&reloads);
  exact->reload = readAgain(&exactReloads);
  OverlayDraw first, second;
  first.picture = whole;
  first.rect = {0, kH - 48.f, 64, 48};
  second.picture = exact;
  second.rect = {0, kH - 48.f, 64, 48};
  // `whole` goes up with every level (drawn larger and smaller), `exact` at its size only.
  OverlayDraw firstSmaller = first;
  firstSmaller.rect = {0, 0, 16, 12};
  g->drawOverlay({first, firstSmaller, second});
  finish();
  EXPECT_TRUE(near(at(60, 4), 240, 20, 240, 3)) << "its own pixels at full size";
  g->beginFrame(kW, kH);
  OverlayDraw a, b, c;
  a.picture = small;
  a.rect = {0, kH - 24.f, 32, 24};
  b.picture = whole;
  b.rect = {64, kH - 24.f, 32, 24};
  c.picture = exact;
  c.rect = {112, kH - 24.f, 32, 24};
  g->drawOverlay({a, b, c});
  finish();
  // `exact` went up without the smaller levels: they are read again off the frame, and the next
  // frame shows them.
  ASSERT_TRUE(exact->decoding.valid());
  exact->decoding.wait();
  g->beginFrame(kW, kH);
  g->drawOverlay({a, b, c});
  finish();
  int differing = 0;
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 32; ++x) {
      const Rgba ref = at(x + 64, y);
      if (!near(at(x, y), ref.r, ref.g, ref.b, 1) || !near(at(x + 112, y), ref.r, ref.g, ref.b, 1)) ++differing;
    }
  EXPECT_EQ(differing, 0) << "the same look at half size";
  EXPECT_GT(at(28, 4).r, at(4, 4).r + 50) << "the gradient is there, not one colour";
  EXPECT_EQ(reloads, 0);
  EXPECT_EQ(exactReloads, 1) << "the smaller levels it went up without";
  // Drawn at its size now: read again once and sent up whole; smaller again needs nothing more.
  for (float size : {1.f, 0.5f, 1.f}) {
    for (int frame = 0; frame < 2; ++frame) {  // the second once what was read again is in
      if (small->decoding.valid()) small->decoding.wait();
      g->beginFrame(kW, kH);
      a.rect = {0, kH - 48 * size, 64 * size, 48 * size};
      g->drawOverlay({a});
      finish();
    }
  }
  EXPECT_EQ(reloads, 1);
  EXPECT_TRUE(near(at(60, 4), 240, 20, 240, 3)) << "its own pixels at full size";
}

TEST(TextureDetail, TheLevelsADrawingSamples) {
  struct Case {
    int w, h;
    float drawnW, drawnH;
    bool turned;
    int finest;
    bool minified;
  };
  const Case cases[] = {
      {600, 171, 300, 85.51f, false, 1, true},  // a home button at half size
      {1120, 720, 1120, 720, false, 0, false},  // the background, drawn as it is
      {1120, 720, 2400, 1080, false, 0, false}, // magnified
      {1120, 720, 1000, 720, false, 0, true},   // a little smaller: the next level blends in
      {1280, 147, 310, 50, false, 2, true},     // the wider ratio decides
      {256, 256, 85, 85, false, 1, true},
      {256, 256, 128, 128, true, 0, true},      // a turned drawing keeps the finer level it may blend in
      {256, 256, 85, 85, true, 1, true},
      {256, 256, 256, 256, true, 0, true},
      {64, 64, 0.5f, 0.5f, false, 6, true},     // never past the last level
      {64, 64, 0, 10, false, 0, true},          // no size: every level
      {64, 64, -5, 10, false, 0, true},
      {0, 64, 5, 10, false, 0, true},
  };
  for (const Case& c : cases) {
    const TextureDetail d = drawnDetail(c.w, c.h, c.drawnW, c.drawnH, c.turned);
    EXPECT_EQ(d.finest, c.finest) << c.w << "x" << c.h << " drawn " << c.drawnW << "x" << c.drawnH << (c.turned ? " turned" : "");
    EXPECT_EQ(d.minified, c.minified) << c.w << "x" << c.h << " drawn " << c.drawnW << "x" << c.drawnH;
  }
}

TEST(TextureDetail, AnUprightDrawingReadsTheNearestLevelAloneAwayFromALevelsEdge) {
  struct Case {
    int w, h;
    float drawnW, drawnH;
    int finest;
    bool minified;  // true: the levels drawnDetail gives, the GPU choosing among them
  } cases[] = {
      {400, 400, 540, 540, 0, false},  // magnified: the picture itself
      {400, 400, 350, 350, 0, false},  // a little smaller: still its own pixels
      {400, 400, 300, 300, 0, false},  // 1.33 texels a pixel rounds to the picture itself
      {400, 400, 200, 200, 1, false},  // half size: the next level
      {400, 400, 160, 160, 1, false},  // 2.5 texels a pixel rounds to it too
      {400, 400, 284, 284, 0, true},   // 1.41: halfway between the two, the GPU decides
      {400, 400, 141, 141, 1, true},   // 2.84: halfway between levels 1 and 2
      {1280, 147, 310, 50, 2, false},  // the wider ratio decides
      {64, 64, 0.5f, 0.5f, 6, false},  // never past the last level
      {64, 64, 0, 10, 0, true},        // no size: every level
  };
  for (const Case& c : cases) {
    const TextureDetail d = uprightDetail(c.w, c.h, c.drawnW, c.drawnH);
    EXPECT_EQ(d.finest, c.finest) << c.w << "x" << c.h << " drawn " << c.drawnW << "x" << c.drawnH;
    EXPECT_EQ(d.minified, c.minified) << c.w << "x" << c.h << " drawn " << c.drawnW << "x" << c.drawnH;
  }
}

// A texture holding one level alone serves only drawings that read that level: a picture drawn
// magnified (its own texels alone) and then at under half its size reads its averaged level, as
// the GPU picks it from a whole chain, not its own texels squeezed.
TEST_F(GlRender, APictureDrawnLargeThenSmallReadsTheLevelItsSmallSizeTakes) {
  // A checker of single texels: every texel of its next level is the same grey.
  auto checker = std::make_shared<Picture>();
  checker->name = "checker";
  checker->width = checker->height = 64;
  checker->version = 1;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      const uint8_t v = (x + y) % 2 ? 255 : 0;
      checker->rgba.insert(checker->rgba.end(), {v, v, v, 255});
    }
  for (float size : {100.f, 64.f, 30.f}) {  // magnified, its own size, 2.13 texels a pixel
    g->beginFrame(kW, kH);
    OverlayDraw d;
    d.picture = checker;
    d.rect = {0, kH - size, size, size};
    g->drawOverlay({d});
    finish();
    // Its smaller levels are made only once a drawing reads one, and never held before.
    EXPECT_EQ(checker->mips.size(), size < 64 ? 6u : 0u) << size;
  }
  int offGrey = 0;
  for (int y = 1; y < 29; ++y)
    for (int x = 1; x < 29; ++x) offGrey += near(at(x, y), 128, 128, 128, 3) ? 0 : 1;
  EXPECT_EQ(offGrey, 0) << "the averaged level, not the checker's own texels";
}

// A picture that went up as one level and lost its pixels, drawn at another size (the next
// screen's), is read again on a worker; that frame shows it from the level it has, and the frame
// after the read shows it whole. Read on the frame thread, it held the level select's first frame
// back by a picture's decode.
TEST_F(GlRender, APictureWantedWholeIsReadAgainOffTheFrameAndShowsMeanwhile) {
  PictureRef p = solidPicture(64, 64, 255, 0, 0);
  std::atomic<int> reads = 0;
  std::atomic<bool> onFrameThread = false;
  const std::thread::id frameThread = std::this_thread::get_id();
  p->reload = [&](Picture& target) {
    target.rgba.assign(64 * 64 * 4, 0);
    for (size_t i = 0; i < target.rgba.size(); i += 4) target.rgba[i] = target.rgba[i + 3] = 255;
    onFrameThread = std::this_thread::get_id() == frameThread;
    ++reads;
    return true;
  };
  OverlayDraw d;
  d.picture = p;
  d.rect = {0, kH - 64.f, 64, 64};  // its own size: the picture's own level alone
  g->drawOverlay({d});
  finish();
  ASSERT_FALSE(p->hasPixels());
  EXPECT_FALSE(g->frameProvisional());
  g->beginFrame(kW, kH);
  d.rect = {0, kH - 20.f, 20, 20};  // a smaller level now
  g->drawOverlay({d});
  finish();
  EXPECT_TRUE(near(at(10, 10), 255, 0, 0, 0)) << "drawn from the level it has";
  EXPECT_TRUE(g->frameProvisional()) << "the next frame is drawn as well";
  ASSERT_TRUE(p->decoding.valid());
  p->decoding.wait();
  EXPECT_EQ(reads, 1);
  EXPECT_FALSE(onFrameThread);
  g->beginFrame(kW, kH);
  g->drawOverlay({d});
  finish();
  EXPECT_FALSE(g->frameProvisional());
  EXPECT_TRUE(near(at(10, 10), 255, 0, 0, 0));
  EXPECT_FALSE(p->hasPixels()) << "gone again once whole on the GPU";
  EXPECT_EQ(reads, 1);
}

// Pixels that can be read again leave memory once on the GPU; others stay.
TEST_F(GlRender, OnlyReloadablePicturesGiveUpTheirPixelsAfterUpload) {
  PictureRef kept = solidPicture(8, 8, 255, 0, 0);
  PictureRef fromFile = solidPicture(8, 8, 0, 0, 255);
  int reloads = 0;
  fromFile->reload = [&reloads](Picture& p) {
    p.rgba.assign(8 * 8 * 4, 255);
    ++reloads;
    return true;
  };
  OverlayDraw a, b;
  a.rect = {0, 0, 80, kH};
  a.picture = kept;
  b.rect = {80, 0, 80, kH};
  b.picture = fromFile;
  g->drawOverlay({a, b});
  finish();
  EXPECT_TRUE(near(at(40, 60), 255, 0, 0, 0));
  EXPECT_TRUE(near(at(120, 60), 0, 0, 255, 0)) << "uploaded from the pixels it had";
  EXPECT_TRUE(kept->hasPixels());
  EXPECT_FALSE(fromFile->hasPixels());
  EXPECT_TRUE(fromFile->mips.empty());
  EXPECT_EQ(reloads, 0);
  // A lost context: the freed picture is read again (here: white) the next time it is drawn.
  g->releaseGpuObjects(true);
  std::string err;
  ASSERT_TRUE(g->restoreGpuObjects(&err)) << err;
  g->beginFrame(kW, kH);
  g->drawOverlay({a, b});
  finish();
  EXPECT_EQ(reloads, 1);
  EXPECT_TRUE(near(at(40, 60), 255, 0, 0, 0));
  EXPECT_TRUE(near(at(120, 60), 255, 255, 255, 0));
}

}  // namespace
}  // namespace zb::test

namespace zb::test {
namespace {

// Copies between render images wait until one of the two changes; whatever happens first, a copy
// shows what its source showed when it was made.
TEST_F(GlRender, ACopyKeepsWhatItsSourceShowedWhenMade) {
  struct Case {
    const char* what;
    int after;  // 0: source drawn over, 1: source gone, 2: copy drawn on through an effect, 3: a frame ends,
                // 4: source drawn over by an effect, 5: the copy copied on before the source is drawn over
  } cases[] = {{"source drawn over", 0},          {"source gone", 1}, {"copy read by an effect", 2}, {"frame ended", 3},
               {"source drawn over by an effect", 4}, {"copy of a copy", 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g->beginFrame(kW, kH);
    auto a = g->createRenderImage(kW, kH, true);
    auto b = g->createRenderImage(kW, kH, false);
    ASSERT_TRUE(a && b);
    g->renderScene(sceneWithCamera({0, 1, 0, 1}), a.get());  // green
    g->blit(a.get(), b.get(), nullptr);                        // b: green, copied at some point
    if (c.after == 0) g->renderScene(sceneWithCamera({1, 0, 0, 1}), a.get());
    if (c.after == 1) a.reset();
    if (c.after == 2) {
      auto m = g->createMaterial("color_correction");
      ASSERT_TRUE(m);
      m->setFloat("_Contrast", 1);
      m->setFloat("_Gamma", 1);
      m->setFloat("_Saturation", 1);
      m->setVector("_Tint", {1, 1, 1, 1});
      auto out = g->createRenderImage(kW, kH, false);
      g->blit(b.get(), out.get(), m.get());  // reads b
      g->renderScene(sceneWithCamera({0, 0, 1, 1}), a.get());
      g->blit(out.get(), nullptr, nullptr);
      finish();
      EXPECT_TRUE(near(at(kW / 2, kH / 2), 0, 255, 0, 2));
      continue;
    }
    if (c.after == 3) {
      g->endFrame();
      g->beginFrame(kW, kH);
      g->renderScene(sceneWithCamera({1, 1, 1, 1}), a.get());
    }
    if (c.after == 4) {
      auto red = g->createRenderImage(kW, kH, false);
      g->renderScene(sceneWithCamera({1, 0, 0, 1}), red.get());
      auto tint = g->createMaterial("tint");
      ASSERT_TRUE(tint);
      tint->setVector("_Color", {1, 1, 1, 1});
      g->blit(red.get(), a.get(), tint.get());
      g->blit(a.get(), nullptr, nullptr);
      finish();
      ASSERT_TRUE(near(at(kW / 2, kH / 2), 255, 0, 0, 2)) << "the effect drew the source over";
      g->beginFrame(kW, kH);
    }
    std::unique_ptr<RenderImage> chained;
    if (c.after == 5) {
      chained = g->createRenderImage(kW, kH, false);
      g->blit(b.get(), chained.get(), nullptr);
      g->renderScene(sceneWithCamera({1, 0, 0, 1}), a.get());
      g->blit(chained.get(), nullptr, nullptr);
      finish();
      EXPECT_TRUE(near(at(kW / 2, kH / 2), 0, 255, 0, 2)) << "the copy of the copy";
      g->beginFrame(kW, kH);
    }
    g->blit(b.get(), nullptr, nullptr);
    finish();
    EXPECT_TRUE(near(at(kW / 2, kH / 2), 0, 255, 0, 2));
  }
}

}  // namespace
}  // namespace zb::test
