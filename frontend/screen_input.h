// How the front-end screens read a press on an overlay image: touches that begin on it, or the
// primary mouse button going down on it (each press clicks), and the quit of the application.
#pragma once

namespace zb {

class Component;
class OverlayImage;

// Touches of this frame in their began phase whose position hits `image` (0 without an image).
int touchesBeganOn(const Component& c, const OverlayImage* image);
// True when the primary mouse button went down this frame with the pointer on `image`.
bool mousePressedOn(const Component& c, const OverlayImage* image);
// Asks the application to end after this frame.
void quitGame(Component& c);

}  // namespace zb
