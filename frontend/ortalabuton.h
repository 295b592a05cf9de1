// Centre button (ortala buton): the pop-up's download or close button.
// A button of the home screen's pop-up `ortalabuton`: the download button opens the promoted
// sibling game's store page and closes the pop-up, the close button only closes it; closing
// brings back the screen's elements.
#pragma once

#include <vector>

#include "platform/runtime/component.h"
#include "platform/runtime/fields.h"

namespace zb {

class ortala;

enum class ortalarol : int { indir = 0, kapat = 1 };
const std::vector<EnumName>& ortalarolNames();

class ortalabuton : public Component {
  ZB_COMPONENT(ortalabuton)
 public:
  ortalarol tipoBoton = ortalarol::kapat;
  ortala* popup = nullptr;           // the pop-up it belongs to
  SceneObject* elemanlar = nullptr;  // shown again when the pop-up closes

  void describe(Fields& f) override;
  // A touch on the phones, the primary mouse button elsewhere.
  void frame() override;
  void press();
};

}  // namespace zb
