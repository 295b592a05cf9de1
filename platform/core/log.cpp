/*
 * Sends each line to standard error, to a captured list, or to both, with one mutex guarding the
 * switches, the list and the count.
 */
#include "platform/core/log.h"

#include <cstdio>

namespace zb {

void Log::line(std::string_view text) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Captured lines count too, and clearCaptured() leaves this total alone.
  ++count_;
  if (capture_) lines_.emplace_back(text);
  if (!capture_ || echo_) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fputc('\n', stderr);
  }
}

void Log::capture(bool on, bool echo) {
  std::lock_guard<std::mutex> lock(mutex_);
  capture_ = on;
  echo_ = echo;
}

// Returns a copy, so the caller can walk it while other threads go on logging.
std::vector<std::string> Log::captured() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lines_;
}

bool Log::contains(std::string_view fragment) const {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const auto& l : lines_)
    if (l.find(fragment) != std::string::npos) return true;
  return false;
}

void Log::clearCaptured() {
  std::lock_guard<std::mutex> lock(mutex_);
  lines_.clear();
}

size_t Log::count() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return count_;
}

}  // namespace zb
