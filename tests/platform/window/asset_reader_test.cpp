// The one asset reader: the SDL_RWops backend refuses what is not a regular file within its limit
// and says why, and scenes, settings, models, pictures, shaders and fonts all come through it.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <set>

#include "platform/core/log.h"
#include "platform/render/gl_model_file.h"
#include "platform/render/picture.h"
#include "platform/render/sdl_image_decoder.h"
#include "platform/runtime/scene.h"
#include "platform/runtime/settings.h"
#include "platform/sceneio/scene_loader.h"
#include "platform/window/frontend.h"
#include "platform/window/sdl_asset_reader.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_program.h"

using namespace zb;
using zb::test::TempDir;

namespace {

// Passes every read on to the SDL reader and keeps the names asked for.
class RecordingReader : public AssetReader {
 public:
  AssetStatus read(const std::string& name, size_t maxBytes, std::string* out, std::string* why) const override {
    note(name);
    return sdlAssets().read(name, maxBytes, out, why);
  }
  bool exists(const std::string& name) const override {
    note(name);
    return sdlAssets().exists(name);
  }
  bool asked(const std::string& ending) const {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const std::string& n : names_)
      if (n.size() >= ending.size() && n.compare(n.size() - ending.size(), ending.size(), ending) == 0) return true;
    return false;
  }

 private:
  void note(const std::string& name) const {
    std::lock_guard<std::mutex> lock(mutex_);
    names_.insert(name);
  }
  mutable std::mutex mutex_;
  mutable std::set<std::string> names_;
};

}  // namespace

TEST(SdlAssetReader, ReadsRegularFilesAndNamesEverythingElseAtOnce) {
  TempDir d;
  std::string file = d.write("scenes/a.toml", std::string(100, 'x'));
  std::filesystem::create_directories(d.path() + "/folder.toml");
  std::string pipe = d.path() + "/pipe.toml";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  struct Case {
    std::string name;
    size_t limit;
    AssetStatus status;
    const char* why;
  };
  const Case cases[] = {
      {file, 100, AssetStatus::ok, ""},
      {file, 99, AssetStatus::refused, "larger than the limit of 99 bytes"},
      {d.path() + "/folder.toml", 1 << 20, AssetStatus::refused, "is a folder, not a file"},
      {pipe, 1 << 20, AssetStatus::refused, "is a pipe, not a file"},
      {"/dev/zero", 1 << 20, AssetStatus::refused, "is a device, not a file"},
      {d.path() + "/gone.toml", 1 << 20, AssetStatus::missing, "no such file"},
      {file + "/under_a_file", 1 << 20, AssetStatus::missing, "Not a directory"},
      {"/proc/self/mem", 1 << 20, AssetStatus::refused, "cannot read it (Error reading from datastream)"},
  };
  const SdlAssetReader reader;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = "unchanged", why;
    EXPECT_EQ(reader.read(c.name, c.limit, &text, &why), c.status);
    EXPECT_EQ(why, c.why);
    EXPECT_EQ(text, c.status == AssetStatus::ok ? std::string(100, 'x') : "unchanged");
    bool regular = c.status == AssetStatus::ok || c.limit == 99 || c.name == "/proc/self/mem";
    EXPECT_EQ(reader.exists(c.name), regular);
  }
  std::string text, error;
  EXPECT_FALSE(readAsset(reader, pipe, 1 << 20, &text, &error));
  EXPECT_EQ(error, pipe + ": is a pipe, not a file");
}

// A header read takes the first bytes of a file, or all of a shorter one, and refuses what a whole
// read refuses (a file over the limit, a folder) with the same reason, leaving `out` alone then.
TEST(AssetReader, APrefixReadGivesTheFirstBytesAndRefusesWhatAWholeReadRefuses) {
  TempDir d;
  std::string bytes;
  for (int i = 0; i < 100; ++i) bytes += static_cast<char>('a' + i % 26);
  const std::string file = d.write("pictures/a.png", bytes);
  std::filesystem::create_directories(d.path() + "/folder.png");
  MemoryAssetReader memory;
  memory.put(file, bytes);
  struct Case {
    std::string name;
    size_t prefix, limit;
    AssetStatus status;
    std::string out, why;
  };
  const Case cases[] = {
      {file, 10, 100, AssetStatus::ok, bytes.substr(0, 10), ""},
      {file, 4096, 100, AssetStatus::ok, bytes, ""},
      {file, 10, 99, AssetStatus::refused, "unchanged", "larger than the limit of 99 bytes"},
      {d.path() + "/gone.png", 10, 100, AssetStatus::missing, "unchanged", "no such file"},
      {d.path() + "/folder.png", 10, 100, AssetStatus::refused, "unchanged", "is a folder, not a file"},
  };
  const SdlAssetReader sdl;
  const FileAssetReader plain;
  const std::pair<const char*, const AssetReader*> readers[] = {{"sdl", &sdl}, {"file", &plain}, {"memory", &memory}};
  for (const auto& [kind, reader] : readers)
    for (const Case& c : cases) {
      if (reader == &memory && c.name.find("folder") != std::string::npos) continue;  // no folders in memory
      SCOPED_TRACE(std::string(kind) + " " + c.name + " " + std::to_string(c.prefix));
      std::string out = "unchanged", why;
      EXPECT_EQ(reader->readPrefix(c.name, c.prefix, c.limit, &out, &why), c.status);
      EXPECT_EQ(out, c.out);
      EXPECT_EQ(why, c.why);
    }
}

