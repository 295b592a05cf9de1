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

}  // namespace
}  // namespace zb
