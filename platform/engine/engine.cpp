#include "platform/engine/engine.h"

#include "platform/gui/gui_pass.h"
#include "platform/overlay/overlay.h"
#include "platform/overlay/overlay_pass.h"
#include "platform/render/render_components.h"
#include "platform/render/render_pass.h"
#include "platform/runtime/registry.h"
#include "platform/runtime/runtime.h"
#include "platform/sceneio/scene_loader.h"
#include "platform/web/web.h"

namespace zb {

namespace {

// Finished downloads land once per frame, before any component runs, so a task waiting on one
// resumes in that frame's timers and tasks.
class DownloadPass : public FramePass {
 public:
  explicit DownloadPass(Runtime& rt) : rt_(rt) {}
  void beginFrame() override {
    if (Web* web = rt_.program().web) web->poll();
  }

 private:
  Runtime& rt_;
};

}  // namespace

void registerPlatformComponents(Registry& r) {
  r.add<OverlayImage>();
  r.add<OverlayText>();
  r.add<MeshRenderer>();
  r.add<DynamicMeshRenderer>();
  r.add<TextMesh>();
  r.add<Camera>();
  r.add<Light>();
  // In frame order: the 3D scene and its effects, the overlay over it, the GUI pass over that,
  // and the screen layers over everything.
  r.addPass([](Runtime& rt) { return std::make_unique<DownloadPass>(rt); });
  r.addPass(makeRenderPass);
  r.addPass(makeOverlayPass);
  r.addPass(makeGuiPass);
  r.addPass(makeScreenLayerPass);
  r.setSceneReader(loadSceneFile);
  r.setSceneCheck(sceneExists);
}

}  // namespace zb
