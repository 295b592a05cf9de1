// What --stats reports at exit: start-up to the first presented frame, frames drawn and skipped,
// the median, 99th percentile and longest frame work time, and the peak memory. A frame's work
// runs from the start of its work to its presented swap; the pacing wait is not part of it, so
// the figures show what a frame costs, not how the display paces it. Given the scene each frame
// ran in, it also reports the longest frame of every scene and every frame over 50 ms, so a
// stall on the road through the screens says where it happened.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zb {

class FrameStats {
 public:
  // Work times are kept in 10 us buckets up to 100 ms and in 1 ms buckets from there to 2 s
  // (longer ones land in the last bucket, the longest is kept exactly): percentiles without a
  // growing list, so recording never allocates, in a table of under 50 KiB.
  static constexpr double kBucketMs = 0.01;
  static constexpr double kFineUpToMs = 100;
  static constexpr double kCoarseBucketMs = 1;
  static constexpr int kFineBuckets = 10000;
  static constexpr int kBuckets = kFineBuckets + 1900;

  void setStartupMs(double ms) { startupMs_ = ms; }
  // One frame's work in milliseconds; `drawn` is false for a frame the loop ran without drawing.
  void addFrame(double workMs, bool drawn);
  // The same, for loop frame `frame`, which began in scene `sceneAtStart` and ended in
  // `sceneAtEnd` (they differ on the frame that switched scenes). Allocates only for a scene not
  // seen before and for the first frames over the long-frame limit.
  void addFrame(double workMs, bool drawn, uint64_t frame, const std::string& sceneAtStart,
                const std::string& sceneAtEnd);

  double startupMs() const { return startupMs_; }
  uint64_t drawn() const { return drawn_; }
  uint64_t skipped() const { return skipped_; }
  // The work time that `fraction` (0..1) of the drawn frames do not exceed, to the bucket's
  // upper edge; 0 before any frame.
  double percentileMs(double fraction) const;
  double longestMs() const { return longestMs_; }

  // The line logged at exit, with the peak resident memory in MiB.
  std::string line(double peakMiB) const;

  // A frame longer than this is a stall the player sees.
  static constexpr double kLongFrameMs = 50;
  // Only the first ones are kept: a run that stalls everywhere is told by its figures already.
  static constexpr size_t kMaxLongFrames = 200;
  struct SceneFrames {
    std::string scene;  // "level_1", or "loading > level_1" for the frame that switched
    uint64_t frames = 0;
    double longestMs = 0;
    uint64_t longestFrame = 0;
  };
  struct LongFrame {
    uint64_t frame = 0;
    double ms = 0;
    size_t scene = 0;  // index into scenes()
  };
  // In the order the scenes were first met.
  const std::vector<SceneFrames>& scenes() const { return scenes_; }
  const std::vector<LongFrame>& longFrames() const { return long_; }
  uint64_t longFramesSeen() const { return longSeen_; }
  // The lines logged after line() when scenes were given: one per scene with its longest frame,
  // one per frame over kLongFrameMs, and a last one with their count.
  std::vector<std::string> sceneLines() const;

 private:
  double startupMs_ = -1;
  uint64_t drawn_ = 0, skipped_ = 0;
  double longestMs_ = 0;
  static int bucketOf(double ms);
  static double upperEdgeMs(int bucket);
  std::vector<uint32_t> counts_ = std::vector<uint32_t>(kBuckets);  // allocated once, here
  size_t sceneIndex(const std::string& sceneAtStart, const std::string& sceneAtEnd);
  std::vector<SceneFrames> scenes_;
  size_t lastScene_ = 0;
  std::vector<LongFrame> long_;
  uint64_t longSeen_ = 0;
};

// The process's peak resident memory so far, in MiB (0 where the system does not say).
double peakResidentMiB();

}  // namespace zb
