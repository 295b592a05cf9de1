/*
 * Turns a quality level into a pixel budget and shrinks both screen sides by one factor to fit it.
 */
#include "platform/render/view_scale.h"

#include <algorithm>
#include <cmath>

namespace zb {

long viewPixelCap(int quality) {
  if (quality >= 5) return 0;
  if (quality == 4) return 1920L * 1080L;
  return 1280L * 720L;
}

ViewSize viewImageSize(int screenWidth, int screenHeight, int quality) {
  const int w = std::max(screenWidth, 1), h = std::max(screenHeight, 1);
  const long cap = viewPixelCap(quality);
  // Multiplied as doubles, since the product could overflow an int.
  const double pixels = static_cast<double>(w) * static_cast<double>(h);
  if (cap <= 0 || pixels <= static_cast<double>(cap)) return {w, h};
  // The root, because the factor applies to both sides: 2560 x 1440 at quality 3 gives sqrt(921600
  // / 3686400) = 0.5, so 1280 x 720.
  const double s = std::sqrt(static_cast<double>(cap) / pixels);
  // Rounded down, so the view never takes more than its cap.
  return {std::max(1, static_cast<int>(std::floor(w * s))), std::max(1, static_cast<int>(std::floor(h * s)))};
}

}  // namespace zb
