/*
 * Converts an angle to text and back with the charconv functions, which ignore the locale, so both
 * directions use a dot as the decimal point.
 */
#include "driving/steer_text.h"

#include <charconv>
#include <cmath>

namespace zb {

std::string angleText(float angle) {
  if (angle == 0) angle = 0;  // folds -0 into 0
  // Fixed form of the smallest float needs under 50 characters; the largest under 41.
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, angle, std::chars_format::fixed);
  if (res.ec != std::errc()) return "0";
  return std::string(buf, res.ptr);
}

bool parseAngleText(std::string_view text, float* out) {
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  // from_chars takes no leading plus, so it is removed here; "+-5" is refused because it would
  // otherwise read as -5.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') return false;
  }
  if (text.empty()) return false;
  float v = 0;
  auto res = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
  // The end check refuses "12x", and the finite check is needed because from_chars accepts "inf"
  // and "nan".
  if (res.ec != std::errc() || res.ptr != text.data() + text.size() || !std::isfinite(v)) return false;
  *out = v;
  return true;
}

}  // namespace zb
