// Where the in-level controls, the steering wheel, the handbrake's parking mark and the dashboard
// stand on a W x H screen, so that no two touch areas overlap and no drawing covers a control.
#pragma once

#include <span>

#include "platform/core/math.h"

namespace zb {

// Screen pixels, origin bottom-left (the overlay images' rectangles with a bottom-left anchor).
struct HudLayout {
  Rect gas, brake, gear, pause, camera, handbrake, wheel, lamp;
  Rect proximity;  // the parking aids' obstacle warning: shows only, takes no touch
  // The steering that stands in the wheel's place when the player picks another: two buttons side
  // by side on the wheel's square, and the small wheel that shows the tilt in its lower-left corner.
  // Each lies within the wheel's square, so it is as clear of the other controls as the wheel.
  Rect steerLeft, steerRight, tiltWheel;
};

// Each element starts where its role's rule puts it (the wheel: half the screen height, 8 pixels
// from the left and bottom edges). An element that overlaps one placed before it, or reaches past
// the screen, moves to the nearest free place inside the screen, a little apart from its
// neighbours. Order: gas, brake, gear panel, pause, camera, handbrake, wheel, parking mark, and
// last the obstacle warning, just right of the clock at the top.
HudLayout hudLayout(int W, int H);

// Moves `r` to the free place nearest to it: inside W x H and clear of every rectangle in `taken`
// by at least `gap` pixels. `r` itself is returned when it is already free; when nothing is free
// it is returned unchanged too. `horizontalOnly` keeps its y (a row along an edge).
Rect nearestFreePlace(Rect r, std::span<const Rect> taken, int W, int H, float gap, bool horizontalOnly = false);

bool overlaps(const Rect& a, const Rect& b, float gap = 0);

// The dashboard, authored for a reference screen, drawn scaled by `scale` and then moved by
// `offset`: a point p of the reference screen (GUI pixels, origin top-left) lands at
// offset + p * scale.
struct DashPlacement {
  float scale = 1;
  Vec2 offset;
};

// `box` is the dashboard's extent on the reference screen, GUI pixels (origin top-left). It
// scales with the screen height, keeps its place along the bottom edge in proportion, and moves
// sideways or shrinks until it clears the controls and the wheel of hudLayout(W, H).
DashPlacement placeDashboard(int W, int H, Rect box, Vec2 referenceScreen);

// The result panel: the box behind it, its title in the header band, the star row, the message
// line and the three buttons. Each keeps its role's rule while the parts clear one another; on
// screens where they would not, the stars and the buttons shrink to fit the box, stacked below
// the header. Screen pixels, origin bottom-left; `titleY` and `messageY` are text centre lines.
struct ResultLayout {
  Rect box, stars, menu, retry, next;
  Rect replay;  // the small button that replays the attempt, beside the three, clear of every part
  float titleY = 0, messageY = 0;
  int titleFont = 0, messageFont = 0;
  float textWidth = 0;  // the widest a line of text may run inside the box
};
ResultLayout resultLayout(int W, int H);

}  // namespace zb
