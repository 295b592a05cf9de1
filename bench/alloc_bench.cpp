// Heap allocations in a steady driving frame: the whole frame loop of a shipped level (physics,
// components, the renderer on a headless GL context at 1280x720) with a counting allocator.
// Prints the allocations per frame, those of the frame thread and those of the workers (picture
// decoding, downloads) apart; the goal is zero on the frame thread. With --stacks it also prints
// where they come from: the call stacks that allocated, most frequent first, each with its thread
// (addresses resolve with addr2line -f -C -e bench/alloc_bench where no name shows).
//   alloc_bench [level] [frames] [--stacks]
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "platform/window/frontend.h"
#include "tests/scenario/shipped_game.h"

namespace {
std::atomic<bool> counting{false};
// The thread that runs the frames; every other one is a worker.
thread_local bool onFrameThread = false;
std::atomic<unsigned long long> frameAllocations{0}, workerAllocations{0};

// Call stacks of the counted allocations, in a fixed table so that recording one never
// allocates itself.
constexpr int kDepth = 14;
constexpr int kSites = 2048;
struct Site {
  void* pcs[kDepth];
  int depth;
  bool frameThread;
  unsigned long long count;
};
bool recordStacks = false;
Site sites[kSites];
int siteCount = 0;
std::mutex sitesLock;
thread_local bool inRecord = false;

__attribute__((noinline)) void record() {
  if (inRecord) return;
  inRecord = true;
  void* pcs[kDepth + 2];
  const int depth = std::max(0, backtrace(pcs, kDepth + 2) - 2);  // without record() and new
  std::lock_guard<std::mutex> hold(sitesLock);
  int i = 0;
  for (; i < siteCount; ++i)
    if (sites[i].depth == depth && sites[i].frameThread == onFrameThread &&
        std::memcmp(sites[i].pcs, pcs + 2, sizeof(void*) * static_cast<size_t>(depth)) == 0)
      break;
  if (i == siteCount && siteCount < kSites) {
    std::memcpy(sites[i].pcs, pcs + 2, sizeof(void*) * static_cast<size_t>(depth));
    sites[i].depth = depth;
    sites[i].frameThread = onFrameThread;
    sites[i].count = 0;
    ++siteCount;
  }
  if (i < siteCount) ++sites[i].count;
  inRecord = false;
}

void printStacks(int frames) {
  std::sort(sites, sites + siteCount, [](const Site& a, const Site& b) { return a.count > b.count; });
  for (int i = 0; i < siteCount; ++i) {
    std::printf("\n%.2f per frame (%llu), %s:\n", static_cast<double>(sites[i].count) / frames, sites[i].count,
                sites[i].frameThread ? "frame thread" : "worker");
    for (int d = 0; d < sites[i].depth; ++d) {
      Dl_info info{};
      const char* name = nullptr;
      char* demangled = nullptr;
      if (dladdr(sites[i].pcs[d], &info) && info.dli_sname) {
        int status = 0;
        demangled = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
        name = demangled ? demangled : info.dli_sname;
      }
      const uintptr_t base = reinterpret_cast<uintptr_t>(info.dli_fbase);
      std::printf("  %s+0x%zx %s\n", info.dli_fname ? std::strrchr(info.dli_fname, '/') + 1 : "?",
                  static_cast<size_t>(reinterpret_cast<uintptr_t>(sites[i].pcs[d]) - base), name ? name : "");
      std::free(demangled);
    }
  }
}
}  // namespace

void* operator new(std::size_t n) {
  if (counting.load(std::memory_order_relaxed)) {
    (onFrameThread ? frameAllocations : workerAllocations).fetch_add(1, std::memory_order_relaxed);
    if (recordStacks) record();
  }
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
  onFrameThread = true;
  std::vector<std::string> args(argv + 1, argv + argc);
  if (auto it = std::find(args.begin(), args.end(), "--stacks"); it != args.end()) {
    recordStacks = true;
    args.erase(it);
    void* warm[2];
    backtrace(warm, 2);  // its first call loads the unwinder, which allocates
  }
  const std::string level = args.size() > 0 ? args[0] : "level_15";
  const int frames = std::max(1, args.size() > 1 ? std::atoi(args[1].c_str()) : 240);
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
  const unsigned long long onFrame = frameAllocations.load(), onWorkers = workerAllocations.load();
  std::printf("%s: %.2f heap allocations per steady driving frame on the frame thread (%llu in %d frames); "
              "%llu on workers (picture decoding, downloads)\n",
              level.c_str(), static_cast<double>(onFrame) / frames, onFrame, frames, onWorkers);
  if (recordStacks) printStacks(frames);
  game.runtime.reset();
  return 0;
}
