// Scene files: objects, fields and references, includes, and errors that name file and line.
#include <gtest/gtest.h>

#include "platform/overlay/overlay.h"
#include "platform/render/render_components.h"
#include "platform/sceneio/scene_loader.h"
#include "tests/support/test_program.h"

using namespace zb;
using zb::test::TestGame;

namespace {

// Writes small scene files into a TestGame, loads them, and checks either the objects that result
// or the message that refuses the file. The Everything component is the probe: its describe method
// ties the names used in a file to members that the tests then read back. The SceneFiles fixture
// registers it before each test, since a scene can only use components the registry knows. The
// Registry tests build their own game instead, because what gets registered is the thing they
// vary.
enum class Mode { Off = 0, Slow = 1, Fast = 2 };

struct Wheel {
  // Points to a scene object, whatever the name suggests. A file gives it as an object path such
  // as "Later/Child".
  SceneObject* texture = nullptr;
  // The default differs from the 0.2 and 0.1 in the test files, so a value that was not read shows
  // up.
  float alpha = 0.3f;
};

// A component with one field of every kind the loader knows.
class Everything : public Component {
  ZB_COMPONENT(Everything)
 public:
  int count = 0;
  float speed = 0;
  bool flag = false;
  std::string label;
  Vec2 v2;
  Vec3 v3;
  Color tint;
  Rect area;
  SceneObject* target = nullptr;
  // Written in a file as the path of an object, like target, but it takes the OverlayText found on
  // that object. An object without one is an error.
  OverlayText* text = nullptr;
  PictureRef picture;
  Mode mode = Mode::Off;
  Wheel wheel;
  std::vector<Wheel> wheels;
  std::vector<std::string> names;
  // Hands over each member by reference under the name it has in a file, so loading writes
  // straight into the component. A name in the file that is not listed here is refused as an
  // unknown field.
  void describe(Fields& f) override {
    f.field("count", count);
    f.field("speed", speed);
    f.field("flag", flag);
    f.field("label", label);
    f.field("v2", v2);
    f.field("v3", v3);
    f.field("tint", tint);
    f.field("area", area);
    f.field("target", target);
    f.field("text", text);
    f.field("picture", picture);
    // The numbers must match the values of Mode. The words are also what the error offers, as "one
    // of off, slow, fast".
    f.field("mode", mode, {{"off", 0}, {"slow", 1}, {"fast", 2}});
    // Shared by the single record and the list, so a wheel has the same keys in both.
    auto wheelFields = [](Wheel& w, Fields& g) {
      g.field("texture", w.texture);
      g.field("alpha", w.alpha);
    };
    f.record("wheel", [&](Fields& g) { wheelFields(wheel, g); });
    // The size callback has to run before the element callback, because wheels[i] exists only
    // after the resize. For a list of two it gets 2, and the elements are then filled at 0 and 1.
    f.recordList("wheels", [&](size_t n) { wheels.resize(n); }, [&](size_t i, Fields& g) { wheelFields(wheels[i], g); });
    f.field("names", names);
  }
};

class SceneFiles : public ::testing::Test {
 protected:
  void SetUp() override { g.registry.add<Everything>(); }
  // Loads a scene and returns the loader's message ("" when it loaded).
  std::string errorOf(const std::string& text) {
    g.writeScene("s", text);
    std::string err;
    // The helper itself expects the load to fail, so a bad scene that is accepted fails the test
    // even if the caller ignores the message.
    EXPECT_FALSE(g.runtime->loadSceneNow("s", &err));
    return err;
  }
  TestGame g;
};

}  // namespace

