// Entry-page button (giris sayfasi): play, languages, publisher page or name entry.
// An entry-screen button `girissayfasi`: by its role it plays, opens the language selection in the
// stored language, opens our publisher page in the phone store, or opens the name entry.
#pragma once

#include <vector>

#include "platform/runtime/component.h"
#include "platform/runtime/fields.h"

namespace zb {

class OverlayImage;

enum class Botonn : int { oyna = 0, ayar = 1, market = 2, arka = 3 };
const std::vector<EnumName>& botonnNames();

class girissayfasi : public Component {
  ZB_COMPONENT(girissayfasi)
 public:
  Botonn tipoBotonn = Botonn::oyna;
  SceneObject* kamyon = nullptr;   // the truck on show, hidden while loading
  SceneObject* menu = nullptr;     // the screen's buttons, hidden while loading
  OverlayImage* yuklen = nullptr;  // the loading picture, switched on while loading

  void describe(Fields& f) override;
  // Touches everywhere but the Windows development environment, which takes the mouse instead.
  void frame() override;
  void act();
  // The loading step: hides the truck and the menu and shows the loading picture.
  void calis();
};

}  // namespace zb
