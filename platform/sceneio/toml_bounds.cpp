#include "platform/sceneio/toml_bounds.h"

#include <array>
#include <vector>

namespace zb {

namespace {

// Bytes the pass has nothing to do with: all but newlines, comments, quotes and the punctuation
// of tables, lists, dotted keys and values.
constexpr auto kPlain = [] {
  std::array<bool, 256> plain{};
  for (int c = 0; c < 256; ++c) plain[c] = true;
  for (unsigned char c : std::string_view("\n#\"'[]{}.=,")) plain[c] = false;
  return plain;
}();

// A light pass over the text that knows only what changes nesting: strings (whose dots and
// brackets count for nothing), comments, table headers, dotted keys, '=' and the brackets of
// values. It never recurses; anything else is left for the parser to judge.
class NestingScan {
 public:
  NestingScan(std::string_view text, const TomlLimits& limits) : t_(text), limits_(limits) {}

  bool run(int* line, std::string* what) {
    bool ok = scan();
    if (!ok) {
      *line = line_;
      *what = what_;
    }
    return ok;
  }

 private:
  struct Frame {
    bool table;    // an inline table { }, else a list [ ]
    int keyParts;  // extra levels of the dotted key being written in it
  };

  bool scan() {
    size_t lineStart = 0;
    while (i_ < t_.size()) {
      // Most bytes are names, numbers and spaces, which change nothing: skip them in one go.
      while (i_ < t_.size() && kPlain[static_cast<unsigned char>(t_[i_])]) ++i_;
      if (i_ - lineStart > limits_.maxLineBytes) return tooLong();
      if (i_ == t_.size()) break;
      char c = t_[i_];
      if (c == '\n') {
        if (i_ - lineStart > limits_.maxLineBytes) return tooLong();
        ++line_;
        lineStart = i_ + 1;
        ++i_;
        if (frames_.empty()) {
          keyParts_ = 0;
          key_ = true;
          header_ = false;
        }
        continue;
      }
      if (i_ - lineStart > limits_.maxLineBytes) return tooLong();
      if (c == '#') {
        while (i_ < t_.size() && t_[i_] != '\n') ++i_;
        continue;
      }
      if (c == '"' || c == '\'') {
        if (!skipString(&lineStart)) return false;
        continue;
      }
      if (!symbol(c)) return false;
      ++i_;
    }
    if (t_.size() - lineStart > limits_.maxLineBytes) return tooLong();
    return true;
  }

  bool symbol(char c) {
    if (header_) {
      if (c == '.') {
        ++headerParts_;
        return checkDepth();
      }
      if (c == ']') header_ = false;
      return true;
    }
    if (key_) {
      if (c == '[' && frames_.empty() && atLineStart()) {
        header_ = true;
        headerParts_ = 1;
        if (i_ + 1 < t_.size() && t_[i_ + 1] == '[') {
          ++headerParts_;  // an array of tables is one level more
          ++i_;
        }
        return checkDepth();
      }
      if (c == '.') {
        ++currentKeyParts();
        return checkDepth();
      }
      if (c == '=') key_ = false;
      if (c == '}' && !frames_.empty() && frames_.back().table) return close();
      return true;
    }
    // A value.
    if (c == '[' || c == '{') {
      frames_.push_back({c == '{', 0});
      key_ = c == '{';
      return checkDepth();
    }
    if ((c == ']' || c == '}') && !frames_.empty()) return close();
    if (c == ',' && !frames_.empty() && frames_.back().table) {
      frames_.back().keyParts = 0;
      key_ = true;
    }
    return true;
  }

  bool close() {
    frames_.pop_back();
    key_ = false;
    return true;
  }

  int& currentKeyParts() { return frames_.empty() ? keyParts_ : frames_.back().keyParts; }

  int depth() const {
    int d = headerParts_ + keyParts_;
    for (const Frame& f : frames_) d += 1 + f.keyParts;
    return d;
  }

  bool checkDepth() {
    if (depth() <= limits_.maxNesting) return true;
    what_ = "tables and lists nest deeper than " + std::to_string(limits_.maxNesting) + " levels";
    return false;
  }

  bool tooLong() {
    what_ = "line longer than " + std::to_string(limits_.maxLineBytes) + " bytes";
    return false;
  }

  bool atLineStart() const {
    for (size_t j = i_; j > 0; --j) {
      char p = t_[j - 1];
      if (p == '\n') return true;
      if (p != ' ' && p != '\t' && p != '\r') return false;
    }
    return true;
  }

  // Skips a string of any of the four kinds, counting the lines of multi-line ones.
  bool skipString(size_t* lineStart) {
    char q = t_[i_];
    bool multi = i_ + 2 < t_.size() && t_[i_ + 1] == q && t_[i_ + 2] == q;
    i_ += multi ? 3 : 1;
    while (i_ < t_.size()) {
      char c = t_[i_];
      if (c == '\\' && q == '"') {
        // An escape skips the next byte, but a line-ending backslash still ends a line.
        i_ += i_ + 1 < t_.size() && t_[i_ + 1] == '\n' ? 1 : 2;
        continue;
      }
      if (c == '\n') {
        if (!multi) return true;  // unterminated: the parser names it
        if (i_ - *lineStart > limits_.maxLineBytes) return tooLong();
        ++line_;
        *lineStart = i_ + 1;
      } else if (i_ - *lineStart > limits_.maxLineBytes) {
        return tooLong();
      }
      if (c == q) {
        if (!multi) {
          ++i_;
          return true;
        }
        if (i_ + 2 < t_.size() && t_[i_ + 1] == q && t_[i_ + 2] == q) {
          i_ += 3;
          while (i_ < t_.size() && t_[i_] == q) ++i_;  // up to two quotes may close the content
          return true;
        }
      }
      ++i_;
    }
    return true;
  }

  std::string_view t_;
  const TomlLimits& limits_;
  size_t i_ = 0;
  int line_ = 1;
  bool key_ = true;      // reading a key (else a value)
  bool header_ = false;  // inside [table] or [[table]]
  int headerParts_ = 0;
  int keyParts_ = 0;     // extra levels of the dotted key on the current top-level line
  std::vector<Frame> frames_;
  std::string what_;
};

}  // namespace

bool checkTomlLimits(std::string_view text, const TomlLimits& limits, int* line, std::string* what) {
  return NestingScan(text, limits).run(line, what);
}

}  // namespace zb
