// Files the game reads: bounds on what a scene or settings file may cost, any file system object
// where a file is expected, and a scene change that fails at run time.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <new>

#include "platform/core/file_read.h"
#include "platform/input/input_script.h"
#include "platform/core/log.h"
#include "platform/render/gl_model_file.h"
#include "platform/render/picture.h"
#include "platform/render/sdl_image_decoder.h"
#include "platform/runtime/settings.h"
#include "platform/sceneio/scene_loader.h"
#include "platform/sceneio/toml_bounds.h"
#include "tests/support/test_program.h"

using namespace zb;
using zb::test::TempDir;
using zb::test::TestGame;

namespace {

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

std::string objects(int n, const std::string& prefix = "O") {
  std::string out;
  for (int i = 0; i < n; ++i) out += "[[object]]\nname = \"" + prefix + std::to_string(i) + "\"\n";
  return out;
}

// A chain of parts p0 -> p1 -> ... -> p<n-1>; each includes the next `fanOut` times.
std::map<std::string, std::string> chain(int n, int fanOut) {
  std::map<std::string, std::string> files;
  for (int i = 0; i < n; ++i) {
    std::string text;
    if (i + 1 < n)
      for (int k = 0; k < fanOut; ++k)
        text += "[[object]]\ninclude = \"parts/p" + std::to_string(i + 1) + "\"\nname = \"W" + std::to_string(k) + "\"\n";
    else
      text = objects(1, "End");
    files["parts/p" + std::to_string(i)] = text;
  }
  files["start"] = "[[object]]\ninclude = \"parts/p0\"\n";
  return files;
}

std::string nestedParents(int depth) {
  std::string out = "[[object]]\nname = \"N\"\n", path = "N";
  for (int i = 0; i < depth; ++i) {
    out += "[[object]]\nname = \"N\"\nparent = \"" + path + "\"\n";
    path += "/N";
  }
  return out;
}

// Runs out of memory while its fields are set, as a huge scene would on a small phone.
class Greedy : public Component {
  ZB_COMPONENT(Greedy)
 public:
  void describe(Fields&) override { throw std::bad_alloc(); }
};

}  // namespace

TEST(SceneBounds, RunningOutOfMemoryRefusesTheSceneAndKeepsTheCurrentOne) {
  TestGame g;
  g.registry.add<Greedy>();
  g.writeScene("menu", objects(1, "Menu"));
  g.writeScene("huge", "[[object]]\nname = \"A\"\n[[object.component]]\ntype = \"Greedy\"\n");
  ASSERT_TRUE(g.load("menu"));
  std::string error;
  EXPECT_FALSE(g.runtime->loadSceneNow("huge", &error));
  EXPECT_EQ(error, "huge.toml:0: not enough memory to load the scene");
  EXPECT_EQ(g.runtime->sceneName(), "menu");
  EXPECT_NE(g.runtime->scene()->find("Menu0"), nullptr);
}

