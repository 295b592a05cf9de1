// Once warm, the marks, the dust and the aids allocate nothing in a driving frame, however hard
// the truck slides, reverses and closes on a kerb: their rings, pools and meshes are sized at
// start. The test binary counts every allocation made while a component's frame step runs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "driving/ParkingAids.h"
#include "driving/TyreDust.h"
#include "driving/TyreMarks.h"
#include "platform/runtime/object.h"
#include "tests/driving/driving_fixture.h"
#include "tests/scenario/shipped_game.h"

namespace {
// Only the game thread's own allocations count: picture decoding and downloads run on theirs.
thread_local bool counting = false;
thread_local long allocations = 0;
}  // namespace

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"  // these replace the pair as a whole
#endif

// Every form of new and delete is replaced, so no block passes between these and the library's.
void* operator new(std::size_t n) {
  if (counting) ++allocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t n, std::align_val_t a) {
  if (counting) ++allocations;
  std::size_t align = static_cast<std::size_t>(a);
  if (void* p = std::aligned_alloc(align, (n + align - 1) / align * align)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new[](std::size_t n, std::align_val_t a) { return operator new(n, a); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return operator new(n);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  try {
    return operator new(n, a);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t& t) noexcept { return operator new(n, a, t); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { operator delete(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { operator delete(p); }
void operator delete(void* p, std::align_val_t) noexcept { operator delete(p); }
void operator delete[](void* p, std::align_val_t) noexcept { operator delete(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { operator delete(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { operator delete(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { operator delete(p); }

using namespace zb;
using namespace zb::test;

TEST(TracesCost, AWarmDrivingFrameAllocatesNothing) {
  ShippedGame g;
  ASSERT_TRUE(g.load("level_1"));
  Scene* s = g.runtime->scene();
  Component* steps[] = {s->find("Traces/Marks")->get<TyreMarks>(), s->find("Traces/Dust")->get<TyreDust>(),
                        s->find("Traces/Aids")->get<ParkingAids>()};
  auto* aids = static_cast<ParkingAids*>(steps[2]);
  long during = 0;
  int frames = 0;
  bool slid = false, reversed = false, warned = false;
  // Up to speed, a hard stop, backing up with the wheel turned, then closing on a kerb.
  auto run = [&](int n, const std::vector<InputEvent>& first) {
    g.frame(first);
    for (int f = 0; f < n; ++f) {
      g.frame();
      if (g.runtime->frameCount() < 60) continue;  // warming up: everything sized by now
      counting = true;
      long before = allocations;
      for (Component* c : steps) c->frame();
      during += allocations - before;
      counting = false;
      ++frames;
      slid = slid || static_cast<TyreMarks*>(steps[0])->liveMarks() > 0;
      reversed = reversed || aids->guidesShown();
      warned = warned || aids->warning();
    }
  };
  run(200, {keyDown("Up")});
  run(120, {keyUp("Up"), keyDown("Down")});
  run(120, {keyDown("Left")});
  // Straight back towards the kerb behind the start, from a few metres off it.
  s->find("Truck/Body")->setWorldPose({0, 1.1f, -4}, Quat::fromEulerDeg({0, 0, 0}));
  run(240, {keyUp("Left")});
  EXPECT_TRUE(slid) << "the stop left marks";
  EXPECT_TRUE(reversed) << "the guide lines showed";
  EXPECT_TRUE(warned) << "the truck came close to the kerb";
  EXPECT_GT(frames, 500);
  EXPECT_EQ(during, 0) << "allocations in " << frames << " warm frames";
}
