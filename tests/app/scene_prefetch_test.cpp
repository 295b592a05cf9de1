// The start-up prefetch: which names of the first scene's files reach the picture store before
// the scene loads, and that a hostile scene folder costs it nothing but a bounded scan.
#include "app/scene_prefetch.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/core/log.h"
#include "platform/render/picture.h"
#include "platform/render/sdl_image_decoder.h"
#include "platform/window/frontend.h"
#include "tests/support/temp_dir.h"

using namespace zb;

namespace {

// Builds a scene reader over a map instead of a folder. The map is captured by value, so a reader
// made from a temporary map stays valid; `asked` is captured as a pointer, so that vector has to
// outlive the reader. Names are recorded before the lookup, so requests for absent files count as
// well.
SceneFileReader filesIn(const std::map<std::string, std::string>& files, std::vector<std::string>* asked = nullptr) {
  return [files, asked](const std::string& name, std::string* text, bool* missing, std::string* why) {
    if (asked) asked->push_back(name);
    auto it = files.find(name);
    *missing = it == files.end();
    // An absent name is reported through `*missing` together with a false result, and `*text`
    // keeps whatever it held.
    if (*missing) return false;
    *text = it->second;
    return true;
  };
}

TEST(ScenePrefetch, FindsTheQuotedNamesOfTheSceneAndItsParts) {
  struct Case {
    const char* what;
    std::map<std::string, std::string> files;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"fields and parts, each name once, in the order met",
       {{"home", "[[object]]\nname = \"Background\"\n[[object.component]]\npicture = \"home_bg\"\n"
                 "[[object]]\ninclude = \"parts/buttons\"\n[[object]]\npicture = \"home_bg\"\n"},
        {"parts/buttons", "[[object]]\nname = \"Start\"\npicture = \"home_start\"\nlist = [\"a_1\", \"b-2\"]\n"}},
       {"Background", "home_bg", "Start", "home_start", "a_1", "b-2"}},
      {"comments, literal strings, escapes and sentences name nothing",
       {{"home", "# picture = \"in_comment\"\nx = 'lit \"inside\"'\ny = \"esc\\\"aped\"\nz = \"TRY OUR NEW GAME!\"\n"
                 "w = \"LOADING..\"\nv = \"../up\"\nu = \"ok\" # \"trailing\"\n"}},
       {"ok"}},
      {"a part that is missing, climbs out or includes itself is passed over",
       {{"home", "include = \"parts/gone\"\ninclude = \"../secret\"\ninclude = \"/abs\"\ninclude = \"parts/loop\"\n"},
        {"parts/loop", "include = \"parts/loop\"\ninclude = \"home\"\npicture = \"looped\"\n"}},
       {"looped"}},
      {"an unclosed string ends the names of its line only",
       {{"home", "a = \"open\nb = \"closed\"\n"}},
       {"closed"}},
  };
  // Whole vectors are compared, so the order and a repeated name matter: "home_bg" stands twice in
  // the first case's home file and must come back once, while the include value "parts/buttons"
  // must not come back at all.
  for (const Case& c : cases) EXPECT_EQ(quotedSceneNames(filesIn(c.files), "home"), c.names) << c.what;
}

TEST(ScenePrefetch, AHostileSceneFolderIsScannedWithinBounds) {
  // Every part includes two more and names words of its own: the scan stops at its bounds.
  std::map<std::string, std::string> files;
  files["home"] = "include = \"parts/p0\"\n";
  // Part i includes parts 2i+1 and 2i+2, a tree that doubles at each level: p0 asks for p1 and p2,
  // p1 for p3 and p4. Only p0 to p499 exist, so from p249 on the includes reach absent files too
  // (p249 asks for p499 and p500).
  for (int i = 0; i < 500; ++i) {
    std::string part = "include = \"parts/p";
    part += std::to_string(2 * i + 1);
    part += "\"\ninclude = \"parts/p";
    part += std::to_string(2 * i + 2);
    part += "\"\n";
    for (int w = 0; w < 40; ++w) {
      // Both i and w go into the word, so all 500 * 40 = 20000 words differ and dropping
      // duplicates cannot keep the list short.
      part += "w = \"word_";
      part += std::to_string(i);
      part += '_';
      part += std::to_string(w);
      part += "\"\n";
    }
    files["parts/p" + std::to_string(i)] = part;
  }
  std::vector<std::string> asked;
  std::vector<std::string> names = quotedSceneNames(filesIn(files, &asked), "home");
  // The file count is only an upper limit, since the name limit may end the scan first; the name
  // count must hit its limit exactly.
  EXPECT_LE(asked.size(), kPrefetchMaxFiles);
  EXPECT_EQ(names.size(), kPrefetchMaxNames);
  EXPECT_TRUE(quotedSceneNames(filesIn(files), "../home").empty()) << "the scene name itself is checked";
}

TEST(ScenePrefetch, TheScenesPicturesAreInTheStoreBeforeItLoads) {
  test::TempDir dir;
  std::string err;
  // 4 x 4 pixels of 4 bytes, 64 bytes in all, each set to 200.
  const std::vector<uint8_t> red(4 * 4 * 4, 200);
  ASSERT_TRUE(writePng(dir.path() + "/home_bg.png", red, 4, 4, &err)) << err;
  ASSERT_TRUE(writePng(dir.path() + "/unused.png", red, 4, 4, &err)) << err;
  // The store is given plain pointers to the decoder and the log, so both are declared ahead of it
  // and destroyed after it.
  std::unique_ptr<ImageDecoder> decoder = makeSdlImageDecoder();
  Log log;
  PictureStore pictures(decoder.get(), &log);
  pictures.addFolder(dir.path());
  // Three quoted names are offered but only "home_bg" has a file in the folder, so the expected
  // count of 1 is of pictures found, not of names tried.
  auto read = filesIn({{"home", "picture = \"home_bg\"\nname = \"Background\"\ntext = \"missing_pic\"\n"}});
  EXPECT_EQ(prefetchScenePictures(read, "home", pictures), 1u);
  // Found again (as the scene's load will) it is the same picture, decoded once.
  EXPECT_EQ(pictures.size(), 1u) << "only the named picture, not the folder's others";
  PictureRef pic = pictures.find("home_bg");
  ASSERT_TRUE(pic);
  ASSERT_TRUE(pic->ensurePixels());
  EXPECT_EQ(pic->width, 4);
  // Compares addresses, not pixels: a second lookup must hand back the same object.
  EXPECT_EQ(pic.get(), pictures.find("home_bg").get());
}

}  // namespace
