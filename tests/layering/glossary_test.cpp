// The glossary says what each of the game's components and fields is for in the words of the
// component's own header, and every file is named after the component it holds. Small cases first
// show that each check catches its drift; then the real glossary and sources are checked.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "app/game_app.h"
#include "platform/engine/engine.h"
#include "platform/physics/physics_system.h"
#include "platform/runtime/fields.h"
#include "platform/runtime/registry.h"
#include "platform/vehicle/vehicle_components.h"
#include "tests/layering/glossary.h"
#include "tests/layering/layering.h"

using namespace zb;
using namespace zb::test;

namespace {

// A file that cannot be opened gives an empty string, not an error, so the caller has to check for
// that.
std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The names of the fields a component describes, in order, each once.
class FieldNames : public Fields {
 public:
  // Filled by handing this object to a component's describe(). The overrides record the name alone
  // and leave the values untouched.
  std::vector<std::string> names;
  void field(const char* n, int&) override { add(n); }
  void field(const char* n, float&) override { add(n); }
  void field(const char* n, bool&) override { add(n); }
  void field(const char* n, std::string&) override { add(n); }
  void field(const char* n, Vec2&) override { add(n); }
  void field(const char* n, Vec3&) override { add(n); }
  void field(const char* n, Vec4&) override { add(n); }
  void field(const char* n, Color&) override { add(n); }
  void field(const char* n, Rect&) override { add(n); }
  void field(const char* n, std::vector<float>&) override { add(n); }
  void field(const char* n, std::vector<std::string>&) override { add(n); }
  void field(const char* n, SceneObject*&) override { add(n); }
  void field(const char* n, PictureRef&) override { add(n); }
  void componentRef(const char* n, const char*, std::function<bool(Component*)>) override { add(n); }
  void enumeration(const char* n, int&, const std::vector<EnumName>&) override { add(n); }
  // The callback is not run, so a record counts as one field under its own name and the fields
  // inside it are not asked of the glossary. Lists of records are treated the same way.
  void record(const char* n, const std::function<void(Fields&)>&) override { add(n); }
  void recordList(const char* n, const std::function<void(size_t)>&,
                  const std::function<void(size_t, Fields&)>&) override {
    add(n);
  }

 private:
  void add(const char* n) {
    // A component may describe the same name more than once, and the glossary needs it only once.
    // The search is linear, which keeps the order of description.
    if (std::find(names.begin(), names.end(), n) == names.end()) names.push_back(n);
  }
};

// The game folders' sources, as the layering test reads them.
GameSources readGameSources(const std::string& root) {
  GameSources out;
  for (auto& [path, text] : readSourceTree(root))
    if (inGameFolder(path)) out[path] = text;
  return out;
}

// The game's own components: everything the game registers beyond the engine's.
std::vector<ComponentFacts> gameComponents(const GameSources& sources) {
  // Two registries are filled, one with everything and one with the engine's parts alone, and the
  // difference is the game's. A new group of engine components has to be registered in `engine`
  // too, or the glossary will be asked to describe it.
  Registry all, engine;
  registerAllComponents(all);
  registerPlatformComponents(engine);
  registerPhysicsComponents(engine);
  registerVehicleComponents(engine);
  std::vector<ComponentFacts> out;
  for (const std::string& name : all.names()) {
    if (engine.has(name)) continue;
    // The header starts as a placeholder. If no source matches, it stays, with an empty first
    // line, and glossaryProblems() puts it into its "no header" message.
    ComponentFacts c{name, "(no file named " + headerFileName(name) + ")", "", {}};
    for (const auto& [path, text] : sources) {
      size_t slash = path.rfind('/');
      // Without a slash, npos + 1 wraps round to 0 and the whole path is compared.
      if (path.substr(slash + 1) != headerFileName(name)) continue;
      c.header = path;
      std::string first = text.substr(0, text.find('\n'));
      // A header that opens with anything but "// " leaves the first line empty, which is then
      // reported as missing.
      if (first.rfind("// ", 0) == 0) c.firstLine = first.substr(3);
    }
    FieldNames fields;
    // The fields come from a newly made component describing itself, so the list follows the code
    // without any scene being loaded.
    all.make(name)->describe(fields);
    c.fields = fields.names;
    out.push_back(c);
  }
  return out;
}

}  // namespace

