/*
 * Three small components act from the runtime's callbacks: one looks through the touches each
 * frame, one draws its button in the GUI pass, and one reacts to trigger contacts.
 */
#include "examples/sandbox/sandbox_components.h"

#include "platform/gui/gui.h"
#include "platform/overlay/overlay.h"
#include "platform/runtime/object.h"
#include "platform/runtime/registry.h"
#include "platform/runtime/runtime.h"

namespace zb {

void ShowOnTouch::frame() {
  auto* img = object().get<OverlayImage>();
  if (!img || !target) return;
  for (const Touch& t : rt().input().touches)
    if (t.phase == TouchPhase::Began && img->hitTest(t.position)) target->setShown(true);
}

void GuiSceneButton::gui(Gui& g) {
  // With no scene named, the button is still drawn but a press does nothing.
  if (g.button(rect, text) && !scene.empty()) rt().loadScene(scene);
}

void TriggerCounter::describe(Fields& f) { f.field("label", label); }

void TriggerCounter::triggerStay(const Contact& c) {
  // Nothing here sets the count back, so it carries on when something leaves and comes in again.
  ++steps;
  lastName = c.otherObject ? c.otherObject->name() : "";
  if (label) label->text = "inside: " + lastName + " (" + std::to_string(steps) + ")";
}

void registerSandboxComponents(Registry& r) {
  r.add<ShowOnTouch>();
  r.add<GuiSceneButton>();
  r.add<TriggerCounter>();
}

}  // namespace zb
