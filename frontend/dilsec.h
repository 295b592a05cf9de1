// Language choice (dil sec): its image stores its language and opens the entry screen.
// A language choice `dilsec` on the language selection screens: its image stores its language
// code under `dil` and opens the entry screen in that language.
#pragma once

#include <string>

#include "platform/runtime/component.h"

namespace zb {

class dilsec : public Component {
  ZB_COMPONENT(dilsec)
 public:
  std::string dil = "eng";  // the code stored when chosen: "eng" or "tr"

  void describe(Fields& f) override;
  // A touch on the phones, the primary mouse button elsewhere, like the other menu buttons.
  void frame() override;
  void choose();
};

}  // namespace zb