TEST(Glossary, EachCheckCatchesItsDrift) {
  const std::vector<ComponentFacts> components = {
      {"elfreni", "driving/elfreni.h", "Handbrake button.", {"kol", "resim", "star1", "star2", "star3"}},
      {"image_home::anasayfa", "frontend/image_home.anasayfa.h", "Home page.", {}},
  };
  const std::string good =
      "# Glossary\n\n## driving/\n\n### `elfreni`\nHandbrake button.\n\nMore words.\n\n"
      "- `kol`: the linked object\n- `resim`: its picture\n- `star1`..`star3`: records\n\n### `image_home::anasayfa`\n\nHome page.\n";
  EXPECT_EQ(joinedLines(glossaryProblems(components, parseGlossary(good))), "");

  struct Case {
    const char* what;
    std::string from, to;
    std::string expected;
  };
  // Each case makes one replacement in the good text. In the last, the message's own text ends in
  // two newlines, as the component has no fields to list, and joinedLines() adds the third.
  const Case cases[] = {
      {"a text that drifted from the header", "Handbrake button.\n\nMore", "Hand brake.\n\nMore",
       "line 5: `elfreni` says \"Hand brake.\" but driving/elfreni.h begins \"Handbrake button.\"\n"},
      {"a field left out", "- `resim`: its picture\n", "", "line 5: `elfreni`: field `resim` is not listed\n"},
      {"a field the component lacks", "- `kol`:", "- `kolu`:",
       "line 5: `elfreni`: field `kol` is not listed\nline 5: `elfreni`: lists `kolu`, which the component does "
       "not have\n"},
      {"a run that stops short", "`star3`: records", "`star2`: records",
       "line 5: `elfreni`: field `star3` is not listed\n"},
      {"an entry for no component", "### `image_home::anasayfa`\n\nHome page.\n",
       "### `image_home::anasayfa`\n\nHome page.\n\n### `kontrolmobil`\nWheel.\n",
       "line 18: `kontrolmobil` is no component of the game\n"},
      {"a missing entry", "### `image_home::anasayfa`\n\nHome page.\n", "",
       "no entry for `image_home::anasayfa`; add:\n### `image_home::anasayfa`\nHome page.\n\n\n"},
  };
  for (const Case& c : cases) {
    // `from` must occur in the good text: otherwise find() gives npos and replace() throws, so a
    // case that no longer fits cannot pass unnoticed. Only the first occurrence is replaced.
    std::string text = good;
    text.replace(text.find(c.from), c.from.size(), c.to);
    EXPECT_EQ(joinedLines(glossaryProblems(components, parseGlossary(text))), c.expected) << c.what;
  }
}

TEST(FileNames, EachRuleCatchesItsFault) {
  const std::string one = "class elfreni : public Component {\n  ZB_COMPONENT(elfreni)\n};\n";
  // One file for each form that must pass: a component's header, its source without a macro, a
  // qualified name written with a dot, and a helper in snake_case.
  const GameSources clean = {
      {"driving/elfreni.h", one},
      {"driving/elfreni.cpp", "#include \"driving/elfreni.h\"\n"},
      {"frontend/image_home.anasayfa.h", "  ZB_COMPONENT_NAMED(anasayfa, \"image_home::anasayfa\")\n"},
      {"layout/layout_rule.h", "float place(float w);\n"},
  };
  EXPECT_EQ(joinedLines(fileNameProblems(clean)), "");

  struct Case {
    const char* what;
    std::string path, text, expected;
  };
  const Case cases[] = {
      {"two components in one header", "levelplay/level_select.h",
       "  ZB_COMPONENT(PageButton)\n  ZB_COMPONENT(BackKey)\n",
       "levelplay/level_select.h: holds 2 components (PageButton, BackKey)"},
      {"a component not named by its file", "levelplay/progress.h", "  ZB_COMPONENT(GameManager)\n",
       "levelplay/progress.h: holds `GameManager`, so is named GameManager.h"},
      {"a qualified name written otherwise", "frontend/anasayfa_images.h",
       "  ZB_COMPONENT_NAMED(anasayfa, \"image_home::anasayfa\")\n",
       "frontend/anasayfa_images.h: holds `image_home::anasayfa`, so is named image_home.anasayfa.h"},
      {"a helper header in capitals", "layout/LayoutRule.h", "float place(float w);\n",
       "layout/LayoutRule.h: holds no component, so is named in lower snake_case"},
      {"a helper source in capitals", "driving/SteerText.cpp", "int x;\n",
       "driving/SteerText.cpp: holds no component, so is named in lower snake_case"},
  };
  for (const Case& c : cases) {
    // The faulty file joins a copy of the clean set, so the one expected line can come only from
    // it.
    GameSources t = clean;
    t[c.path] = c.text;
    EXPECT_EQ(joinedLines(fileNameProblems(t)), c.expected + "\n") << c.what;
  }
}

TEST(Glossary, SaysWhatEveryGameComponentIsFor) {
  GameSources sources = readGameSources(ZB_SOURCE_DIR);
  std::vector<ComponentFacts> components = gameComponents(sources);
  // A much shorter list would mean that registration went wrong. Stopping here gives that reason
  // instead of a long list of entries said to belong to no component.
  ASSERT_GT(components.size(), 40u) << "the game's components were not found";
  std::string glossary = readFile(std::filesystem::path(ZB_SOURCE_DIR) / "docs/GLOSSARY.md");
  ASSERT_FALSE(glossary.empty()) << "docs/GLOSSARY.md is missing";
  EXPECT_EQ(joinedLines(glossaryProblems(components, parseGlossary(glossary))), "");
}

TEST(FileNames, EveryGameFileIsNamedAfterItsComponent) {
  GameSources sources = readGameSources(ZB_SOURCE_DIR);
  // With no sources there would be no problems either, and the check would pass without having
  // looked at anything. One file known to exist shows that the tree was really read.
  ASSERT_TRUE(sources.count("levelplay/arabacarpma.h"));
  EXPECT_EQ(joinedLines(fileNameProblems(sources)), "");
}