TEST_F(SceneFiles, SetsEveryKindOfFieldAndResolvesReferencesInAnyOrder) {
  // The picture has to exist before the load, which looks it up by name. Without it the field
  // would be left null.
  g.addPicture("Stars_3");
  // Holder comes first and refers to objects further down, so its references can be settled only
  // once the later objects are known.
  g.writeScene("s", R"(
[[object]]
name = "Holder"
position = [1, 2, 3]
rotation = [0, 90, 0]
[[object.component]]
type = "Everything"
count = -7
speed = 2
flag = true
label = "Görev: Задача"
v2 = [1.5, 2]
v3 = [1, 2, 3]
tint = "#FF800040"
area = [1, 2, 3, 4]
target = "Later/Child"
text = "Later/Child"
picture = "Stars_3"
mode = "fast"
wheel = { texture = "Later", alpha = 0.2 }
wheels = [ { alpha = 0.1 }, { texture = "Later/Child" } ]
names = ["a", "b"]

[[object]]
name = "Later"
shown = false
[[object]]
name = "Child"
parent = "Later"
[[object.component]]
type = "OverlayText"
text = "29"
)");
  ASSERT_TRUE(g.load("s"));
  Scene* s = g.runtime->scene();
  SceneObject* holder = s->find("Holder");
  ASSERT_NE(holder, nullptr);
  auto* e = holder->get<Everything>();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(holder->localPosition(), (Vec3{1, 2, 3}));
  EXPECT_EQ(holder->localRotation(), (Vec3{0, 90, 0}));
  EXPECT_EQ(e->count, -7);
  EXPECT_FLOAT_EQ(e->speed, 2);
  EXPECT_TRUE(e->flag);
  EXPECT_EQ(e->label, "Görev: Задача");
  EXPECT_EQ(e->v2, (Vec2{1.5f, 2}));
  // The colour is written as red, green, blue, alpha in hex: 80 is 128 and 40 is 64, each divided
  // by 255.
  EXPECT_FLOAT_EQ(e->tint.g, 128 / 255.f);
  EXPECT_FLOAT_EQ(e->tint.a, 64 / 255.f);
  EXPECT_EQ(e->area, (Rect{1, 2, 3, 4}));
  EXPECT_EQ(e->target, s->find("Later/Child"));
  ASSERT_NE(e->text, nullptr);
  EXPECT_EQ(e->text->text, "29");
  ASSERT_NE(e->picture, nullptr);
  EXPECT_EQ(e->picture->name, "Stars_3");
  EXPECT_EQ(e->mode, Mode::Fast);
  EXPECT_EQ(e->wheel.texture, s->find("Later"));
  EXPECT_FLOAT_EQ(e->wheel.alpha, 0.2f);
  ASSERT_EQ(e->wheels.size(), 2u);
  // Each list entry sets just one of its two keys: the first gives alpha, the second texture.
  // Leaving a key out is no error.
  EXPECT_FLOAT_EQ(e->wheels[0].alpha, 0.1f);
  EXPECT_EQ(e->wheels[1].texture, s->find("Later/Child"));
  EXPECT_EQ(e->names, (std::vector<std::string>{"a", "b"}));
  // Child does not mention shown itself. It counts as hidden because its parent Later is.
  EXPECT_FALSE(s->find("Later/Child")->shown());
  EXPECT_EQ(s->find("Later/Child")->path(), "Later/Child");
}

TEST_F(SceneFiles, IncludedPiecesAreWrittenOnceAndChangedPerScene) {
  g.scenes.write("parts/ui.toml", R"(
[[object]]
name = "Timer"
[[object.component]]
type = "OverlayText"
text = "30"
[[object]]
name = "Pointer"
[[object.component]]
type = "Everything"
target = "Timer"
)");
  // Both objects include the same part, whose objects become their children. The set block then
  // changes the text of one copy by its full path, so UI/Timer must keep 30 while UI2/Timer gets
  // 45.
  g.writeScene("s", R"(
[[object]]
include = "parts/ui"
name = "UI"
position = [5, 0, 0]
[[object]]
include = "parts/ui"
name = "UI2"
[[set]]
object = "UI2/Timer"
component = "OverlayText"
text = "45"
)");
  ASSERT_TRUE(g.load("s"));
  Scene* s = g.runtime->scene();
  EXPECT_EQ(s->find("UI/Timer")->get<OverlayText>()->text, "30");
  EXPECT_EQ(s->find("UI2/Timer")->get<OverlayText>()->text, "45");
  // A reference inside a piece names the piece's own object, not the first one in the scene.
  EXPECT_EQ(s->find("UI2/Pointer")->get<Everything>()->target, s->find("UI2/Timer"));
  EXPECT_EQ(s->find("UI")->localPosition().x, 5);
}

