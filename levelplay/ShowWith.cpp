/*
 * Copies the source's shown() to the target's own flag each frame, writing only on a difference;
 * if either path finds nothing, nothing changes.
 */
#include "levelplay/ShowWith.h"

#include "platform/runtime/object.h"
#include "platform/runtime/scene.h"

namespace zb {

void ShowWith::describe(Fields& f) {
  f.field("source", source);
  f.field("target", target);
}

void ShowWith::frame() {
  Scene* scene = object().scene();
  SceneObject* from = scene ? scene->find(source) : nullptr;
  SceneObject* to = scene ? scene->find(target) : nullptr;
  if (from && to && to->shownSelf() != from->shown()) to->setShown(from->shown());
}

}  // namespace zb
