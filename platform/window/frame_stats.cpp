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
  if (!(workMs >= 0)) workMs = 0;
  longestMs_ = std::max(longestMs_, workMs);
  ++counts_[static_cast<size_t>(bucketOf(workMs))];
}

int FrameStats::bucketOf(double ms) {
  const double b = ms < kFineUpToMs ? std::floor(ms / kBucketMs)
                                    : kFineBuckets + std::floor((ms - kFineUpToMs) / kCoarseBucketMs);
  return static_cast<int>(std::min(b, static_cast<double>(kBuckets - 1)));
}

double FrameStats::upperEdgeMs(int bucket) {
  return bucket < kFineBuckets ? (bucket + 1) * kBucketMs : kFineUpToMs + (bucket - kFineBuckets + 1) * kCoarseBucketMs;
}

double FrameStats::percentileMs(double fraction) const {
  if (drawn_ == 0) return 0;
  fraction = std::clamp(fraction, 0.0, 1.0);
  // The smallest time that at least this share of the frames stayed within (nearest rank).
  uint64_t rank = std::max<uint64_t>(1, static_cast<uint64_t>(std::ceil(fraction * static_cast<double>(drawn_))));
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
