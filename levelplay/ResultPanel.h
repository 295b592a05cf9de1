// The result panel's title and message, and the red flash before it after a crash.
// The result panel's words and the moment before it: a title in the panel's header (won, out of
// time, crashed), the result message fitted into the panel over it, and a short red flash round
// the screen after a crash before the panel comes up.
#pragma once

#include <string>
#include <vector>

#include "levelplay/level_texts.h"
#include "platform/render/picture.h"
#include "platform/runtime/component.h"

namespace zb {

class OverlayText;

class ResultPanel : public Component {
  ZB_COMPONENT(ResultPanel)
 public:
  static constexpr float kFlashSeconds = 0.35f;  // the panel waits this long after a crash

  SceneObject* results = nullptr;    // the result group the level shows when it ends
  OverlayText* title = nullptr;      // in the panel's header
  OverlayText* message = nullptr;    // the level's result message
  PictureRef flashPicture;           // stretched over the screen during the crash flash
  float flashLeft = 0;               // seconds of crash flash still to show

  void describe(Fields& f) override;
  void start() override;
  void frame() override;
  void gui(Gui& g) override;
  // Places and sizes the title and the message for the current screen and their texts.
  void place();
  // The level's two losing messages name the loss; any other message is a win's rating.
  static LevelOutcome outcomeOf(const std::string& message);

 private:
  // The pictures of the result group's images.
  std::vector<PictureRef> pictures() const;
  bool seen_ = false;
};

// The largest font size up to `font` at which `width(font)` stays within `maxWidth` (never
// below 8), for a text measured as growing with its font size.
int fittedFontSize(int font, float maxWidth, float widthAtFont);

}  // namespace zb
