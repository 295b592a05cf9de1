#include "frontend/dilsec.h"

#include "frontend/languages.h"
#include "frontend/screen_input.h"
#include "platform/overlay/overlay.h"
#include "platform/prefs/prefs.h"
#include "platform/runtime/object.h"
#include "platform/runtime/runtime.h"

namespace zb {

void dilsec::describe(Fields& f) { f.field("dil", dil); }

void dilsec::frame() {
  auto* img = object().get<OverlayImage>();
  bool pressed = isPhone(rt().platform()) ? touchesBeganOn(*this, img) > 0 : mousePressedOn(*this, img);
  if (pressed) choose();
}

void dilsec::choose() {
  // Stored at once, so the choice holds for every later screen and the next start.
  if (Prefs* prefs = program().prefs) prefs->setString(kLanguageKey, dil);
  rt().loadScene(entryScene(dil));
}

}  // namespace zb
