// Heap allocations in a steady driving frame: the whole frame loop of a shipped level (physics,
// components, the renderer on a headless GL context at 1280x720) with a counting allocator.
// Prints the allocations per frame, those of the frame thread and those of the workers (picture
// decoding, downloads) apart; the goal is zero on the frame thread. The frame thread's are split
// into steady ones, from call stacks that allocated already in the same number of frames counted
// before (a warm-up) or that allocate in several measured frames (the clock's text each second,
// a readout measured every frame), and first-show ones, from stacks new in one or two measured
// frames (something shown or drawn for the first time: a panel, a text's texture); the GL
// driver's own (the software GL standing in for a phone's driver) are counted apart. With --stacks it also prints where they come from:
// the call stacks that allocated, most frequent first, each with its thread (addresses resolve
// with addr2line -f -C -e bench/alloc_bench where no name shows).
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
  unsigned long long warmUp;  // of `count`, those of the warm-up frames
  int lastFrame;              // the last measured frame it allocated in
  int frames;                 // how many measured frames it allocated in
};
bool recordStacks = false;
bool printAll = false;
// The frames counted so far are the warm-up (true) or the measured ones.
std::atomic<bool> warmingUp{false};
// The measured frame under way (from 1).
std::atomic<int> measuredFrame{0};
// A stack that allocates in this many measured frames is steady, new or not (a readout that
// starts to change, a clock ticking each second); one in fewer, first seen then, is a first show.
constexpr int kSteadyFrames = 3;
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
    sites[i].count = sites[i].warmUp = 0;
    sites[i].lastFrame = sites[i].frames = 0;
    ++siteCount;
  }
  if (i < siteCount) {
    ++sites[i].count;
    const int frame = measuredFrame.load(std::memory_order_relaxed);
    if (warmingUp.load(std::memory_order_relaxed)) {
      ++sites[i].warmUp;
    } else if (frame != sites[i].lastFrame) {
      sites[i].lastFrame = frame;
      ++sites[i].frames;
    }
  }
  inRecord = false;
}

// Whether the allocation is the GL driver's own (the software GL stands in for a phone's GPU
// driver, whose work the game does not choose): the first caller outside this program and the C
// and C++ runtimes is the driver or its compiler.
bool inDriver(const Site& site) {
  for (int d = 0; d < site.depth; ++d) {
    Dl_info info{};
    if (!dladdr(site.pcs[d], &info) || !info.dli_fname) continue;
    const char* file = std::strrchr(info.dli_fname, '/');
    file = file ? file + 1 : info.dli_fname;
    if (std::strstr(file, "alloc_bench") || std::strncmp(file, "libc.", 5) == 0 || std::strncmp(file, "libstdc++", 9) == 0)
      continue;
    return std::strstr(file, "dri") || std::strstr(file, "LLVM") || std::strstr(file, "gallium") ||
           std::strstr(file, "glapi") || std::strstr(file, "GLX") || std::strstr(file, "EGL");
  }
  return false;
}

// The measured frames' allocations on the frame thread, the game's and its libraries' apart from
// the GL driver's: from stacks seen in the warm-up (steady) and from stacks new since (first show).
struct Split {
  unsigned long long steady = 0, firstShow = 0, driverSteady = 0, driverFirstShow = 0;
};
Split splitSteady() {
  Split split;
  for (int i = 0; i < siteCount; ++i) {
    if (!sites[i].frameThread) continue;
    const unsigned long long measured = sites[i].count - sites[i].warmUp;
    const bool seen = sites[i].warmUp > 0 || sites[i].frames >= kSteadyFrames;
    if (inDriver(sites[i])) (seen ? split.driverSteady : split.driverFirstShow) += measured;
    else (seen ? split.steady : split.firstShow) += measured;
  }
  return split;
}

void printStacks(int frames) {
  std::sort(sites, sites + siteCount, [](const Site& a, const Site& b) { return a.count - a.warmUp > b.count - b.warmUp; });
  for (int i = 0; i < siteCount; ++i) {
    const unsigned long long measured = sites[i].count - sites[i].warmUp;
    if (measured == 0) continue;
    std::printf("\n%.2f per frame (%llu), %s%s%s:\n", static_cast<double>(measured) / frames, measured,
                sites[i].frameThread ? "frame thread" : "worker",
                sites[i].frameThread ? (sites[i].warmUp > 0 || sites[i].frames >= kSteadyFrames ? ", steady" : ", first show") : "",
                inDriver(sites[i]) ? ", GL driver" : "");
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

namespace {
void counted() {
  if (counting.load(std::memory_order_relaxed)) {
    (onFrameThread ? frameAllocations : workerAllocations).fetch_add(1, std::memory_order_relaxed);
    if (recordStacks) record();
  }
}
}  // namespace

// C allocations count as well: the libraries' (SDL, the text renderer, the GL driver) are a
// frame's heap work as much as the game's own.
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* malloc(size_t n) {
  counted();
  return __libc_malloc(n);
}
void* calloc(size_t n, size_t size) {
  counted();
  return __libc_calloc(n, size);
}
void* realloc(void* p, size_t n) {
  counted();
  return __libc_realloc(p, n);
}
}

void* operator new(std::size_t n) {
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
    args.erase(it);
    printAll = true;
  }
  // The stacks tell steady allocations from first-show ones, printed or not.
  recordStacks = true;
  void* warm[2];
  backtrace(warm, 2);  // its first call loads the unwinder, which allocates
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
  // The warm-up: as many frames again, their stacks kept to tell steady allocations apart.
  warmingUp = true;
  counting = true;
  game.frames(frames);
  counting = false;
  warmingUp = false;
  frameAllocations = 0;
  workerAllocations = 0;
  counting = true;
  for (int i = 1; i <= frames; ++i) {
    measuredFrame = i;
    game.frame();
  }
  counting = false;
  const unsigned long long onWorkers = workerAllocations.load();
  const Split split = splitSteady();
  std::printf("%s: %.2f heap allocations per steady driving frame on the frame thread (%llu in %d frames, after as "
              "many to warm up), %llu first show; the GL driver's own %.2f per frame (%llu), %llu first show; %llu on "
              "workers (picture decoding, downloads)\n",
              level.c_str(), static_cast<double>(split.steady) / frames, split.steady, frames, split.firstShow,
              static_cast<double>(split.driverSteady) / frames, split.driverSteady, split.driverFirstShow, onWorkers);
  if (printAll) printStacks(frames);
  game.runtime.reset();
  return 0;
}
