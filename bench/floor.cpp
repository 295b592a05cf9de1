// The floor the game's figures are held against: SDL2 and a GLES 3.0 context that only clears
// the screen, paced like the game's window (vsync, else a 60 Hz sleep), and the same --stats line.
// Whatever the game costs above this is the game's own. Usage:
//   zembravo_floor [--frames N] [--size WxH] [--uncapped] [--stats]
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/window/frame_pacer.h"
#include "platform/window/frame_stats.h"

namespace {

using Clock = std::chrono::steady_clock;
const Clock::time_point kStart = Clock::now();

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

int usage() {
  std::fputs("usage: zembravo_floor [--frames N] [--size WxH] [--uncapped] [--stats]\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  long frames = -1;
  int width = 1280, height = 720;
  bool uncapped = false, stats = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--frames" && i + 1 < argc) frames = std::strtol(argv[++i], nullptr, 10);
    else if (a == "--size" && i + 1 < argc) {
      if (std::sscanf(argv[++i], "%dx%d", &width, &height) != 2 || width < 16 || height < 16) return usage();
    } else if (a == "--uncapped") uncapped = true;
    else if (a == "--stats") stats = true;
    else return usage();
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "zembravo_floor: %s\n", SDL_GetError());
    return 1;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_Window* win = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                     SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
  SDL_GLContext ctx = win ? SDL_GL_CreateContext(win) : nullptr;
  if (!ctx) {
    std::fprintf(stderr, "zembravo_floor: no GLES 3.0 context: %s\n", SDL_GetError());
    return 1;
  }
  using ClearColor = void (*)(float, float, float, float);
  using ClearFn = void (*)(unsigned);
  auto clearColor = reinterpret_cast<ClearColor>(SDL_GL_GetProcAddress("glClearColor"));
  auto clear = reinterpret_cast<ClearFn>(SDL_GL_GetProcAddress("glClear"));
  bool vsync = !uncapped && SDL_GL_SetSwapInterval(1) == 0;
  if (uncapped) SDL_GL_SetSwapInterval(0);
  zb::FramePacer pacer(uncapped ? 0.0 : vsync ? 1.0 / 240 : 1.0 / 60);
  zb::FrameStats figures;
  bool running = true;
  for (long frame = 1; running && (frames < 0 || frame <= frames); ++frame) {
    const Clock::time_point frameStart = Clock::now();
    SDL_Event e;
    while (SDL_PollEvent(&e))
      if (e.type == SDL_QUIT) running = false;
    const Clock::time_point waitStart = Clock::now();
    pacer.wait();
    const double waitMs = msSince(waitStart);
    clearColor(0.45f, 0.62f, 0.85f, 1);
    clear(0x4000 /* GL_COLOR_BUFFER_BIT */);
    SDL_GL_SwapWindow(win);
    if (figures.startupMs() < 0) figures.setStartupMs(msSince(kStart));
    figures.addFrame(msSince(frameStart) - waitMs, true);
  }
  if (stats) std::fprintf(stderr, "%s\n", figures.line(zb::peakResidentMiB()).c_str());
  SDL_GL_DeleteContext(ctx);
  SDL_DestroyWindow(win);
  SDL_Quit();
  return 0;
}