TEST(SceneBounds, ScenesPastABoundAreRefusedWithFileAndLine) {
  struct Case {
    const char* what;
    std::map<std::string, std::string> files;
    std::string error;  // the start of the message: file:line: what
  };
  std::map<std::string, std::string> manyObjects = {{"parts/many", objects(1000)}};
  manyObjects["start"] = repeat("[[object]]\ninclude = \"parts/many\"\n", 51);
  const Case cases[] = {
      {"a long include chain", chain(200, 1), "parts/p31.toml:2: includes nest deeper than 32 parts"},
      {"parts that include the next twice", chain(30, 2), "the scene includes parts more than 4000 times"},
      {"a part included until the objects run over", manyObjects, "the scene makes more than 50000 objects"},
      {"a deeply dotted table header", {{"start", "[" + repeat("a.", 40000) + "a]\nx = 1\n"}},
       "start.toml:1: tables and lists nest deeper than 64 levels"},
      {"deeply dotted keys", {{"start", "[[object]]\nname = \"A\"\n" + repeat("k.", 70) + "k = 1\n"}},
       "start.toml:3: tables and lists nest deeper"},
      {"lists in lists", {{"start", "[[object]]\nname = \"A\"\nposition = " + repeat("[", 5000) + "\n"}},
       "start.toml:3: tables and lists nest deeper"},
      {"inline tables in inline tables", {{"start", "x = " + repeat("{ a = ", 200) + "1" + repeat("}", 200) + "\n"}},
       "start.toml:1: tables and lists nest deeper"},
      {"a line too long", {{"start", "[[object]]\nname = \"" + std::string(70000, 'x') + "\"\n"}},
       "start.toml:2: line longer than 65536 bytes"},
      {"parents nested too deep", {{"start", nestedParents(70)}}, "objects nest deeper than 64 parents"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestGame g;
    for (const auto& [name, text] : c.files) g.writeScene(name, text);
    Scene scene("start", g.runtime.get());
    std::string error;
    EXPECT_FALSE(loadSceneFile(g.program, "start", scene, &error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

TEST(SceneBounds, ScenesJustInsideTheBoundsLoad) {
  struct Case {
    const char* what;
    std::map<std::string, std::string> files;
  };
  const Case cases[] = {
      {"32 parts deep", chain(32, 1)},
      {"parts including the next twice, 11 deep", chain(11, 2)},
      {"63 parents deep", {{"start", nestedParents(63)}}},
      // Dots and brackets inside texts and comments are not nesting.
      {"texts and comments",
       {{"start", "# [[[[ a.b.c.d " + repeat("[", 300) + "\n[[object]]\nname = \"" + repeat("a.[{", 300) +
                      "\"\n[[object]]\nname = '" + repeat("].", 300) + "'\n"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestGame g;
    for (const auto& [name, text] : c.files) g.writeScene(name, text);
    Scene scene("start", g.runtime.get());
    std::string error;
    EXPECT_TRUE(loadSceneFile(g.program, "start", scene, &error)) << error;
  }
}

TEST(TomlLimits, CountsOnlyWhatNestsAndNamesTheLine) {
  struct Case {
    std::string text;
    int line;  // 0: within the limits
  };
  const TomlLimits limits{100, 4};
  const Case cases[] = {
      {"[a.b.c]\nx = 1\n", 0},
      {"[a.b.c]\nx.y.z = 1\n", 2},             // the header's levels count under its keys
      {"[[a.b.c]]\nx = 1\n", 0},               // an array of tables is one level more: 4
      {"[[a.b.c.d]]\n", 1},
      {"x = [[[[1]]]]\ny = [[[[[1]]]]]\n", 2},
      {"x = { a = { b = { c = 1 } } }\n", 0},
      {"x = { a = { b = { c.d.e = 1 } } }\n", 1},
      {"x = { a.b = 1, c = 2, d = { e = [1] } }\n", 0},  // a key's dots end at its comma
      {"\"a.b.c.d.e\" = 1\n'[[[[[' = 2\n", 0},
      {"x = \"\"\"\n[[[[[\n\\\n\"\"\"\ny.z.w.v.u.t = 1\n", 5},  // lines of a multi-line text count
      {"x = '''\n[[[[[ '' ]]]]]'''\ny = [[[[[1]]]]]\n", 3},
      {"x = \"\\\"[[[[[\"\ny = 1.5\n", 0},  // an escaped quote does not end the text; a number's dot is no key
      {"# [[[[[[[[\n" + std::string(100, 'x') + "\n", 0},
      {"a = 1\n" + std::string(101, 'x') + "\n", 2},
      {"s = \"\"\"\n" + std::string(101, 'x') + "\n\"\"\"\n", 2},
  };
  for (const Case& c : cases) {
    int line = 0;
    std::string what;
    bool ok = checkTomlLimits(c.text, limits, &line, &what);
    EXPECT_EQ(ok, c.line == 0) << c.text;
    if (!ok) {
      EXPECT_EQ(line, c.line) << c.text << ": " << what;
    }
  }
}

TEST(SettingsBounds, DeepSettingsAreRefusedAndNestedOnesFlatten) {
  Settings s;
  std::string error;
  EXPECT_FALSE(s.loadText("a = 1\n[" + repeat("k.", 50000) + "k]\nx = 1\n", "deep.toml", &error));
  EXPECT_EQ(error.rfind("deep.toml:2: tables and lists nest deeper than 64 levels", 0), 0u) << error;
  ASSERT_TRUE(s.loadText("[a.b]\nc.d = \"v\"\n[a]\ne = 2\n[f]\n", "ok.toml", &error)) << error;
  EXPECT_EQ(s.get("a.b.c.d"), "v");
  EXPECT_EQ(s.get("a.e"), "2");
  EXPECT_TRUE(s.get("a").empty());
}

// Every reader, given a folder, a pipe with no writer, or nothing, names the file and what is
// there instead, and returns at once.
TEST(FileObjects, EveryReaderNamesWhatIsThereInsteadOfAFile) {
  TempDir d;
  std::filesystem::create_directories(d.path() + "/folder.toml");
  std::string pipe = d.path() + "/pipe.toml";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  struct Object {
    std::string path;
    const char* says;
  };
  const Object objects[] = {
      {d.path() + "/folder.toml", "is a folder, not a file"},
      {pipe, "is a pipe, not a file"},
      {"/dev/zero", "is a device, not a file"},
      {d.path() + "/gone.toml", "no such file"},
  };
  std::unique_ptr<ImageDecoder> decoder = makeSdlImageDecoder();
  for (const Object& o : objects) {
    SCOPED_TRACE(o.path);
    std::string error, text;
    EXPECT_FALSE(readRegularFile(o.path, 1 << 20, &text, &error));
    EXPECT_EQ(error, o.says);

    Settings settings;
    EXPECT_FALSE(settings.loadFile(o.path, &error));
    EXPECT_EQ(error, o.path + ":0: cannot read the settings file: " + o.says);

    InputScript script;
    EXPECT_FALSE(script.loadFile(o.path, &error));
    EXPECT_EQ(error, o.path + ":0: cannot read the input script: " + o.says);

    error.clear();
    EXPECT_EQ(decoder->load(o.path, "P", &error), nullptr);
    EXPECT_EQ(error, "cannot read " + o.path + ": " + o.says);

    ModelResult model = loadModelFile(o.path, "m.model");
    EXPECT_EQ(model.error, std::string("m.model:0: cannot read the model file: ") + o.says);
  }
}

// A pipe or a folder under a picture's name in the picture folder finds no picture, at once: the
// store reads the file before decoding it, and a pipe there used to hold the scene load for ever.
TEST(FileObjects, PicturesThatAreNotFilesFindNothing) {
  TempDir d;
  ASSERT_EQ(mkfifo((d.path() + "/Pipe.png").c_str(), 0600), 0);
  std::filesystem::create_directories(d.path() + "/Folder.png");
  std::unique_ptr<ImageDecoder> decoder = makeSdlImageDecoder();
  Log log;
  log.capture(true, false);
  PictureStore store(decoder.get(), &log);
  store.addFolder(d.path());
  EXPECT_EQ(store.find("Pipe"), nullptr);
  EXPECT_EQ(store.find("Folder"), nullptr);
}

TEST(FileObjects, ScenesAndPartsThatAreNotFilesAreNamed) {
  TestGame g;
  std::filesystem::create_directories(g.scenes.path() + "/folder.toml");
  std::filesystem::create_directories(g.scenes.path() + "/parts/folder.toml");
  ASSERT_EQ(mkfifo((g.scenes.path() + "/pipe.toml").c_str(), 0600), 0);
  g.writeScene("with_part", "[[object]]\nname = \"A\"\n[[object]]\ninclude = \"parts/folder\"\n");
  struct Case {
    const char* scene;
    const char* error;
  } cases[] = {
      {"folder", "folder.toml:0: cannot read the scene: is a folder, not a file"},
      {"pipe", "pipe.toml:0: cannot read the scene: is a pipe, not a file"},
      {"with_part", "with_part.toml:4: cannot read scene part 'parts/folder': is a folder, not a file"},
      {"missing", "missing.toml:0: no scene named 'missing'"},
  };
  for (const Case& c : cases) {
    Scene scene(c.scene, g.runtime.get());
    std::string error;
    EXPECT_FALSE(loadSceneFile(g.program, c.scene, scene, &error));
    EXPECT_EQ(error, c.error);
  }
}

TEST(FileObjects, ALimitStopsAFileThatIsTooLarge) {
  TempDir d;
  std::string path = d.write("big.txt", std::string(5000, 'x'));
  std::string text, error;
  EXPECT_FALSE(readRegularFile(path, 4999, &text, &error));
  EXPECT_EQ(error, "larger than the limit of 4999 bytes");
  ASSERT_TRUE(readRegularFile(path, 5000, &text, &error)) << error;
  EXPECT_EQ(text, std::string(5000, 'x'));
}

TEST(FileObjects, AFileThatCannotBeReadIsNamed) {
  // A regular file whose every read fails, whoever reads it.
  Settings s;
  std::string error;
  EXPECT_FALSE(s.loadFile("/proc/self/mem", &error));
  EXPECT_EQ(error, "/proc/self/mem:0: cannot read the settings file: " + std::string(std::strerror(EIO)));
  if (geteuid() == 0) return;  // root reads a file without read permission too
  TempDir d;
  std::string path = d.write("locked.toml", "a = 1\n");
  ASSERT_EQ(chmod(path.c_str(), 0), 0);
  EXPECT_FALSE(s.loadFile(path, &error));
  EXPECT_EQ(error, path + ":0: cannot read the settings file: not allowed to read it");
}

// A scene change that fails at run time goes on to the level select, else the home screen; the
// failure is logged. Only when neither loads does the current scene stay.
TEST(SceneChange, ABrokenSceneFallsBackToAScreenThatWorks) {
  struct Case {
    const char* what;
    bool menuWorks, homeWorks;
    const char* endsOn;
  } cases[] = {
      {"level select there", true, true, "main_menu"},
      {"level select broken", false, true, "anasayfa"},
      {"neither loads", false, false, "loading"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestGame g;
    g.writeScene("loading", objects(1, "Loading"));
    g.writeScene("level_9", "[[object]]\nname = \"A\"\n[[object]]\ninclude = \"parts/nothing\"\n");
    g.writeScene("main_menu", c.menuWorks ? objects(1, "Menu") : "[[object]\n");
    if (c.homeWorks) g.writeScene("anasayfa", objects(1, "Home"));
    ASSERT_TRUE(g.load("loading"));
    g.frame();
    g.runtime->loadScene("level_9");
    g.frame();
    EXPECT_EQ(g.runtime->sceneName(), c.endsOn);
    EXPECT_TRUE(g.log.contains("scene: cannot load level_9: level_9.toml:4: no scene part 'parts/nothing'"));
    EXPECT_EQ(g.runtime->lastLoadError(), "level_9.toml:4: no scene part 'parts/nothing'");
    if (!c.menuWorks) {
      EXPECT_TRUE(g.log.contains("scene: cannot fall back to main_menu: main_menu.toml:1:"));
    }
    g.frames(3);
    EXPECT_EQ(g.runtime->sceneName(), c.endsOn) << "no further change";
  }
}
