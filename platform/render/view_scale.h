// The size the 3D view is drawn at: on large screens a software or phone GPU cannot fill every
// pixel of the lit scene and its camera effects at a steady pace, so the view is drawn at a
// capped pixel count for the graphics quality and scaled up (filtered) onto the screen, while
// the overlay and the GUI are drawn at the screen's own size.
#pragma once

namespace zb {

struct ViewSize {
  int width = 0, height = 0;
};

// Pixels the 3D view may take at a quality level (0..5): 1280 x 720's worth up to quality 3,
// 1920 x 1080's at 4, the whole screen at 5 (0 = no cap).
long viewPixelCap(int quality);
// The screen's own size where it is within the quality's cap; else the largest size of the
// screen's shape within it. Never below 1 x 1.
ViewSize viewImageSize(int screenWidth, int screenHeight, int quality);

}  // namespace zb
