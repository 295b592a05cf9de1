// A first-time hint on the in-level controls, shown once per install until the first touch.
// A hand slides round the steering wheel and presses a pedal, with a short line of text, from the
// start of the level until the first touch (or for at most `duration` seconds); the preference
// `prefKey` is set to 1 when it goes. It draws over the controls but takes no touch, so it never
// blocks one.
#pragma once

#include <string>

#include "driving/steering.h"
#include "platform/render/picture.h"
#include "platform/runtime/component.h"

namespace zb {

class TutorialHint : public Component {
  ZB_COMPONENT(TutorialHint)
 public:
  std::string prefKey = "tutorial_level_1";
  std::string text;          // a short line over the controls; empty shows none
  bool showWheel = true;     // the hand first steers: round the wheel, or on the steering buttons
  int pedal = 0;             // the pedal it then presses: 0 gas, 1 brake
  float duration = 14;       // s at most, then it goes by itself
  float cycle = 3.2f;        // s of one round of the animation
  PictureRef hand;
  PictureRef ring;           // the press mark under the finger
  SceneObject* controls = nullptr;  // shown only while the driving controls show

  void describe(Fields& f) override;
  void start() override;
  void frame() override;
  void gui(Gui& g) override;

  bool showing() const { return showing_; }

 private:
  void dismiss();
  Vec2 fingerAt(float t, const struct HudLayout& l, float size, float* press) const;
  SteeringMode steering_ = SteeringMode::wheel;
  bool showing_ = false;
  float shownFor_ = 0;
};

}  // namespace zb
