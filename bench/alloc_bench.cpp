// Heap allocations in a steady driving frame: the whole frame loop of a shipped level (physics,
// components, the renderer on a headless GL context at 1280x720) with a counting allocator.
// Prints the allocations per frame; the goal is zero.
//   alloc_bench [level] [frames]
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "platform/window/frontend.h"
#include "tests/scenario/shipped_game.h"

namespace {
std::atomic<bool> counting{false};
std::atomic<unsigned long long> allocations{0};
}  // namespace

void* operator new(std::size_t n) {
  if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

int main(int argc, char** argv) {
  using namespace zb;
  const std::string level = argc > 1 ? argv[1] : "level_15";
  const int frames = argc > 2 ? std::atoi(argv[2]) : 240;
  test::ShippedGame game;
  FrontendOptions o;
  o.width = 1280;
  o.height = 720;
  o.assetDir = ZB_TEST_ASSET_DIR;
  std::string err;
  std::unique_ptr<Frontend> frontend = makeHeadlessFrontend(o, game.log, &err);
  if (!frontend) {
    std::fprintf(stderr, "alloc_bench: %s\n", err.c_str());
    return 1;
  }
  game.program.graphics = frontend->graphics();
  game.runtime->setScreenSize(1280, 720);
  game.runtime->setRendering(true);
  if (!game.load(level)) return 1;
  // Gas held from the start: the truck drives, the camera and the effects follow it.
  InputEvent gas;
  gas.type = InputEvent::KeyDown;
  gas.key = "Up";
  game.frame({gas});
  game.frames(120);  // past loading, first uploads and shader builds
  counting = true;
  game.frames(frames);
  counting = false;
  std::printf("%s: %.1f heap allocations per steady driving frame (%llu in %d frames)\n", level.c_str(),
              static_cast<double>(allocations.load()) / frames, allocations.load(), frames);
  game.runtime.reset();
  return 0;
}
