/*
 * Rewrites text byte by byte as printable ASCII, so a newline comes out as the four characters
 * \x0a.
 */
#include "platform/core/log_text.h"

namespace zb {

std::string logSafe(std::string_view text, size_t maxChars) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size() < maxChars ? text.size() : maxChars);
  size_t shown = 0;
  for (char c : text) {
    // Counts source bytes, not escaped output: with a limit of 3, "abcd" gives "abc..." and "abc"
    // stays whole.
    if (shown == maxChars) {
      out += "...";
      break;
    }
    auto ch = static_cast<unsigned char>(c);
    if (ch < 0x20 || ch > 0x7e) {
      out += "\\x";
      out += kHex[ch >> 4];
      out += kHex[ch & 0xf];
    } else if (ch == '\\') {
      out += "\\\\";  // keeps an escaped byte apart from a literal "\x0a"
    } else {
      out += c;
    }
    ++shown;
  }
  return out;
}

}  // namespace zb
