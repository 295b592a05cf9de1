// Render images, effect materials and blits: what the camera effects build on.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/platform/render/gl_fixture.h"
#include "tests/support/temp_dir.h"

namespace zb::test {
namespace {

// How a 3D view drawn at a capped size reaches the larger screen.
enum class ToScreen { alone, joined, copied };

const char* toScreenName(ToScreen path) {
  return path == ToScreen::alone ? "a pass on its own" : path == ToScreen::joined ? "joined with the pass before" : "a plain copy";
}

// The game's shaders plus a keyword-switched one and a broken one, in an asset folder of the test's own.
class GlEffects : public GlFixture {
 protected:
  void SetUp() override {
    namespace fs = std::filesystem;
    for (const auto& e : fs::directory_iterator(fs::path(ZB_TEST_ASSET_DIR) / "shaders")) {
      std::ifstream f(e.path(), std::ios::binary);
      std::ostringstream ss;
      ss << f.rdbuf();
      assets.write("shaders/" + e.path().filename().string(), ss.str());
    }
    assets.write("shaders/keyed.frag",
                 "in vec2 v_uv;\nuniform sampler2D _MainTex;\nuniform float _Amount;\nout vec4 fragColor;\n"
                 "void main() {\n"
                 "#ifdef SHOW_GREEN\n  fragColor = vec4(0.0, _Amount, 0.0, 1.0);\n"
                 "#else\n  fragColor = vec4(_Amount, 0.0, 0.0, 1.0);\n#endif\n}\n");
    // A recolouring pass that may be drawn together with the one before it.
    assets.write("shaders/recolour.frag",
                 "in vec2 v_uv;\nuniform sampler2D _MainTex;\nuniform vec4 _Color;\nout vec4 fragColor;\n"
                 "vec4 effectPixel(vec4 c) { return c * _Color; }\n"
                 "#ifndef ZB_PIXEL_STAGE\nvoid main() { fragColor = effectPixel(texture(_MainTex, v_uv)); }\n#endif\n");
    // Black on the left half of its target, white on the right.
    assets.write("shaders/halves.frag",
                 "in vec2 v_uv;\nout vec4 fragColor;\n"
                 "void main() { fragColor = vec4(vec3(step(0.5, v_uv.x)), 1.0); }\n");
    // White in the top-left quarter of its target, black elsewhere.
    assets.write("shaders/corner.frag",
                 "in vec2 v_uv;\nout vec4 fragColor;\n"
                 "void main() { fragColor = vec4(vec3(step(v_uv.x, 0.5) * step(0.5, v_uv.y)), 1.0); }\n");
    assets.write("shaders/broken.frag", "in vec2 v_uv;\nout vec4 fragColor;\nvoid main() {\n  fragColor = nope;\n}\n");
    open(assets.path());
  }

  // Draws `picture` into a view of w x h, then onto the screen: through a colour correction that
  // changes nothing, that correction after a recolouring pass that changes nothing (the two drawn
  // as one), or copied plainly; and finishes the frame.
  void viewOntoScreen(Material& picture, int w, int h, ToScreen path) {
    auto recolour = g->createMaterial("recolour"), grade = g->createMaterial("color_correction");
    ASSERT_TRUE(recolour && grade);
    recolour->setVector("_Color", {1, 1, 1, 1});
    grade->setFloat("_Contrast", 1);
    grade->setFloat("_Saturation", 1);
    grade->setVector("_Tint", {1, 1, 1, 1});
    auto view = g->createRenderImage(w, h, false), between = g->createRenderImage(w, h, false);
    g->beginFrame(kW, kH);
    g->blit(nullptr, view.get(), &picture);
    if (path == ToScreen::joined) g->blit(view.get(), between.get(), recolour.get());
    g->blit(path == ToScreen::joined ? between.get() : view.get(), nullptr,
            path == ToScreen::copied ? nullptr : grade.get());
    finish();
  }

  // A render image filled with one colour by the 3D pass.
  std::unique_ptr<RenderImage> filled(Color c) {
    auto img = g->createRenderImage(kW, kH, false);
    g->renderScene(sceneWithCamera(c), img.get());
    return img;
  }

