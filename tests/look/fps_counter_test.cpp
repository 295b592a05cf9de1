// The frame-rate counter: its figure from the real clock, the F key and the --fps flag, and that
// it stays out of the game (a screen layer only, gone with the counter).
#include "app/fps_counter.h"

#include <gtest/gtest.h>

#include "platform/runtime/program.h"
#include "tests/look/game_run.h"
#include "tests/support/temp_dir.h"

using namespace zb;
using namespace zb::test;

namespace {

// The returned function keeps a pointer to this object, so the clock must stay in place and
// outlive the counter. The tests declare it first for that reason.
struct FakeClock {
  double now = 100;
  FpsCounter::Clock fn() {
    return [this] { return now; };
  }
};

// Moves the real clock by dt but always reports a game step of 1/60 s, so a counter that used the
// game step would read 60 whatever dt is.
void step(FpsCounter& c, FakeClock& clock, double dt, const InputState& in = {}) {
  clock.now += dt;
  ScreenLayerTake take;
  c.frame(in, 1280, 720, 1.0 / 60, take);
}

// A key that goes down is also held in that same frame, so the input fills both sets.
InputState pressed(const char* key) {
  InputState in;
  in.keysWentDown.insert(key);
  in.keysHeld.insert(key);
  return in;
}

std::vector<ScreenLayerDraw> drawn(FpsCounter& c, int w = 1280, int h = 720) {
  std::vector<ScreenLayerDraw> out;
  c.draw(w, h, out);
  return out;
}

}  // namespace

TEST(FpsCounter, CountsFramesOverTheRealTimeNotTheGameStep) {
  Program program;
  FakeClock clock;
  FpsCounter c(program, true, {}, clock.fn());
  EXPECT_EQ(c.text(), "-- fps");
  // The layer is told 1/60 s each frame, but the clock says 1/24 s passed: the figure is 24.
  for (int i = 0; i < 14; ++i) step(c, clock, 1.0 / 24);
  EXPECT_EQ(c.text(), "24 fps");
  // 80 steps of 1/75 s last about 1.07 s, by which time the 24 fps frames must have dropped out of
  // the figure.
  for (int i = 0; i < 80; ++i) step(c, clock, 1.0 / 75);
  EXPECT_EQ(c.text(), "75 fps");
}

TEST(FpsCounter, TheFKeySwitchesItExceptWhileTyping) {
  Program program;
  FakeClock clock;
  bool typing = false;
  // The lambda holds typing by reference, so changing the local variable below changes what the
  // counter sees at its next frame.
  FpsCounter c(program, false, [&typing] { return typing; }, clock.fn());
  EXPECT_TRUE(drawn(c).empty());
  step(c, clock, 0.02, pressed("F"));
  EXPECT_TRUE(c.shown());
  step(c, clock, 0.02, pressed("G"));
  EXPECT_TRUE(c.shown());
  typing = true;
  step(c, clock, 0.02, pressed("F"));
  EXPECT_TRUE(c.shown()) << "an F typed into a text field is a letter";
  typing = false;
  step(c, clock, 0.02, pressed("F"));
  EXPECT_FALSE(c.shown());
  EXPECT_TRUE(drawn(c).empty());
}

TEST(FpsCounter, SitsInTheTopRightCornerOnEveryScreen) {
  Program program;
  FakeClock clock;
  FpsCounter c(program, true, {}, clock.fn());
  for (auto [w, h] : {std::pair{1280, 720}, std::pair{2400, 1080}, std::pair{480, 800}}) {
    std::vector<ScreenLayerDraw> d = drawn(c, w, h);
    // The order counts: the panel comes first and the text second, so the text is drawn on top.
    ASSERT_EQ(d.size(), 2u);
    const Rect& panel = d[0].draw.rect;
    EXPECT_EQ(d[0].draw.kind, OverlayDraw::Image);
    // The origin is bottom-left, so high y means near the top. At 1280x720 the panel must start
    // right of x 896 and above y 612.
    EXPECT_GT(panel.x, w * 0.7f);
    EXPECT_LE(panel.x + panel.width, w);
    EXPECT_GT(panel.y, h * 0.85f);
    EXPECT_LE(panel.y + panel.height, h);
    EXPECT_EQ(d[1].draw.kind, OverlayDraw::Text);
    EXPECT_EQ(d[1].draw.text, "-- fps");
    EXPECT_TRUE(panel.contains(d[1].draw.position)) << "the figure stands on its panel";
  }
}

TEST(FpsCounter, IsAScreenLayerOnlyWhileItLives) {
  Program program;
  {
    // A hidden counter is registered too. The constructor adds it to the program's layers and the
    // end of this block takes it out, so the program must outlive it.
    FpsCounter c(program, false);
    ASSERT_EQ(program.screenLayers.size(), 1u);
    EXPECT_EQ(program.screenLayers[0], &c);
  }
  EXPECT_TRUE(program.screenLayers.empty());
}

TEST(FpsCounter, TheGameShowsItWithTheFlagOrAfterTheKey) {
  TempDir d;
  // Runs 40 frames so that frame 35, where the overlays are dumped, is reached; extra arguments go
  // at the end.
  auto run = [&](std::vector<std::string> extra) {
    std::vector<std::string> args = {ZB_GAME_BINARY, "--headless", "--scene", "level_1", "--frames", "40",
                                     "--dump-overlays", "--at-frame", "35", "--data-dir", d.path()};
    args.insert(args.end(), extra.begin(), extra.end());
    ProgramRun r = runProgram(args);
    EXPECT_EQ(r.code, 0) << r.err;
    return r.out;
  };
  // The leading newline ties the match to a dump line that begins with "fps ", not to the same
  // letters elsewhere in the output.
  EXPECT_EQ(run({}).find("\nfps "), std::string::npos) << "off unless asked for";
  std::string flagged = run({"--fps"});
  EXPECT_NE(flagged.find("\nfps "), std::string::npos) << flagged;
  // F goes down at frame 10 and up at 11, well before the dump, and so counts as one switch: on
  // without the flag, off with it.
  std::string script = d.write("f.txt", "10 key down F\n11 key up F\n");
  EXPECT_NE(run({"--input", script}).find("\nfps "), std::string::npos);
  EXPECT_EQ(run({"--fps", "--input", script}).find("\nfps "), std::string::npos) << "the key switches it off again";
}