// Parts parsed once for the program serve only the text they came from: a part edited between
// two loads is read as it is now, and a broken one is refused on every load, not only the first.
TEST_F(SceneFiles, APartEditedBetweenLoadsLoadsAsItIsNow) {
  auto part = [](const std::string& text) {
    return "[[object]]\nname = \"Timer\"\n[[object.component]]\ntype = \"OverlayText\"\ntext = \"" + text + "\"\n";
  };
  // Looks the timer up anew on each call, since a load replaces the scene and a pointer kept from
  // the last one would dangle.
  auto timerText = [this] { return g.runtime->scene()->find("UI/Timer")->get<OverlayText>()->text; };
  g.writeScene("s", "[[object]]\ninclude = \"parts/ui\"\nname = \"UI\"\n");
  g.scenes.write("parts/ui.toml", part("30"));
  ASSERT_TRUE(g.load("s"));
  // The second load finds both files unchanged and must give the same result as the first.
  ASSERT_TRUE(g.load("s"));
  EXPECT_EQ(timerText(), "30");
  // Only the part changes and the scene's own text stays the same, so an unchanged scene file is
  // not enough to go by.
  g.scenes.write("parts/ui.toml", part("45"));
  ASSERT_TRUE(g.load("s"));
  EXPECT_EQ(timerText(), "45");
  g.scenes.write("parts/ui.toml", "[[object]]\nname = \"Timer\n");
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::string err;
    EXPECT_FALSE(g.runtime->loadSceneNow("s", &err));
    EXPECT_EQ(err.rfind("parts/ui.toml:2:", 0), 0u) << err;
  }
  g.scenes.write("parts/ui.toml", part("30"));
  ASSERT_TRUE(g.load("s"));
  EXPECT_EQ(timerText(), "30");
  // Short of memory the kept files go; the next load reads and parses them again.
  EXPECT_GE(forgetParsedSceneFiles(), 2u) << "the scene and its part";
  EXPECT_EQ(forgetParsedSceneFiles(), 0u);
  ASSERT_TRUE(g.load("s"));
  EXPECT_EQ(timerText(), "30");
}

struct BadScene {
  const char* what;
  const char* text;
  const char* expected;  // in the message, after "s.toml:LINE: "
  // Counted from 1, and it points at the offending key where there is one. A missing name has no
  // line of its own, so the object's header is named instead.
  int line;
};

TEST_F(SceneFiles, ErrorsNameTheFileTheLineAndWhatIsWrong) {
  // The large numbers sit just past a limit. 4294967296 is 2 to the power 32, which would become 0
  // if cut to 32 bits. 1e39 and 1e300 fit a double but exceed the largest float, about 3.4e38.
  const BadScene cases[] = {
      {"unknown component", "[[object]]\nname = \"A\"\n[[object.component]]\ntype = \"Nope\"\n", "unknown component 'Nope'", 4},
      {"unknown field", "[[object]]\nname = \"A\"\n[[object.component]]\ntype = \"Everything\"\ncolour = 3\n", "unknown field 'colour'", 5},
      {"bad value", "[[object]]\nname = \"A\"\n[[object.component]]\ntype = \"Everything\"\ncount = \"ten\"\n", "field 'count' wants a whole number", 5},
      {"int too big", "[[object]]\nname = \"A\"\n[[object.component]]\ntype = \"Everything\"\ncount = 4294967296\n", "fits 32 bits", 5},
      {"number past single precision", "[[object]]\nname = \"A\"\n[[object.component]]\ntype = \"Everything\"\nspeed = 1e300\n", "field 'speed' wants a number", 5},
      {"infinity", "[[object]]\nname = \"A\"\n[[object.component]]\ntype = \"Everything\"\nspeed = -inf\n", "field 'speed' wants a number", 5},
      {"position past single precision", "[[object]]\nname = \"A\"\nposition = [1, 2, 1e39]\n", "'position' wants [x, y, z]", 3},
      {"index past 32 bits", "[[object]]\nname = \"A\"\n[[object.component]]\ntype = \"Everything\"\n[[set]]\nobject = \"A\"\ncomponent = \"Everything\"\nindex = 4294967296\n", "'index' wants a whole number from 0", 8},
      {"bad enum", "[[object]]\nname = \"A\"\n[[object.component]]\ntype = \"Everything\"\nmode = \"warp\"\n", "one of off, slow, fast", 5},
      {"dangling reference", "[[object]]\nname = \"A\"\n[[object.component]]\ntype = \"Everything\"\ntarget = \"Ghost\"\n", "names no object 'Ghost'", 5},
      {"reference without the component", "[[object]]\nname = \"A\"\n[[object.component]]\ntype = \"Everything\"\ntext = \"A\"\n", "has no OverlayText", 5},
      {"unknown field in a record", "[[object]]\nname = \"A\"\n[[object.component]]\ntype = \"Everything\"\nwheel = { alfa = 1 }\n", "unknown field 'wheel.alfa'", 5},
      {"missing parent", "[[object]]\nname = \"A\"\nparent = \"B\"\n", "no object 'B' to be the parent", 3},
      {"no name", "[[object]]\nposition = [1, 2, 3]\n", "needs a 'name'", 1},
      {"bad position", "[[object]]\nname = \"A\"\nposition = [1, 2]\n", "'position' wants [x, y, z]", 3},
      {"unknown section", "[[thing]]\nname = \"A\"\n", "unknown section 'thing'", 1},
      {"syntax", "[[object]]\nname = \"A\n", "", 2},
      {"missing include", "[[object]]\ninclude = \"parts/none\"\n", "no scene part 'parts/none'", 2},
      {"include outside the scenes", "[[object]]\ninclude = \"../secret\"\n", "must be a scene part name", 2},
  };
  for (const BadScene& c : cases) {
    SCOPED_TRACE(c.what);
    std::string err = errorOf(c.text);
    std::string prefix = "s.toml:" + std::to_string(c.line) + ":";
    EXPECT_EQ(err.rfind(prefix, 0), 0u) << err;
    EXPECT_NE(err.find(c.expected), std::string::npos) << err;
  }
}

