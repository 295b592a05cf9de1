// The steering angle as text: how the wheel publishes it and how the touch controller reads it back.
#pragma once

#include <string>
#include <string_view>

namespace zb {

// A plain decimal form with no exponent, the shortest that reads back to the same float:
// 250 gives "250", -12.5 gives "-12.5"; minus zero is written "0".
std::string angleText(float angle);

// Reads a whole text as a finite decimal number (spaces around it and a leading '+' allowed).
// Anything else (empty, letters, trailing junk, inf, nan) is no number and gives false.
bool parseAngleText(std::string_view text, float* out);

}  // namespace zb