  TempDir assets;
};

TEST_F(GlEffects, TintMaterialBlitChangesThePixels) {
  auto img = filled({1, 1, 1, 1});
  ASSERT_TRUE(img);
  EXPECT_EQ(img->width(), kW);
  auto tint = g->createMaterial("tint");
  ASSERT_TRUE(tint);
  tint->setVector("_Color", {1, 0.5f, 0, 1});
  g->blit(img.get(), nullptr, tint.get());
  finish();
  EXPECT_TRUE(near(at(kW / 2, kH / 2), 255, 128, 0, 1));
  EXPECT_TRUE(near(at(0, kH - 1), 255, 128, 0, 1)) << "the whole screen";
}

TEST_F(GlEffects, PlainBlitCopiesAndAnEffectMayReadItsOwnTarget) {
  auto img = filled({0, 1, 0, 1});
  auto tint = g->createMaterial("tint");
  ASSERT_TRUE(tint);
  // Reading and writing one image: the effect sees the image as it was before the draw.
  tint->setTexture("_MainTex", img.get());
  tint->setVector("_Color", {0.5f, 0.5f, 0.5f, 1});
  auto other = filled({1, 0, 0, 1});
  g->blit(other.get(), img.get(), tint.get());
  g->blit(img.get(), nullptr, nullptr);
  finish();
  EXPECT_TRUE(near(at(kW / 2, kH / 2), 0, 128, 0, 1)) << "the material's _MainTex wins over the source";
}

TEST_F(GlEffects, MissingOrBrokenShaderGivesNoMaterialAndSaysWhy) {
  EXPECT_EQ(g->createMaterial("no_such_effect"), nullptr);
  EXPECT_TRUE(log.contains("shaders/no_such_effect.frag is missing"));
  EXPECT_EQ(g->createMaterial("broken"), nullptr);
  EXPECT_TRUE(log.contains("shaders/broken.frag")) << "the compile log names the file";
  EXPECT_TRUE(log.contains("0:4")) << "line 4 of the file: the version and precision lines put in front do not count";
  EXPECT_EQ(g->createMaterial("../shaders/tint"), nullptr) << "names stay inside the shader folder";
}

TEST_F(GlEffects, KeywordsSelectVariantsAndFloatsReachTheShader) {
  auto src = filled({0, 0, 0, 1});
  auto m = g->createMaterial("keyed");
  ASSERT_TRUE(m);
  m->setFloat("_Amount", 0.5f);
  Rgba seen[2];
  for (int on = 0; on < 2; ++on) {
    if (on) m->enableKeyword("SHOW_GREEN");
    g->beginFrame(kW, kH);
    g->blit(src.get(), nullptr, m.get());
    finish();
    seen[on] = at(10, 10);
  }
  EXPECT_TRUE(near(seen[0], 128, 0, 0, 1));
  EXPECT_TRUE(near(seen[1], 0, 128, 0, 1));
}

TEST_F(GlEffects, GlobalVectorReachesEveryEffectThatHasItUnlessTheMaterialSetsIt) {
  auto src = filled({1, 1, 1, 1});
  auto plain = g->createMaterial("tint");
  auto own = g->createMaterial("tint");
  ASSERT_TRUE(plain && own);
  own->setVector("_Color", {0, 0, 1, 1});
  g->setGlobalVector("_Color", {0, 1, 0, 1});
  auto a = g->createRenderImage(kW, kH, false), b = g->createRenderImage(kW, kH, false);
  g->blit(src.get(), a.get(), plain.get());
  g->blit(src.get(), b.get(), own.get());
  g->blit(a.get(), nullptr, nullptr);
  finish();
  EXPECT_TRUE(near(at(5, 5), 0, 255, 0, 1));
  g->beginFrame(kW, kH);
  g->blit(b.get(), nullptr, nullptr);
  finish();
  EXPECT_TRUE(near(at(5, 5), 0, 0, 255, 1));
}

TEST_F(GlEffects, TwoRecolouringPassesDrawnAsOneGiveBothAndTheImageBetweenStillArrivesWhenRead) {
  auto src = filled({1, 1, 1, 1});
  auto between = g->createRenderImage(kW, kH, false);
  auto first = g->createMaterial("recolour"), second = g->createMaterial("recolour");
  ASSERT_TRUE(first && second);
  first->setVector("_Color", {0.5f, 1, 0.5f, 1});
  second->setVector("_Color", {1, 0.5f, 0.5f, 1});
  g->blit(src.get(), between.get(), first.get());
  g->blit(between.get(), nullptr, second.get());
  first->setVector("_Color", {0, 0, 0, 1});  // too late to matter: the pass was asked for already
  finish();
  EXPECT_TRUE(near(at(kW / 2, kH / 2), 128, 128, 64, 2)) << "both passes, each with its own colour";
  g->beginFrame(kW, kH);
  g->blit(between.get(), nullptr, nullptr);
  finish();
  EXPECT_TRUE(near(at(kW / 2, kH / 2), 128, 255, 128, 2)) << "the first pass's own picture, read later";
  // A pass that reads another picture besides its source is drawn on its own, correctly.
  auto red = filled({1, 0, 0, 1});
  g->beginFrame(kW, kH);
  first->setVector("_Color", {0.5f, 1, 0.5f, 1});
  g->blit(src.get(), between.get(), first.get());
  auto tint = g->createMaterial("tint");
  ASSERT_TRUE(tint);
  tint->setTexture("_MainTex", red.get());
  tint->setVector("_Color", {1, 1, 1, 1});
  g->blit(between.get(), nullptr, tint.get());
  finish();
  EXPECT_TRUE(near(at(kW / 2, kH / 2), 255, 0, 0, 2));
}

TEST_F(GlEffects, AKeptCopyOfADiscardedImageKeepsItsPictureWhicheverGoesFirst) {
  // The camera's chain at rest: the frame is kept as a history, handed on, recoloured onto the
  // screen, and both working images are given up; the next frame draws over the first.
  auto recolour = g->createMaterial("recolour");
  ASSERT_TRUE(recolour);
  recolour->setVector("_Color", {1, 1, 1, 1});
  for (bool historyImageFirst : {false, true}) {
    SCOPED_TRACE(historyImageFirst ? "handed-on image discarded first" : "frame image discarded first");
    g->beginFrame(kW, kH);
    auto frameImage = filled({1, 0, 0, 1});
    auto handedOn = g->createRenderImage(kW, kH, false), history = g->createRenderImage(kW, kH, false);
    g->blit(frameImage.get(), history.get(), nullptr);
    g->blit(history.get(), handedOn.get(), nullptr);
    g->blit(handedOn.get(), frameImage.get(), recolour.get());
    g->blit(frameImage.get(), nullptr, recolour.get());
    if (historyImageFirst) g->discard(handedOn.get());
    g->discard(frameImage.get());
    if (!historyImageFirst) g->discard(handedOn.get());
    finish();
    EXPECT_TRUE(near(at(kW / 2, kH / 2), 255, 0, 0, 2)) << "the frame reached the screen";
    g->beginFrame(kW, kH);
    g->renderScene(sceneWithCamera({0, 1, 0, 1}), frameImage.get());
    g->renderScene(sceneWithCamera({0, 0, 1, 1}), handedOn.get());
    g->blit(history.get(), nullptr, nullptr);
    finish();
    EXPECT_TRUE(near(at(kW / 2, kH / 2), 255, 0, 0, 2)) << "the history keeps the last frame";
  }
}

TEST_F(GlEffects, ASmallerPictureReachesTheScreenFilteredOnItsOwnOrJoinedWithThePassBefore) {
  // Two texels, black and white, scaled up onto the screen.
  auto halves = g->createMaterial("halves");
  ASSERT_TRUE(halves);
  for (ToScreen path : {ToScreen::alone, ToScreen::joined}) {
    SCOPED_TRACE(toScreenName(path));
    viewOntoScreen(*halves, 2, 1, path);
    EXPECT_TRUE(near(at(kW / 8, kH / 2), 0, 0, 0, 8)) << "the black texel's middle";
    EXPECT_TRUE(near(at(kW - 1 - kW / 8, kH / 2), 255, 255, 255, 8)) << "the white texel's middle";
    const int mid = at(kW / 2, kH / 2).r;
    EXPECT_GT(mid, 80) << "between the two texels the screen blends them, with no hard step";
    EXPECT_LT(mid, 175);
  }
}

TEST_F(GlEffects, ASmallerPictureReachesTheScreenUprightAndWholeByEveryPath) {
  // Each way fills the screen the right way up and round: white only in the top-left quarter.
  auto corner = g->createMaterial("corner");
  ASSERT_TRUE(corner);
  for (ToScreen path : {ToScreen::alone, ToScreen::joined, ToScreen::copied}) {
    SCOPED_TRACE(toScreenName(path));
    viewOntoScreen(*corner, kW / 4, kH / 4, path);
    for (auto [x, y] : {std::pair{0, 0}, {kW / 4, kH / 4}})
      EXPECT_TRUE(near(at(x, y), 255, 255, 255, 8)) << "top left " << x << "," << y;
    for (auto [x, y] : {std::pair{kW - 1, 0}, {0, kH - 1}, {kW - 1, kH - 1}, {kW * 3 / 4, kH * 3 / 4}})
      EXPECT_TRUE(near(at(x, y), 0, 0, 0, 8)) << x << "," << y;
  }
}

TEST_F(GlEffects, SceneRendersIntoARenderImageOfItsOwnSize) {
  auto img = g->createRenderImage(40, 30, true);
  RenderScene s = sceneWithCamera({0, 0, 1, 1});
  RenderItem it;
  it.mesh = "box";
  it.world = Mat4::trs({0, 0, 3}, {}, {1, 1, 1});
  it.material.color = {1, 0, 0, 1};
  it.material.unlit = true;
  s.items.push_back(it);
  g->renderScene(s, img.get());
  g->blit(img.get(), nullptr, nullptr);  // stretched over the screen
  finish();
  EXPECT_TRUE(near(at(kW / 2, kH / 2), 255, 0, 0, 2));
  EXPECT_TRUE(near(at(2, 2), 0, 0, 255, 2));
}

}  // namespace
}  // namespace zb::test
