// The floor the game's figures are held against: SDL2 and a GLES 3.0 context that only clears
// the screen, paced like the game's window (vsync, else a 60 Hz sleep), and the same --stats line.
// Whatever the game costs above this is the game's own. With --draw it also draws one textured
// quad over the screen each frame, the least any screen of pictures asks of the GL: on a software
// GL its first draw wakes the shader compiler, which the clearing floor never pays. Usage:
//   zembravo_floor [--frames N] [--size WxH] [--uncapped] [--stats] [--draw]
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/window/frame_pacer.h"
#include "platform/window/frame_stats.h"

namespace {

using Clock = std::chrono::steady_clock;
// Set during static initialisation, before main() runs, so the start-up figure taken from it
// covers argument parsing, SDL, the window, the context and, with --draw, the quad's set-up.
const Clock::time_point kStart = Clock::now();

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// Returns the exit code as well as printing, so main() can end with `return usage()`; 2 marks bad
// arguments, 1 a failed set-up.
int usage() {
  std::fputs("usage: zembravo_floor [--frames N] [--size WxH] [--uncapped] [--stats] [--draw]\n", stderr);
  return 2;
}

// One picture-sized texture drawn over the screen, blended as the game's overlay pictures are.
class Quad {
 public:
  // Needs a current GL context. The program, vertex array and texture stay bound and blending
  // stays on, which is all the state draw() relies on, so GL calls added between the two must
  // restore it. The object names are not kept: they live as long as the context. False means a GL
  // function was not found, and then no GL call has been made.
  bool init() {
    if (!load()) return false;
    // Maps clip space to texture space: corner (-1, 1) gets uv (0, 1), so the texture spans the
    // screen exactly once.
    const char* vs =
        "#version 300 es\nlayout(location = 0) in vec2 p;\nout vec2 uv;\n"
        "void main() { uv = p * 0.5 + 0.5; gl_Position = vec4(p, 0.0, 1.0); }\n";
    const char* fs =
        "#version 300 es\nprecision mediump float;\nin vec2 uv;\nuniform sampler2D t;\nout vec4 o;\n"
        "void main() { o = texture(t, uv); }\n";
    GLuint program = createProgram_();
    for (auto [kind, source] : {std::pair{0x8B31u /* GL_VERTEX_SHADER */, vs}, std::pair{0x8B30u /* GL_FRAGMENT_SHADER */, fs}}) {
      GLuint shader = createShader_(kind);
      shaderSource_(shader, 1, &source, nullptr);
      compileShader_(shader);
      attachShader_(program, shader);
    }
    linkProgram_(program);
    useProgram_(program);
    GLuint vao = 0, buffer = 0, texture = 0;
    genVertexArrays_(1, &vao);
    bindVertexArray_(vao);
    // Strip order: bottom left, bottom right, top left, top right. The two triangles share the
    // middle two corners; listing the corners around the edge instead would leave part of the
    // screen uncovered.
    const float corners[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    genBuffers_(1, &buffer);
    bindBuffer_(0x8892 /* GL_ARRAY_BUFFER */, buffer);
    bufferData_(0x8892, sizeof corners, corners, 0x88E4 /* GL_STATIC_DRAW */);
    // Attribute 0 matches `location = 0` in the vertex shader. The null pointer is an offset into
    // the bound buffer, so the buffer has to be bound before this call.
    vertexAttribPointer_(0, 2, 0x1406 /* GL_FLOAT */, 0, 0, nullptr);
    enableVertexAttribArray_(0);
    std::vector<unsigned char> pixels(256 * 256 * 4);
    // The cast keeps the low byte: i = 37 gives 259, stored as 3. Alpha varies too (21, 49, 77 for
    // the first three pixels), so the blend gets a mix of opacities.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<unsigned char>(i * 7);
    genTextures_(1, &texture);
    bindTexture_(0x0DE1 /* GL_TEXTURE_2D */, texture);
    texImage2D_(0x0DE1, 0, 0x1908 /* GL_RGBA */, 256, 256, 0, 0x1908, 0x1401 /* GL_UNSIGNED_BYTE */, pixels.data());
    // The default minifying filter reads mipmaps, and only level 0 is uploaded; without this line
    // the texture would be incomplete and sample as black.
    texParameteri_(0x0DE1, 0x2801 /* GL_TEXTURE_MIN_FILTER */, 0x2601 /* GL_LINEAR */);
    enable_(0x0BE2 /* GL_BLEND */);
    blendFunc_(0x0302 /* GL_SRC_ALPHA */, 0x0303 /* GL_ONE_MINUS_SRC_ALPHA */);
    return true;
  }
  void draw() { drawArrays_(0x0005 /* GL_TRIANGLE_STRIP */, 0, 4); }

 private:
  using GLuint = unsigned;
  // F is deduced from the member passed in, so the cast takes that member's signature.
  template <class F>
  bool get(F& f, const char* name) {
    f = reinterpret_cast<F>(SDL_GL_GetProcAddress(name));
    return f != nullptr;
  }
  // Stops at the first name not found, leaving the later pointers null; init() gives up before
  // calling through any of them.
  bool load() {
    return get(createProgram_, "glCreateProgram") && get(createShader_, "glCreateShader") &&
           get(shaderSource_, "glShaderSource") && get(compileShader_, "glCompileShader") &&
           get(attachShader_, "glAttachShader") && get(linkProgram_, "glLinkProgram") && get(useProgram_, "glUseProgram") &&
           get(genVertexArrays_, "glGenVertexArrays") && get(bindVertexArray_, "glBindVertexArray") &&
           get(genBuffers_, "glGenBuffers") && get(bindBuffer_, "glBindBuffer") && get(bufferData_, "glBufferData") &&
           get(vertexAttribPointer_, "glVertexAttribPointer") && get(enableVertexAttribArray_, "glEnableVertexAttribArray") &&
           get(genTextures_, "glGenTextures") && get(bindTexture_, "glBindTexture") && get(texImage2D_, "glTexImage2D") &&
           get(texParameteri_, "glTexParameteri") && get(enable_, "glEnable") && get(blendFunc_, "glBlendFunc") &&
           get(drawArrays_, "glDrawArrays");
  }
  // The signatures are written by hand, and the cast in get() hides a mismatch from the compiler,
  // so each must agree with the GL function load() looks up for it.
  GLuint (*createProgram_)() = nullptr;
  GLuint (*createShader_)(unsigned) = nullptr;
  void (*shaderSource_)(GLuint, int, const char* const*, const int*) = nullptr;
  void (*compileShader_)(GLuint) = nullptr;
  void (*attachShader_)(GLuint, GLuint) = nullptr;
  void (*linkProgram_)(GLuint) = nullptr;
  void (*useProgram_)(GLuint) = nullptr;
  void (*genVertexArrays_)(int, GLuint*) = nullptr;
  void (*bindVertexArray_)(GLuint) = nullptr;
  void (*genBuffers_)(int, GLuint*) = nullptr;
  void (*bindBuffer_)(unsigned, GLuint) = nullptr;
  void (*bufferData_)(unsigned, long, const void*, unsigned) = nullptr;
  void (*vertexAttribPointer_)(GLuint, int, unsigned, unsigned char, int, const void*) = nullptr;
  void (*enableVertexAttribArray_)(GLuint) = nullptr;
  void (*genTextures_)(int, GLuint*) = nullptr;
  void (*bindTexture_)(unsigned, GLuint) = nullptr;
  void (*texImage2D_)(unsigned, int, int, int, int, int, unsigned, unsigned, const void*) = nullptr;
  void (*texParameteri_)(unsigned, unsigned, int) = nullptr;
  void (*enable_)(unsigned) = nullptr;
  void (*blendFunc_)(unsigned, unsigned) = nullptr;
  void (*drawArrays_)(unsigned, int, int) = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
  // Negative means no limit: the loop runs until the window is closed.
  long frames = -1;
  int width = 1280, height = 720;
  bool uncapped = false, stats = false, draw = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // An option that takes a value but comes last fails the `i + 1 < argc` test and falls through
    // to usage().
    if (a == "--frames" && i + 1 < argc) frames = std::strtol(argv[++i], nullptr, 10);
    else if (a == "--size" && i + 1 < argc) {
      if (std::sscanf(argv[++i], "%dx%d", &width, &height) != 2 || width < 16 || height < 16) return usage();
    } else if (a == "--uncapped") uncapped = true;
    else if (a == "--stats") stats = true;
    else if (a == "--draw") draw = true;
    else return usage();
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "zembravo_floor: %s\n", SDL_GetError());
    return 1;
  }
  // SDL reads these attributes when it creates the window and context, so they must be set before
  // both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_Window* win = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                     SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
  // Creating the context also makes it current, which the function lookups and Quad::init() below
  // depend on.
  SDL_GLContext ctx = win ? SDL_GL_CreateContext(win) : nullptr;
  if (!ctx) {
    std::fprintf(stderr, "zembravo_floor: no GLES 3.0 context: %s\n", SDL_GetError());
    return 1;
  }
  using ClearColor = void (*)(float, float, float, float);
  using ClearFn = void (*)(unsigned);
  auto clearColor = reinterpret_cast<ClearColor>(SDL_GL_GetProcAddress("glClearColor"));
  auto clear = reinterpret_cast<ClearFn>(SDL_GL_GetProcAddress("glClear"));
  Quad quad;
  if (draw && !quad.init()) {
    std::fprintf(stderr, "zembravo_floor: the GL lacks what --draw needs\n");
    return 1;
  }
  // True only if SDL accepts the swap interval; otherwise the pacer gets the 60 Hz interval.
  bool vsync = !uncapped && SDL_GL_SetSwapInterval(1) == 0;
  if (uncapped) SDL_GL_SetSwapInterval(0);
  // Under vsync the swap sets the pace, so the pacer gets a much shorter interval, about 4.2 ms
  // against 16.7 ms without vsync.
  zb::FramePacer pacer(uncapped ? 0.0 : vsync ? 1.0 / 240 : 1.0 / 60);
  zb::FrameStats figures;
  bool running = true;
  // Counts from 1, so --frames 3 draws frames 1, 2 and 3. A quit event is acted on only here, so
  // the frame under way is still drawn and counted.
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
    if (draw) quad.draw();
    SDL_GL_SwapWindow(win);
    // Taken after the swap, so start-up includes the first frame.
    if (figures.startupMs() < 0) figures.setStartupMs(msSince(kStart));
    // The pacer's wait is taken out: a 16 ms frame with 12 ms of waiting counts as 4 ms. Time
    // blocked inside the swap stays in.
    figures.addFrame(msSince(frameStart) - waitMs, true);
  }
  if (stats) std::fprintf(stderr, "%s\n", figures.line(zb::peakResidentMiB()).c_str());
  // The context goes before its window, and takes the quad's GL objects with it.
  SDL_GL_DeleteContext(ctx);
  SDL_DestroyWindow(win);
  SDL_Quit();
  return 0;
}
