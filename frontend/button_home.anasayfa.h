// Home page (ana sayfa), button version: four text buttons in the current language.
// The button home screen `anasayfa`: four text buttons drawn in the GUI pass, labelled in the
// current language, leading to the level select, our store page, the developer page, or out.
#pragma once

#include <string>

#include "platform/core/math.h"
#include "platform/runtime/component.h"

namespace zb {

// Where the four buttons of a home button screen stand (GUI pixels, origin top-left).
struct HomeButtonsLayout {
  Rect buttons[4];  // top to bottom on screen: 1st (y H/5) to 4th (y H/1.35)
  int fontSize;     // integer part of W/800.0 x 25
};
HomeButtonsLayout homeButtonsLayout(int W, int H);

// Kept apart from the image home screen of the same name by its namespace.
namespace button_home {

class anasayfa : public Component {
  ZB_COMPONENT_NAMED(anasayfa, "button_home::anasayfa")
 public:
  std::string oyna, dil, more, cikis;  // the four labels
  std::string hangidil;                // the current language code

  anasayfa();
  void describe(Fields& f) override;
  void start() override;
  void gui(Gui& g) override;
  // `hangidil` becomes "eng" and the labels are set from it (none when it matches no code).
  void setLanguage();
};

}  // namespace button_home
}  // namespace zb
