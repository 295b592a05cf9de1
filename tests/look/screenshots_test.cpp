// The screenshot tool, run as a player's build would be: every screen at both sizes, and a level's
// start, top-down and cab views, each picture the size asked for and showing something (not one
// flat colour, not the same as another), without a display.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string_view>
#include <vector>

#include "platform/render/sdl_image_decoder.h"
#include "tests/look/game_run.h"
#include "tests/support/temp_dir.h"

using namespace zb;
using namespace zb::test;

namespace {

// Runs the tool with `what` at both sizes and checks the pictures `names` at each.
void picturesShow(const std::vector<std::string>& what, const std::vector<const char*>& names) {
  TempDir out;
  std::vector<std::string> cmd = {"bash",  std::string(ZB_SOURCE_DIR) + "/tools/screenshots.sh",
                                  "--game", ZB_GAME_BINARY,
                                  "--out",  out.path(),
                                  "--size", "1280x720",
                                  "--size", "2400x1080"};
  cmd.insert(cmd.end(), what.begin(), what.end());
  ProgramRun r = runProgram(cmd);
  ASSERT_EQ(r.code, 0) << r.err;
  auto decoder = makeSdlImageDecoder();
  for (auto [w, h] : {std::pair{1280, 720}, std::pair{2400, 1080}}) {
    // Pictures told apart by a hash of their pixels (comparing the pixel vectors themselves trips a
    // false GCC 12 warning at -O3).
    std::set<size_t> seen;
    for (const char* name : names) {
      std::string file = std::string(name) + "-" + std::to_string(w) + "x" + std::to_string(h) + ".png";
      SCOPED_TRACE(file);
      std::string err;
      PictureRef pic = decoder->load(out.path() + "/" + file, file, &err);
      ASSERT_NE(pic, nullptr) << err;
      EXPECT_EQ(pic->width, w);
      EXPECT_EQ(pic->height, h);
      std::set<uint32_t> colours;
      for (size_t i = 0; i + 3 < pic->rgba.size() && colours.size() < 64; i += 4 * 97)
        colours.insert(static_cast<uint32_t>(pic->rgba[i]) << 16 | pic->rgba[i + 1] << 8 | pic->rgba[i + 2]);
      EXPECT_GE(colours.size(), 64u) << "hardly more than one flat colour";
      std::string_view pixels(reinterpret_cast<const char*>(pic->rgba.data()), pic->rgba.size());
      EXPECT_TRUE(seen.insert(std::hash<std::string_view>{}(pixels)).second) << "the same picture as another screen";
    }
  }
}

}  // namespace

TEST(Screenshots, EveryScreenAtBothSizesShowsAPicture) {
  picturesShow({"--screens"}, {"home", "level_select", "level", "pause", "won"});
}

TEST(Screenshots, ALevelFromItsStartFromAboveAndFromTheCab) {
  picturesShow({"--levels", "--level", "level_9"}, {"level_9-start", "level_9-top", "level_9-cab"});
}
