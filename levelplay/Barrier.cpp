/*
 * Alternates a gate between two tasks, each of which plays a clip and then waits. frame starts the
 * next move when no wait is pending, choosing it by barrierState, which names the last move begun;
 * once the run has ended it starts none.
 */
#include "levelplay/Barrier.h"

#include "levelplay/LevelManager.h"
#include "platform/physics/animation.h"
#include "platform/runtime/object.h"
#include "platform/runtime/runtime.h"

namespace zb {

void Barrier::describe(Fields& f) {
  f.field("barrierTube", barrierTube);
  f.field("timeUp", timeUp);
  f.field("timeDown", timeDown);
  f.field("waiting", waiting);
  f.field("barrierState", barrierState);
}

void Barrier::frame() {
  bool ended = levelRunState(program()).gameEnded;
  if (barrierState == "down" && !waiting && !ended) rt().startTask(this, BarrierUp());
  if (barrierState == "up" && !waiting && !ended) rt().startTask(this, BarrierDown());
  // Repeated on every frame after the end, so a pole caught in mid-move stays where it is.
  if (ended && barrierTube)
    if (auto* anim = barrierTube->get<Animation>()) anim->stop();
}

void Barrier::playClip(const char* clip) {
  if (!barrierTube) return;
  if (auto* anim = barrierTube->get<Animation>()) anim->play(clip);
}

Task Barrier::BarrierUp() {
  playClip("BarrierUp");
  // Set before the wait, so frame starts no opposite move until timeUp seconds have passed.
  waiting = true;
  barrierState = "up";
  co_await WaitSeconds(timeUp);
  waiting = false;
}

Task Barrier::BarrierDown() {
  playClip("BarrierDown");
  waiting = true;
  barrierState = "down";
  co_await WaitSeconds(timeDown);
  waiting = false;
}

}  // namespace zb
