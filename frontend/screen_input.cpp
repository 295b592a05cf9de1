/*
 * Turns raw input into presses on an image and plays the click sound itself, so callers need not.
 */
#include "frontend/screen_input.h"

#include "driving/sound/menu_click.h"

#include "platform/input/input.h"
#include "platform/overlay/overlay.h"
#include "platform/runtime/runtime.h"
#include "platform/web/web.h"

namespace zb {

int touchesBeganOn(const Component& c, const OverlayImage* image) {
  if (!image) return 0;
  int n = 0;
  for (const Touch& t : c.rt().input().touches)
    if (t.phase == TouchPhase::Began && image->hitTest(t.position)) ++n;
  // One click per call, however many touches hit: two new touches return 2 but click once.
  if (n > 0) playMenuClick(c.program());
  return n;
}

bool mousePressedOn(const Component& c, const OverlayImage* image) {
  const InputState& in = c.rt().input();
  // The image test comes first so that hitTest() is never called through a null pointer.
  const bool pressed = image && in.mouseWentDown[0] && image->hitTest(in.mousePosition);
  if (pressed) playMenuClick(c.program());
  return pressed;
}

void quitGame(Component& c) {
  if (Links* links = c.program().links) links->quit();
  c.rt().requestQuit();
}

}  // namespace zb
