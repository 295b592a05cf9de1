// The sandbox example's components: a picture button that shows an object, a GUI button that opens
// a scene, and a trigger that counts what stays inside it. The example program and the tests that
// play the sandbox register them; the game does not.
#pragma once

#include "platform/runtime/component.h"

namespace zb {

class OverlayText;
class Registry;

// ShowOnTouch, GuiSceneButton and TriggerCounter.
void registerSandboxComponents(Registry& r);

// A touch that begins on this object's overlay image shows `target`.
class ShowOnTouch : public Component {
  ZB_COMPONENT(ShowOnTouch)
 public:
  SceneObject* target = nullptr;
  void describe(Fields& f) override { f.field("target", target); }
  void frame() override;
};

// An immediate-mode button that opens a scene.
class GuiSceneButton : public Component {
  ZB_COMPONENT(GuiSceneButton)
 public:
  Rect rect{10, 10, 200, 60};  // GUI pixels, origin top-left
  std::string text = "Go";
  std::string scene;
  void describe(Fields& f) override {
    f.field("rect", rect);
    f.field("text", text);
    f.field("scene", scene);
  }
  void gui(Gui& g) override;
};

// On a trigger object: counts physics steps with something inside and shows the count.
class TriggerCounter : public Component {
  ZB_COMPONENT(TriggerCounter)
 public:
  OverlayText* label = nullptr;
  int steps = 0;
  std::string lastName;
  void describe(Fields& f) override;
  void triggerStay(const Contact& c) override;
};

}  // namespace zb
