#include "platform/gui/gui_pass.h"

#include "platform/gui/gui.h"
#include "platform/render/graphics.h"
#include "platform/runtime/component.h"
#include "platform/runtime/runtime.h"

namespace zb {

namespace {

class GuiPass : public FramePass {
 public:
  explicit GuiPass(Runtime& rt) : rt_(rt) {}

  // Those that draw or take touches in the GUI pass; the rest would only pass through it.
  bool wants(const Component& c) const override { return (c.entries() & Component::kGuiEntry) != 0; }

  void run(const FrameDrawStep& step, const std::vector<Component*>& mine) override {
    // A held scene runs none of its code, so it has no GUI pass either.
    if (step.held) return;
    gui_.beginFrame(rt_.width(), rt_.height(), rt_.input());
    for (Component* c : mine) {
      if (!c->started() || !c->active()) continue;  // switched off by an earlier one this pass
      gui_.beginComponent(c);
      rt_.guarded(c, "gui", [&] { c->gui(gui_); });
    }
    const std::vector<GuiDraw>& draws = gui_.takeDraws();
    Graphics* g = rt_.program().graphics;
    if (g && step.drawn) g->drawGui(draws);
    gui_.releasePictures();
  }

  // What the last pass drew, under the path of each drawing object and the element's name.
  void dump(const std::vector<Component*>&, std::vector<OverlayDumpLine>& out) override {
    for (const GuiDumpLine& g : gui_.lastDump()) out.push_back({g.path, g.rect, g.what});
  }

  bool wantsKeyboard() const override { return gui_.wantsKeyboard(); }
  // A finger that went down on the last screen and lifts on this one presses nothing here.
  void sceneStarted() override { gui_.forgetPress(); }

 private:
  Runtime& rt_;
  Gui gui_;
};

}  // namespace

std::unique_ptr<FramePass> makeGuiPass(Runtime& rt) { return std::make_unique<GuiPass>(rt); }

}  // namespace zb
