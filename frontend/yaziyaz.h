// Write text (yazi yaz): the name entry, a name of at most 13 text units.
// The name entry `yaziyaz`: the player types a name of at most 13 text units, which is shown on
// the scene's board, stored under `yazi`, and leads back to the entry screen in the stored language.
#pragma once

#include <string>

#include "platform/core/math.h"
#include "platform/runtime/component.h"

namespace zb {

class OverlayText;

inline constexpr int kNameLimit = 13;

// Where the name entry's controls stand (GUI pixels, origin top-left).
struct YaziyazLayout {
  Rect box, field, count, save;
};
YaziyazLayout yaziyazLayout(int W, int H);

// Length in 16-bit text units (a character beyond the basic plane counts two).
int utf16Length(const std::string& utf8);
// The count label: "7/13", or "14/13  En fazla 13 Karekter !" past the limit.
std::string nameCountLabel(const std::string& name);

class yaziyaz : public Component {
  ZB_COMPONENT(yaziyaz)
 public:
  OverlayText* pano = nullptr;       // the board that shows the name
  std::string login = "Baba Yorgun";  // the name being edited

  void describe(Fields& f) override;
  void start() override;
  // The back key leaves for the entry screen the save button would open, keeping the stored name.
  void frame() override;
  void gui(Gui& g) override;
  // The save button: false (and only a log line) for a name past the limit.
  bool save();

 private:
  bool focused_ = false;
};

}  // namespace zb
