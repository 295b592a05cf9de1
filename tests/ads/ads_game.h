// A test game with the level-play and ads components registered, a probe that counts the touches
// a scene sees, and helpers to tap and to read what the advertising layer draws.
#pragma once

#include <optional>
#include <string>

#include "platform/ads/house_ads.h"
#include "platform/runtime/component.h"
#include "tests/support/test_program.h"

namespace zb::test {

// Counts its frames, the touches that begin in its scene and the mouse presses it sees.
class TouchProbe : public Component {
  ZB_COMPONENT(TouchProbe)
 public:
  int frames = 0;
  int began = 0;
  int mousePresses = 0;
  std::vector<int> fingersSeen;  // every finger id present in a frame, in order
  void frame() override;
};

class AdsGame : public TestGame {
 public:
  AdsGame();
  HouseAds& sdk() { return ads; }
  // A touch that begins at a point and ends there on the next frame.
  // The centre of an overlay image as drawn now.
  // The rectangle of the first overlay dump line with that path, if it is drawn.
  std::optional<Rect> drawn(const std::string& path);
  TouchProbe* probe(const std::string& objectPath);
};

// A scene with one object carrying a touch probe, named "Probe".
inline const char* kProbeObject = R"(
[[object]]
name = "Probe"
[[object.component]]
type = "TouchProbe"
)";

}  // namespace zb::test
