// The game's log: plain text lines with no levels, to standard error unless a test captures them.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace zb {

class Log {
 public:
  // Writes one line. Safe from any thread (download workers log too).
  void line(std::string_view text);

  // Tests keep the lines instead of printing them; `echo` also prints them.
  void capture(bool on, bool echo = false);
  std::vector<std::string> captured() const;
  bool contains(std::string_view fragment) const;
  void clearCaptured();

  // Counts lines written since start; the soak and scene checks use it to spot warnings.
  size_t count() const;

 private:
  mutable std::mutex mutex_;
  bool capture_ = false;
  bool echo_ = true;
  std::vector<std::string> lines_;
  size_t count_ = 0;
};

}  // namespace zb