TEST_F(SceneFiles, IncludeCycleIsAnErrorInTheIncludingFile) {
  g.scenes.write("parts/a.toml", "[[object]]\ninclude = \"parts/b\"\n");
  g.scenes.write("parts/b.toml", "\n[[object]]\ninclude = \"parts/a\"\n");
  std::string err = errorOf("[[object]]\ninclude = \"parts/a\"\n");
  EXPECT_EQ(err.rfind("parts/b.toml:3:", 0), 0u) << err;
  EXPECT_NE(err.find("include cycle"), std::string::npos) << err;
}

TEST_F(SceneFiles, BrokenSceneLeavesTheCurrentSceneRunning) {
  g.writeScene("good", "[[object]]\nname = \"A\"\n");
  ASSERT_TRUE(g.load("good"));
  // Object B is valid and the fault comes after it, in its component. Nothing of the half-read
  // scene may replace the one in play.
  std::string err = errorOf("[[object]]\nname = \"B\"\n[[object.component]]\ntype = \"Nope\"\n");
  EXPECT_FALSE(err.empty());
  EXPECT_EQ(g.runtime->sceneName(), "good");
  EXPECT_NE(g.runtime->scene()->find("A"), nullptr);
}

TEST_F(SceneFiles, MissingPictureGivesNoPictureAndALogLine) {
  // Unlike a reference to a missing object, which refuses the whole scene, a missing picture lets
  // the load succeed. The field stays null and the log gives the file and line.
  g.writeScene("s", "[[object]]\nname = \"A\"\n[[object.component]]\ntype = \"OverlayImage\"\npicture = \"Nowhere\"\n");
  ASSERT_TRUE(g.load("s"));
  EXPECT_EQ(g.runtime->scene()->find("A")->get<OverlayImage>()->picture, nullptr);
  EXPECT_TRUE(g.log.contains("s.toml:5: no picture named 'Nowhere'"));
}

TEST_F(SceneFiles, SceneNamesCannotLeaveTheSceneFolder) {
  std::string err;
  EXPECT_FALSE(g.runtime->loadSceneNow("../etc/passwd", &err));
  // The message must be about the name itself, so the path is turned down as a name and not
  // reported as a missing file.
  EXPECT_NE(err.find("not a scene name"), std::string::npos);
}

namespace {
// Two classes that both answer to "Everything" in scene files.
class OtherEverything : public Component {
  ZB_COMPONENT_NAMED(OtherEverything, "Everything")
};
}  // namespace

TEST(Registry, ADuplicateNameIsAnErrorAtStartAndKeepsTheFirstClass) {
  TestGame g;
  g.registry.add<Everything>();
  // Adding a taken name does not fail here. The registry notes it, and the load further down
  // reports it.
  g.registry.add<OtherEverything>();
  g.registry.add<OverlayText>();  // the platform registered it already
  EXPECT_EQ(g.registry.duplicates(), (std::vector<std::string>{"Everything", "OverlayText"}));
  auto made = g.registry.make("Everything");
  // The cast tells the two classes apart, since OtherEverything does not derive from Everything.
  EXPECT_NE(dynamic_cast<Everything*>(made.get()), nullptr);

  // This scene uses no component at all, so the refusal comes from the state of the registry and
  // not from anything in the file.
  g.writeScene("start", "[[object]]\nname = \"A\"\n");
  std::string err;
  EXPECT_FALSE(g.runtime->loadSceneNow("start", &err));
  EXPECT_EQ(err, "component 'Everything' is registered twice, and 'OverlayText'");
  EXPECT_EQ(g.runtime->scene(), nullptr) << "no scene starts";
}

TEST(Registry, DistinctNamesPass) {
  TestGame g;
  g.registry.add<Everything>();
  // A passing check leaves the message as it was, so callers must go by the return value and not
  // by whether the string is empty.
  std::string err = "untouched";
  EXPECT_TRUE(g.registry.check(&err));
  EXPECT_EQ(err, "untouched");
  g.writeScene("start", "[[object]]\nname = \"A\"\n[[object.component]]\ntype = \"Everything\"\n");
  EXPECT_TRUE(g.load("start"));
}
