/*
 * Gathers frame times into a histogram of drawn frames and a separate record per scene, then
 * formats both as text lines. The longer addFrame feeds both, while the shorter one feeds the
 * histogram alone. Percentiles are read back from bucket edges, so they are estimates that cost no
 * stored samples. Long frames refer to their scene by index, which holds because scenes are only
 * ever appended here.
 */
#include "platform/window/frame_stats.h"

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zb {

void FrameStats::addFrame(double workMs, bool drawn) {
  if (!drawn) {
    ++skipped_;
    return;
  }
  ++drawn_;
  // Written as a negated test so that NaN becomes 0 along with negative times; NaN would otherwise
  // reach the integer cast in bucketOf().
  if (!(workMs >= 0)) workMs = 0;
  longestMs_ = std::max(longestMs_, workMs);
  ++counts_[static_cast<size_t>(bucketOf(workMs))];
}

void FrameStats::addFrame(double workMs, bool drawn, uint64_t frame, const std::string& sceneAtStart,
                          const std::string& sceneAtEnd) {
  addFrame(workMs, drawn);
  // The call above cleaned only its own copy of the time.
  if (!(workMs >= 0)) workMs = 0;
  const size_t i = sceneIndex(sceneAtStart, sceneAtEnd);
  SceneFrames& s = scenes_[i];
  ++s.frames;
  // The first frame is taken even at 0 ms, so longestFrame names a real frame.
  if (workMs > s.longestMs || s.frames == 1) {
    s.longestMs = workMs;
    s.longestFrame = frame;
  }
  // Drawn or not: a frame that kept the player waiting is a stall either way.
  if (workMs > kLongFrameMs) {
    // Counts on after the list is full, so the total in sceneLines() can exceed the long frames it
    // lists.
    ++longSeen_;
    if (long_.size() < kMaxLongFrames) long_.push_back({frame, workMs, i});
  }
}

size_t FrameStats::sceneIndex(const std::string& sceneAtStart, const std::string& sceneAtEnd) {
  auto same = [&](const SceneFrames& s) {
    if (sceneAtStart == sceneAtEnd) return s.scene == sceneAtStart;
    // "start > end", compared without building it.
    return s.scene.size() == sceneAtStart.size() + 3 + sceneAtEnd.size() && s.scene.starts_with(sceneAtStart) &&
           s.scene.compare(sceneAtStart.size(), 3, " > ") == 0 && s.scene.ends_with(sceneAtEnd);
  };
  // Frames come in runs of one scene: the last one is nearly always the one.
  if (lastScene_ < scenes_.size() && same(scenes_[lastScene_])) return lastScene_;
  // A frame that changed scene gets its own entry, "a > b", apart from those of "a" and "b".
  for (size_t i = 0; i < scenes_.size(); ++i)
    if (same(scenes_[i])) return lastScene_ = i;
  SceneFrames added;
  added.scene = sceneAtStart;
  if (sceneAtStart != sceneAtEnd) {
    added.scene += " > ";
    added.scene += sceneAtEnd;
  }
  scenes_.push_back(std::move(added));
  return lastScene_ = scenes_.size() - 1;
}

std::vector<std::string> FrameStats::sceneLines() const {
  std::vector<std::string> lines;
  char text[160];
  for (const SceneFrames& s : scenes_) {
    std::snprintf(text, sizeof text, "stats: scene %s: frames %llu, longest %.2f ms (frame %llu)", s.scene.c_str(),
                  static_cast<unsigned long long>(s.frames), s.longestMs,
                  static_cast<unsigned long long>(s.longestFrame));
    lines.emplace_back(text);
  }
  for (const LongFrame& f : long_) {
    std::snprintf(text, sizeof text, "stats: long frame %llu: %.2f ms in %s", static_cast<unsigned long long>(f.frame),
                  f.ms, scenes_[f.scene].scene.c_str());
    lines.emplace_back(text);
  }
  // Without scene entries, as when only the shorter addFrame was used, there is no total line
  // either.
  if (!scenes_.empty()) {
    std::snprintf(text, sizeof text, "stats: frames over %.0f ms: %llu", kLongFrameMs,
                  static_cast<unsigned long long>(longSeen_));
    lines.emplace_back(text);
  }
  return lines;
}

int FrameStats::bucketOf(double ms) {
  const double b = ms < kFineUpToMs ? std::floor(ms / kBucketMs)
                                    : kFineBuckets + std::floor((ms - kFineUpToMs) / kCoarseBucketMs);
  // The cap is applied before the cast, since a huge or infinite time would not fit an int.
  return static_cast<int>(std::min(b, static_cast<double>(kBuckets - 1)));
}

double FrameStats::upperEdgeMs(int bucket) {
  // Mirrors bucketOf(): the two must change together, or percentiles no longer match the counts.
  return bucket < kFineBuckets ? (bucket + 1) * kBucketMs : kFineUpToMs + (bucket - kFineBuckets + 1) * kCoarseBucketMs;
}

double FrameStats::percentileMs(double fraction) const {
  if (drawn_ == 0) return 0;
  fraction = std::clamp(fraction, 0.0, 1.0);
  // The smallest time that at least this share of the frames stayed within (nearest rank).
  uint64_t rank = std::max<uint64_t>(1, static_cast<uint64_t>(std::ceil(fraction * static_cast<double>(drawn_))));
  // Walks up from the shortest times until rank frames are covered: with 5 drawn and fraction 0.5,
  // ceil(2.5) gives rank 3, the median. Capping the edge at longestMs_ keeps a percentile from
  // exceeding the longest frame.
  uint64_t seen = 0;
  for (int i = 0; i < kBuckets; ++i) {
    seen += counts_[static_cast<size_t>(i)];
    // The last bucket holds everything longer; the longest frame is its only exact figure.
    if (seen >= rank) return i == kBuckets - 1 ? longestMs_ : std::min(upperEdgeMs(i), longestMs_);
  }
  return longestMs_;
}

std::string FrameStats::line(double peakMiB) const {
  char text[320];
  std::snprintf(text, sizeof text,
                "stats: first frame presented %.1f ms after start; frames drawn %llu, skipped %llu; frame work "
                "median %.2f ms, 99th percentile %.2f ms, longest %.2f ms; peak memory %.1f MiB",
                startupMs_, static_cast<unsigned long long>(drawn_), static_cast<unsigned long long>(skipped_),
                percentileMs(0.5), percentileMs(0.99), longestMs_, peakMiB);
  return text;
}

double peakResidentMiB() {
  struct rusage ru {};
  if (getrusage(RUSAGE_SELF, &ru) != 0) return 0;
  return static_cast<double>(ru.ru_maxrss) / 1024.0;  // Linux gives kilobytes
}

}  // namespace zb
