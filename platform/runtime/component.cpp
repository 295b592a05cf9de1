/*
 * Switches a component on or off and reports real changes to the runtime.
 */
#include "platform/runtime/component.h"

#include "platform/runtime/object.h"
#include "platform/runtime/runtime.h"

namespace zb {

void Component::afterRender(RenderImage& source, RenderImage& destination) {}

Program& Component::program() const { return runtime_->program(); }

void Component::setEnabled(bool on) {
  if (on == enabled_) return;
  enabled_ = on;
  // Outdates the cached active lists; the next runStarts() may call start() or disabled().
  if (runtime_) runtime_->noteSwitched(*this);
}

bool Component::active() const { return enabled_ && object_ && object_->shown(); }

}  // namespace zb