TEST(SdlAssetReader, AWholeFileKeepsNoMoreStorageThanItsBytes) {
  // A font is read whole and kept while the game runs: twice its size in slack would cost a phone
  // megabytes. A file that tells no size (as /proc's do) is read to its end all the same.
  TempDir d;
  const std::string bytes(758 * 1024 + 17, 'f');
  const SdlAssetReader reader;
  for (const std::string& name : {d.write("fonts/Big.ttf", bytes), std::string("/proc/self/status")}) {
    SCOPED_TRACE(name);
    std::string out, why;
    ASSERT_EQ(reader.read(name, 8u << 20, &out, &why), AssetStatus::ok) << why;
    if (name == "/proc/self/status") {
      EXPECT_NE(out.find("VmRSS:"), std::string::npos);
      EXPECT_EQ(out.back(), '\n') << "read to its end";
    } else {
      EXPECT_EQ(out, bytes);
    }
    EXPECT_LE(out.capacity(), out.size() + out.size() / 8);
  }
}

// A game whose assets are all in memory, as a phone's are in its package, loads its scenes and
// their parts, its settings, models and pictures from there and from nowhere else.
TEST(AssetReader, ScenesSettingsModelsAndPicturesComeFromTheReader) {
  TempDir d;
  std::vector<uint8_t> rgba(3 * 2 * 4, 200);
  std::string error;
  ASSERT_TRUE(writePng(d.path() + "/p.png", rgba, 3, 2, &error)) << error;
  std::string png;
  ASSERT_TRUE(readAsset(sdlAssets(), d.path() + "/p.png", 1 << 20, &png, &error)) << error;

  MemoryAssetReader assets;
  assets.put("scenes/start.toml", "[[object]]\nname = \"A\"\n[[object]]\ninclude = \"parts/p\"\n");
  assets.put("scenes/parts/p.toml", "[[object]]\nname = \"B\"\n");
  assets.put("settings/game.toml", "[game]\nfirst_scene = \"start\"\n");
  assets.put("models/tri.model", "zbmodel 1\nposition 0 0 0\nposition 1 0 0\nposition 0 1 0\nface 1 2 3\n");
  assets.put("pictures/Pic.png", png);

  zb::test::TestGame g;
  g.program.assets = &assets;
  g.program.sceneFolder = "scenes";
  EXPECT_TRUE(sceneExists(g.program, "start"));
  EXPECT_FALSE(sceneExists(g.program, "elsewhere"));
  Scene scene("start", g.runtime.get());
  ASSERT_TRUE(loadSceneFile(g.program, "start", scene, &error)) << error;
  EXPECT_NE(scene.find("B"), nullptr) << "the part came from the reader";

  Settings settings;
  ASSERT_TRUE(settings.loadFile("settings/game.toml", &error, assets)) << error;
  EXPECT_EQ(settings.get("game.first_scene"), "start");

  ModelResult model = loadModelFile("models/tri.model", "models/tri.model", assets);
  ASSERT_TRUE(model.ok()) << model.error;
  EXPECT_EQ(model.mesh.indices.size(), 3u);

  std::unique_ptr<ImageDecoder> decoder = makeSdlImageDecoder();
  PictureStore pictures(decoder.get(), &g.log);
  pictures.setAssets(&assets);
  pictures.addFolder("pictures");
  PictureRef pic = pictures.find("Pic");
  ASSERT_NE(pic, nullptr);
  ASSERT_TRUE(pic->ensurePixels());
  EXPECT_EQ(pic->width, 3);
  EXPECT_EQ(pic->height, 2);
  EXPECT_EQ(pictures.find("Elsewhere"), nullptr);
}

// The renderer asks the reader it was given for its shaders and fonts; with a reader that has
// none, it says which shader is missing.
TEST(HeadlessFrontend, TheRendererReadsItsShadersAndFontsThroughItsReader) {
  Log log;
  log.capture(true);
  RecordingReader recording;
  FrontendOptions o;
  o.width = 64;
  o.height = 48;
  o.assetDir = ZB_TEST_ASSET_DIR;
  o.assets = &recording;
  std::string err;
  auto fe = makeHeadlessFrontend(o, log, &err);
  ASSERT_TRUE(fe) << err;
  EXPECT_GT(fe->graphics()->textWidth("Hello", 14), 0.f) << "the font was read from its bytes";
  EXPECT_NE(fe->graphics()->createMaterial("glow"), nullptr);
  EXPECT_TRUE(recording.asked("/shaders/canvas.vert"));
  EXPECT_TRUE(recording.asked("/shaders/glow.frag"));
  EXPECT_TRUE(recording.asked("/DejaVuSans.ttf"));
  EXPECT_FALSE(recording.asked("/DejaVuSans-Bold.ttf")) << "a face no text asked for stays unread";

  MemoryAssetReader empty;
  o.assets = &empty;
  EXPECT_EQ(makeHeadlessFrontend(o, log, &err), nullptr);
  EXPECT_NE(err.find("missing shaders/lit.vert"), std::string::npos) << err;
}
