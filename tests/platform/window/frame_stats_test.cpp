// The --stats figures: percentiles of the drawn frames' work, skipped frames counted apart.
#include <gtest/gtest.h>

#include "platform/window/frame_stats.h"

namespace zb {
namespace {

TEST(FrameStats, MedianPercentileAndLongestOfTheDrawnFrames) {
  FrameStats s;
  // 98 frames of 4 ms, one of 9 ms, one of 40 ms: the median is 4, the 99th percentile the 9 ms
  // frame (rank 99 of 100), the longest the 40 ms one.
  for (int i = 0; i < 98; ++i) s.addFrame(4.0, true);
  s.addFrame(9.0, true);
  s.addFrame(40.0, true);
  s.addFrame(500.0, false);  // a frame that drew nothing is counted, but not as work
  EXPECT_EQ(s.drawn(), 100u);
  EXPECT_EQ(s.skipped(), 1u);
  EXPECT_NEAR(s.percentileMs(0.5), 4.0, FrameStats::kBucketMs);
  EXPECT_NEAR(s.percentileMs(0.99), 9.0, FrameStats::kBucketMs);
  EXPECT_NEAR(s.percentileMs(1.0), 40.0, FrameStats::kBucketMs);
  EXPECT_DOUBLE_EQ(s.longestMs(), 40.0);
}

// Past 100 ms the buckets are a millisecond wide: a stalled frame still shows its length.
TEST(FrameStats, LongFramesArePlacedToTheMillisecond) {
  FrameStats s;
  for (int i = 0; i < 10; ++i) s.addFrame(150.4, true);
  s.addFrame(1800.0, true);
  EXPECT_NEAR(s.percentileMs(0.5), 150.4, FrameStats::kCoarseBucketMs);
  EXPECT_GE(s.percentileMs(0.5), 150.4);
  EXPECT_DOUBLE_EQ(s.percentileMs(1.0), 1800.0);
}

TEST(FrameStats, FramesLongerThanTheBucketsKeepTheirLengthAsLongest) {
  FrameStats s;
  s.addFrame(24000.0, true);  // a frame loop frozen for 24 s must show as such
  s.addFrame(-1.0, true);     // a clock that stepped back counts as no work, not as a crash
  EXPECT_DOUBLE_EQ(s.longestMs(), 24000.0);
  EXPECT_DOUBLE_EQ(s.percentileMs(1.0), 24000.0);
  EXPECT_NEAR(s.percentileMs(0.5), 0.0, FrameStats::kBucketMs);
}

TEST(FrameStats, TheLineNamesEveryFigure) {
  FrameStats s;
  EXPECT_EQ(s.percentileMs(0.5), 0.0) << "no frames yet";
  s.setStartupMs(81.5);
  s.addFrame(2.5, true);
  s.addFrame(0, false);
  const std::string line = s.line(96.25);
  for (const char* part : {"stats: first frame presented 81.5 ms after start", "frames drawn 1, skipped 1",
                           "median 2.50 ms", "99th percentile 2.50 ms", "longest 2.50 ms", "peak memory 96.2 MiB"})
    EXPECT_NE(line.find(part), std::string::npos) << part << " in: " << line;
}

// The road through the screens: each scene's longest frame, the frame that switched scenes apart
// from both, and every frame over 50 ms with its number and scene, drawn or not.
TEST(FrameStats, ScenesKeepTheirLongestFrameAndLongFramesSayWhere) {
  FrameStats s;
  struct Frame {
    double ms;
    bool drawn;
    const char* start;
    const char* end;
  };
  const Frame road[] = {
      {8, true, "main_menu", "main_menu"},    {12, true, "main_menu", "main_menu"}, {70, true, "main_menu", "loading"},
      {5, true, "loading", "loading"},        {146, true, "loading", "level_1"},    {20, true, "level_1", "level_1"},
      {50, true, "level_1", "level_1"},       {61, false, "level_1", "level_1"},   {9, true, "main_menu", "main_menu"},
  };
  uint64_t frame = 0;
  for (const Frame& f : road) s.addFrame(f.ms, f.drawn, ++frame, f.start, f.end);

  struct Want {
    const char* scene;
    uint64_t frames;
    double longest;
    uint64_t at;
  };
  const Want want[] = {{"main_menu", 3, 12, 2},
                       {"main_menu > loading", 1, 70, 3},
                       {"loading", 1, 5, 4},
                       {"loading > level_1", 1, 146, 5},
                       {"level_1", 3, 61, 8}};
  ASSERT_EQ(s.scenes().size(), std::size(want));
  for (size_t i = 0; i < std::size(want); ++i) {
    EXPECT_EQ(s.scenes()[i].scene, want[i].scene);
    EXPECT_EQ(s.scenes()[i].frames, want[i].frames) << want[i].scene;
    EXPECT_DOUBLE_EQ(s.scenes()[i].longestMs, want[i].longest) << want[i].scene;
    EXPECT_EQ(s.scenes()[i].longestFrame, want[i].at) << want[i].scene;
  }
  // 50 ms itself is within the budget.
  ASSERT_EQ(s.longFrames().size(), 3u);
  EXPECT_EQ(s.longFrames()[0].frame, 3u);
  EXPECT_EQ(s.longFrames()[1].frame, 5u);
  EXPECT_EQ(s.longFrames()[2].frame, 8u);
  const std::vector<std::string> lines = s.sceneLines();
  auto has = [&](const std::string& text) {
    for (const std::string& l : lines)
      if (l == text) return true;
    return false;
  };
  EXPECT_TRUE(has("stats: scene loading > level_1: frames 1, longest 146.00 ms (frame 5)"));
  EXPECT_TRUE(has("stats: long frame 5: 146.00 ms in loading > level_1"));
  EXPECT_TRUE(has("stats: long frame 8: 61.00 ms in level_1"));
  EXPECT_TRUE(has("stats: frames over 50 ms: 3"));
}

// A run that stalls on every frame keeps only the first long frames, but counts them all.
TEST(FrameStats, LongFramesAreBoundedButAllCounted) {
  FrameStats s;
  const uint64_t n = FrameStats::kMaxLongFrames + 50;
  for (uint64_t f = 1; f <= n; ++f) s.addFrame(80, true, f, "level_3", "level_3");
  EXPECT_EQ(s.longFrames().size(), FrameStats::kMaxLongFrames);
  EXPECT_EQ(s.longFrames().back().frame, FrameStats::kMaxLongFrames);
  EXPECT_EQ(s.longFramesSeen(), n);
  EXPECT_EQ(s.drawn(), n);
}

}  // namespace
}  // namespace zb
