// The phones' OpenGL ES 3.0 path: every shader is valid GLSL ES 3.00 as the renderer compiles it,
// every shipped scene draws on a real GLES 3 context without a GL error (a desktop-only call or
// value would raise one), and the game's picture on GLES 3 matches the one on GL 3.3.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "platform/render/gl_program.h"
#include "platform/render/sdl_image_decoder.h"
#include "platform/window/frontend.h"
#include "tests/look/game_run.h"
#include "tests/phone/phone_game.h"
#include "tests/support/temp_dir.h"

using namespace zb;
using namespace zb::test;

namespace {

// Returns an empty string when the file can't be opened; no error is reported.
std::string readAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The variant switches a shader tests (#ifdef NAME, defined(NAME)), the context's own aside.
std::set<std::string> variantSwitches(const std::string& source) {
  std::set<std::string> names;
  // The first group holds the name: "#ifdef FOO" and "defined(FOO)" both give FOO. A plain "#if
  // FOO" is not picked up, so a switch tested that way gets no variant of its own.
  static const std::regex kSwitch(R"((?:#\s*ifn?def\s+|defined\s*\(\s*)(\w+))");
  for (auto it = std::sregex_iterator(source.begin(), source.end(), kSwitch); it != std::sregex_iterator(); ++it)
    if ((*it)[1] != "ZB_GLES") names.insert((*it)[1]);
  return names;
}

}  // namespace

TEST(Gles, EveryShaderAndVariantIsValidGlslEs300AsTheRendererCompilesIt) {
  TempDir dir;
  // Also numbers the files written below, so variants of one shader do not overwrite each other.
  int checked = 0;
  for (const auto& e : std::filesystem::directory_iterator(std::string(ZB_TEST_ASSET_DIR) + "/shaders")) {
    std::string ext = e.path().extension().string();
    if (ext != ".vert" && ext != ".frag") continue;
    std::string source = readAll(e.path());
    // Starts with the variant that defines nothing, then adds one for each switch on its own. Two
    // switches make three variants; the two together are not tried.
    std::vector<std::vector<std::string>> variants = {{}};
    for (const std::string& s : variantSwitches(source)) variants.push_back({s});
    for (const auto& defines : variants) {
      std::string label = e.path().filename().string() + (defines.empty() ? "" : " with " + defines[0]);
      SCOPED_TRACE(label);
      // The stage comes from the file name, as glslangValidator reads it.
      std::string file = dir.write("v" + std::to_string(checked++) + ext, shaderPrelude(true, defines) + source);
      ProgramRun r = runProgram({"glslangValidator", file});
      EXPECT_EQ(r.code, 0) << r.out << r.err;
    }
  }
  EXPECT_GE(checked, 12) << "the shader folder was found";
}

TEST(Gles, EveryShippedSceneDrawsOnAGles3ContextWithoutAGlError) {
  // Has to come before the frontend is made, which is when the context is chosen. The 1 replaces a
  // value already in the environment.
  setenv("ZB_GL", "gles", 1);
  Log glLog;
  glLog.capture(true);
  FrontendOptions o;
  o.width = 320;
  o.height = 180;
  o.assetDir = ZB_TEST_ASSET_DIR;
  std::string err;
  std::unique_ptr<Frontend> frontend = makeHeadlessFrontend(o, glLog, &err);
  ASSERT_TRUE(frontend) << err;
  ASSERT_FALSE(glLog.captured().empty());
  // Guards the whole test: on a desktop GL context the loop below could pass without having tried
  // GLES at all.
  EXPECT_EQ(glLog.captured().front().rfind("render: GLES OpenGL ES 3", 0), 0u) << glLog.captured().front();
  using GetError = unsigned (*)();
  auto glGetError = reinterpret_cast<GetError>(SDL_GL_GetProcAddress("glGetError"));
  ASSERT_NE(glGetError, nullptr);
  for (const std::string& name : ShippedGame::sceneNames()) {
    SCOPED_TRACE(name);
    PhoneGame g;
    // The games share one frontend and its context, and the frontend outlives each of them. Later
    // scenes thus draw on the GL state earlier ones left.
    g.program.graphics = frontend->graphics();
    g.runtime->setScreenSize(o.width, o.height);
    g.runtime->setRendering(true);
    ASSERT_TRUE(g.load(name));
    g.turns(4);
    // glGetError also resets the error it returns, so reading it once per scene ties an error to
    // the scene that raised it.
    unsigned e = glGetError();
    EXPECT_EQ(e, 0u) << "GL error 0x" << std::hex << e;
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    EXPECT_TRUE(frontend->graphics()->readPixels(px, w, h));
  }
  // Looks through the log of the whole run, from making the context to the last scene.
  for (const std::string& l : glLog.captured()) EXPECT_EQ(l.find("unavailable"), std::string::npos) << l;
}

TEST(Gles, TheGameShowsTheSameLevelOnGles3AsOnGl33) {
  TempDir dir;
  auto shot = [&](const char* context) {
    // The game runs as a separate process and takes its context from this variable, so it must be
    // set before the launch. The log check below confirms which context the game got.
    setenv("ZB_GL", context, 1);
    std::string png = dir.path() + "/" + context + ".png";
    ProgramRun r = runProgram({ZB_GAME_BINARY, "--headless", "--scene", "level_1", "--size", "480x270", "--frames",
                               "20", "--screenshot", png, "--data-dir", dir.path()});
    EXPECT_EQ(r.code, 0) << r.err;
    // The space after "GL" matters: without it "render: GL" would also match a "render: GLES"
    // line.
    EXPECT_NE(r.err.find(std::string("render: ") + (std::string(context) == "gles" ? "GLES " : "GL ")),
              std::string::npos)
        << r.err;
    std::string error;
    PictureRef pic = makeSdlImageDecoder()->load(png, context, &error);
    // ASSERT macros return without a value and can't be used in a lambda that returns one, so a
    // null picture is caught by the ASSERT after both shots.
    EXPECT_NE(pic, nullptr) << error;
    return pic;
  };
  PictureRef gl = shot("gl"), gles = shot("gles");
  ASSERT_TRUE(gl && gles);
  // The loop below indexes both pictures with one counter, so their sizes must agree first.
  ASSERT_EQ(gl->rgba.size(), gles->rgba.size());
  double total = 0;
  size_t far = 0;
  for (size_t i = 0; i < gl->rgba.size(); ++i) {
    int d = std::abs(static_cast<int>(gl->rgba[i]) - static_cast<int>(gles->rgba[i]));
    total += d;
    if (d > 24) ++far;
  }
  // Two limits, because each misses something: a small patch that is badly wrong hardly moves the
  // mean, and a slight shift over the whole picture never passes 24. At 480x270 there are 518400
  // channels, so fewer than 518 may be far apart.
  EXPECT_LT(total / static_cast<double>(gl->rgba.size()), 1.0) << "mean difference per channel";
  EXPECT_LT(far, gl->rgba.size() / 1000) << "channels far apart";
}

TEST(LowMemoryGl, TheRendererFreesTheTexturesOfPicturesThatAreGone) {
  Log glLog;
  glLog.capture(true);
  FrontendOptions o;
  o.width = 64;
  o.height = 64;
  o.assetDir = ZB_TEST_ASSET_DIR;
  std::string err;
  std::unique_ptr<Frontend> frontend = makeHeadlessFrontend(o, glLog, &err);
  ASSERT_TRUE(frontend) << err;
  Graphics* g = frontend->graphics();
  auto picture = [](const std::string& name) {
    auto p = std::make_shared<Picture>();
    p->name = name;
    p->width = p->height = 4;
    // 4 x 4 pixels of four bytes each make 64 bytes, all of them 200.
    p->rgba.assign(64, 200);
    p->version = 1;
    return p;
  };
  PictureRef kept = picture("kept"), dropped = picture("dropped");
  g->beginFrame(64, 64);
  std::vector<OverlayDraw> draws(2);
  draws[0].rect = {0, 0, 32, 32};
  draws[0].picture = kept;
  draws[1].rect = {32, 32, 32, 32};
  draws[1].picture = dropped;
  // Both pictures have to be drawn once, so that there is a texture for each before one is let go.
  g->drawOverlay(draws);
  g->endFrame();
  // The draw list holds references too; without clearing it the picture would outlive the reset
  // below and nothing would be released.
  draws.clear();
  dropped.reset();
  EXPECT_EQ(g->releaseUnused(), 1u) << "the texture of the picture nothing holds";
  // A second call finds nothing more: the dropped texture is counted once and the kept one is not
  // taken.
  EXPECT_EQ(g->releaseUnused(), 0u);
  g->beginFrame(64, 64);
  std::vector<OverlayDraw> again(1);
  again[0].rect = {0, 0, 64, 64};
  again[0].picture = kept;
  g->drawOverlay(again);
  g->endFrame();
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(g->readPixels(px, w, h));
  // The index is the first channel of the pixel at column 32, row 32, in the middle of the area
  // the picture now fills. It was filled with 200, so 150 leaves some room.
  EXPECT_GT(px[(32 * 64 + 32) * 4], 150) << "the kept picture still draws";
}
