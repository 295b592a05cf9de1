#include "platform/render/gl_graphics.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <sstream>

#include "platform/core/asset_reader.h"
#include "platform/core/log.h"
#include "platform/render/gl_api.h"
#include "platform/render/gl_canvas.h"
#include "platform/render/gl_effects.h"
#include "platform/render/gl_mesh_cache.h"
#include "platform/render/gl_program.h"
#include "platform/render/gl_render_image.h"
#include "platform/render/gl_scene_renderer.h"
#include "platform/render/gl_text.h"
#include "platform/render/gl_texture_cache.h"

namespace zb {

namespace {

namespace fs = std::filesystem;

constexpr int kDefaultGuiFontPx = 14;
constexpr float kPanelCorner = 6;  // pixels on screen and in the panel texture
constexpr int kPanelTexSize = 16;
// A scene about to start is rehearsed this wide (its height from the screen's shape).
constexpr int kRehearsalWidth = 64;

// The look of the GUI kinds before the drawing's background tint.
constexpr Color kBoxColor{0.08f, 0.08f, 0.09f, 0.72f};
constexpr Color kButtonColor{0.46f, 0.47f, 0.50f, 0.92f};
constexpr Color kButtonHotColor{0.27f, 0.28f, 0.30f, 0.96f};
constexpr Color kFieldColor{0.04f, 0.04f, 0.05f, 0.82f};
constexpr Color kFieldFocusedColor{0.10f, 0.10f, 0.12f, 0.88f};

Color mul(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// Shader sources are small; a folder or fifo where one should be is refused, never waited on.
bool readText(const AssetReader& assets, const fs::path& p, std::string* out) {
  std::string why;
  return assets.read(p.string(), 1u << 20, out, &why) == AssetStatus::ok;
}

std::unique_ptr<GlProgram> loadProgram(const AssetReader& assets, const std::string& shaderDir, const std::string& vs,
                                       const std::string& fs, bool gles, std::string* error,
                                       const std::vector<std::string>& defines = {}, GlProgramCache* cache = nullptr) {
  std::string v, f;
  if (!readText(assets, fs::path(shaderDir) / vs, &v)) {
    *error = "missing shaders/" + vs + " (asset folder: " + shaderDir + ")";
    return nullptr;
  }
  if (!readText(assets, fs::path(shaderDir) / fs, &f)) {
    *error = "missing shaders/" + fs + " (asset folder: " + shaderDir + ")";
    return nullptr;
  }
  return GlProgram::build(v, f, gles, defines, "shaders/" + fs, error, cache);
}

// A white rounded square; its corners are nine-sliced so panels keep round corners at any size.
std::vector<uint8_t> panelPixels() {
  std::vector<uint8_t> px(kPanelTexSize * kPanelTexSize * 4, 255);
  const float r = kPanelCorner, lo = r, hi = kPanelTexSize - r;
  for (int y = 0; y < kPanelTexSize; ++y)
    for (int x = 0; x < kPanelTexSize; ++x) {
      float cx = static_cast<float>(x) + 0.5f, cy = static_cast<float>(y) + 0.5f;
      float dx = std::max({0.f, lo - cx, cx - hi}), dy = std::max({0.f, lo - cy, cy - hi});
      float a = std::clamp(r - std::sqrt(dx * dx + dy * dy) + 0.5f, 0.f, 1.f);
      px[static_cast<size_t>(y * kPanelTexSize + x) * 4 + 3] = static_cast<uint8_t>(std::lround(a * 255));
    }
  return px;
}

class GlGraphics : public Graphics {
 public:
  GlGraphics(const GlGraphicsOptions& o, Log& log)
      : options_(o),
        log_(log),
        images_(std::make_shared<GlRenderImages>()),
        programs_(o.programCacheDir),
        assets_(o.assets ? *o.assets : plainFileAssets()),
        meshes_((fs::path(o.assetDir) / "models").string(), log, assets_),
        text_({(fs::path(o.assetDir) / "fonts").string(), "/usr/share/fonts/truetype/dejavu"}, log, 256, assets_),
        effects_((fs::path(o.assetDir) / "shaders").string(), o.gles, log, assets_) {
    effects_.useProgramCache(&programs_);
    textures_.useScreenOrder(!o.gles);
  }

  ~GlGraphics() override {
    if (!lost_) releaseObjects(true);
    images_->going = nullptr;
    images_->alive = false;
  }

  // What every frame needs; the 3D pass's programs wait for the first scene that has something
  // to draw (a menu never compiles them).
  bool init(std::string* error) {
    images_->going = [this](GlRenderImage* img) { imageGoing(img); };
    std::string shaderDir = (fs::path(options_.assetDir) / "shaders").string();
    // A broken install is said at start, not at the first level.
    for (const char* name : {"lit.vert", "lit.frag", "shadow.vert", "shadow.frag"}) {
      if (!assets_.exists((fs::path(shaderDir) / name).string())) {
        *error = std::string("missing shaders/") + name + " (asset folder: " + shaderDir + ")";
        return false;
      }
    }
    canvasProgram_ = loadProgram(assets_, shaderDir, "canvas.vert", "canvas.frag", options_.gles, error, {}, &programs_);
    if (!canvasProgram_) return false;
    canvas_ = std::make_unique<GlCanvas>(canvasProgram_.get(), plainProgram());
    std::vector<uint8_t> panel = panelPixels();
    panelTex_ = uploadRgbaTexture(panel.data(), kPanelTexSize, kPanelTexSize, true, false);
    gl::GenVertexArrays(1, &emptyVao_);
    if (GLenum e = gl::GetError(); e != GL_NO_ERROR) {
      *error = "GL error " + std::to_string(e) + " while setting up the renderer";
      return false;
    }
    return true;
  }

  void releaseGpuObjects(bool contextAlive) override {
    if (lost_) return;
    releaseObjects(contextAlive);
    lost_ = true;
  }

  bool restoreGpuObjects(std::string* error) override {
    if (!lost_) return true;
    std::string err;
    if (!SDL_GL_GetCurrentContext()) err = "no current GL context";
    else if (gl::loadFunctions(SDL_GL_GetProcAddress, &err)) {
      while (gl::GetError() != GL_NO_ERROR) {
      }
      if (init(&err)) {
        for (GlRenderImage* img : images_->live)
          if (!img->recreateGl() && err.empty()) err = "a render image does not come back";
      }
    }
    if (!err.empty()) {
      if (error) *error = "renderer: " + err;
      return false;
    }
    lost_ = false;
    sceneTried_ = false;
    return true;
  }

  void beginFrame(int width, int height) override {
    if (lost_) return;
    drawWaitingPass();
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (!frame_ || frame_->width() != width || frame_->height() != height) {
      // In a window the frame is the window's own framebuffer; offscreen it is an image, with
      // depth only once a scene is drawn straight into it (behind effects it never is).
      frame_ = options_.presentToWindow ? GlRenderImage::windowFramebuffer(width, height, options_.windowDepth)
                                        : GlRenderImage::create(width, height, false, images_);
      if (!frame_) log_.line("render: cannot make a " + std::to_string(width) + " x " + std::to_string(height) + " frame");
    }
    if (!frame_) return;
    textures_.beginFrame();
    // Cleared on first use: a frame whose 3D view covers the screen is not cleared twice.
    frameNeedsClear_ = true;
  }

  void renderScene(const RenderScene& scene, RenderImage* target) override {
    if (lost_) return;
    drawWaitingPass();
    GlRenderImage* t = target ? dynamic_cast<GlRenderImage*>(target) : frame_.get();
    if (!t) return;
    if (t == frame_.get()) frameNeedsClear_ = false;  // the 3D pass clears the whole frame
    else beforeWrite(t);
    GlSceneRenderer* renderer = scene.hasCamera && !scene.items.empty() ? sceneRenderer() : nullptr;
    if (!renderer) {
      // Nothing to draw: the camera's clear colour, black without a camera.
      Color c = scene.hasCamera ? scene.camera.clear : Color{0, 0, 0, 1};
      gl::BindFramebuffer(GL_FRAMEBUFFER, t->framebuffer());
      gl::Viewport(0, 0, t->width(), t->height());
      gl::DepthMask(GL_TRUE);
      gl::ClearColor(c.r, c.g, c.b, c.a);
      gl::Clear(GL_COLOR_BUFFER_BIT | (t->hasDepth() ? GL_DEPTH_BUFFER_BIT : 0));
      return;
    }
    if (!t->hasDepth() && t->isWindow()) {
      // A window without a depth buffer (the 2D draws on software GL's fast path only there): the
      // view is drawn apart, with depth, and copied in whole.
      if (!viewFrame_ || viewFrame_->width() != t->width() || viewFrame_->height() != t->height())
        viewFrame_ = GlRenderImage::create(t->width(), t->height(), true, images_, !options_.gles);
      if (!viewFrame_) return;
      renderer->render(scene, viewFrame_->framebuffer(), t->width(), t->height());
      copyImage(viewFrame_.get(), t);
      return;
    }
    t->ensureDepth();
    renderer->render(scene, t->framebuffer(), t->width(), t->height());
  }

  void rehearse(const RenderScene& scene, int width, int height) override {
    if (lost_ || !scene.hasCamera || scene.items.empty()) return;
    GlSceneRenderer* renderer = sceneRenderer();
    if (!renderer) return;
    // The screen's shape, small: the shadow map and culling fit the view as the first frame's will.
    const int w = kRehearsalWidth;
    const int h = std::clamp(width > 0 ? kRehearsalWidth * height / width : kRehearsalWidth, 1, 4 * kRehearsalWidth);
    std::unique_ptr<GlRenderImage> img = GlRenderImage::create(w, h, true, images_);
    if (!img) return;
    img->ensureDepth();
    renderer->render(scene, img->framebuffer(), w, h);
    // The driver draws when it flushes: the work is done now, in this slice, not at the swap.
    gl::Finish();
  }

  std::unique_ptr<RenderImage> createRenderImage(int width, int height, bool depth) override {
    if (lost_) return nullptr;
    drawWaitingPass();
    auto img = GlRenderImage::create(std::clamp(width, 1, 8192), std::clamp(height, 1, 8192), depth, images_);
    if (!img) log_.line("render: cannot make a render image of " + std::to_string(width) + " x " + std::to_string(height));
    return img;
  }

  std::unique_ptr<Material> createMaterial(const std::string& shader) override {
    // Without a context the shader is checked once the context is back, when it is first used.
    if (!lost_ && !effects_.load(shader)) return nullptr;
    return std::make_unique<Material>(shader);
  }

  bool supportsImageEffects() const override { return true; }

  void blit(RenderImage* srcImage, RenderImage* dstImage, Material* material) override {
    if (lost_) return;
    GlRenderImage* src = srcImage ? dynamic_cast<GlRenderImage*>(srcImage) : nullptr;
    GlRenderImage* dst = dstImage ? dynamic_cast<GlRenderImage*>(dstImage) : frame_.get();
    // The pass waiting to be drawn and this one may go as one; the pass's own program is then
    // never compiled (a level's first frame compiles only what it draws).
    if (dst && material && drawJoined(src, dst, *material)) return;
    // Onto a larger screen the pass is drawn at its picture's size, then scaled up in one copy.
    GlRenderImage* upscaled = material && dst == frame_.get() ? upscaleFrom(src) : nullptr;
    const bool scaled = resizes(src, dst) && !upscaled;
    // A recolouring pass into an image may wait to be drawn with the next one (below): its own
    // program is made only if it is drawn alone after all.
    const bool mayWait =
        material && dst && dst != frame_.get() && effects_.pixelStage(material->shader(), material->keywords);
    const GlProgram* program =
        material && !mayWait ? effects_.variant(material->shader(), material->keywords, scaled) : nullptr;
    drawWaitingPass();
    if (!dst) return;
    if (!program && !mayWait) {
      copyInstead(src, dst);
      return;
    }
    // The source is "_MainTex" unless the material names its own, and always "_SourceTex", so an
    // accumulating effect can read both its history and the new frame.
    // Kept in reused lists, sorted by name as the units are given out: no allocation a frame.
    auto& bound = bound_;
    bound.clear();
    for (const auto& [name, img] : material->textures)
      if (auto* g = img ? dynamic_cast<GlRenderImage*>(img) : nullptr) bound.emplace_back(name, g);
    auto named = [&bound](const char* name) {
      for (auto& b : bound)
        if (b.first == name) return &b;
      return static_cast<std::pair<std::string, GlRenderImage*>*>(nullptr);
    };
    if (src) {
      if (!named("_MainTex")) bound.emplace_back("_MainTex", src);
      if (auto* b = named("_SourceTex")) b->second = src;
      else bound.emplace_back("_SourceTex", src);
    }
    std::sort(bound.begin(), bound.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // Images that read as dst keep its picture before dst changes: handed over whole where the
    // pass does not read dst itself (its picture is drawn over), else copied.
    if (dst != frame_.get()) {
      bool readsItself = false;
      for (auto& b : bound) readsItself = readsItself || b.second == dst;
      if (readsItself) materializeCopiesOf(dst);
      else handOver(dst);
    }
    // An image cannot be read while it is written. The pass covers every pixel of its target,
    // so an effect that reads its target (an accumulating blur) draws into a spare image, which
    // then trades contents with the target: no copy of the old picture.
    for (auto& b : bound) b.second = resolve(b.second);
    bool readsTarget = false;
    for (auto& [name, img] : bound) readsTarget = readsTarget || img == dst;
    GlRenderImage* out = dst;
    if (readsTarget) {
      out = scratchFor(dst->width(), dst->height());
      if (!out) return;
    }
    auto& inputs = inputs_;
    inputs.clear();
    for (const auto& [name, img] : bound) inputs.emplace_back(name, GlEffects::Input{img->texture(), img->width(), img->height()});
    dropCopyInto(dst);  // it holds its own picture now
    if (out == dst && mayWait) {
      // A recolouring pass into an image waits: when the next one only recolours that image
      // into the screen, both are drawn as one full-screen pass (see drawJoined).
      // Its values as they are now; assignment keeps the maps' storage: no allocation a frame.
      if (!waiting_.material || waiting_.material->shader() != material->shader())
        waiting_.material = std::make_unique<Material>(material->shader());
      waiting_.material->floats = material->floats;
      waiting_.material->vectors = material->vectors;
      waiting_.material->keywords = material->keywords;
      waiting_.scaled = scaled;
      const auto* source = named("_SourceTex");
      waiting_.source = source ? source->second : nullptr;
      waiting_.target = dst;
      waiting_.inputs = inputs;
      waiting_.active = true;
      waiting_.joined = false;
      return;
    }
    if (upscaled) out = upscaled;
    if (!program) program = effects_.variant(material->shader(), material->keywords, scaled);
    if (!program) {
      copyInstead(src, dst);
      return;
    }
    if (out == frame_.get()) coverFrame();
    beginPass(out);
    effects_.apply(*program, *material, inputs);
    endPass();
    if (upscaled) stretchOntoFrame(upscaled);
    else if (out != dst) dst->swapContents(*out);
  }

  // A pass whose program does not build shows its picture unchanged.
  void copyInstead(GlRenderImage* src, GlRenderImage* dst) {
    if (!src || src == dst) {
      if (dst == frame_.get()) clearFrameIfNeeded();
      return;
    }
    if (dst == frame_.get()) {
      // Every pixel of the screen is written: nothing to clear first.
      coverFrame();
      if (resizes(src, dst) && plainProgram()) {
        stretchOntoFrame(resolve(src));
        return;
      }
    }
    // Nothing outside draws into dst before it is written again: the copy waits (see deferCopy).
    if (canDefer(src, dst)) deferCopy(src, dst);
    else {
      beforeWrite(dst);
      copyImage(resolve(src), dst);
    }
  }

  void discard(RenderImage* image) override {
    auto* img = image ? dynamic_cast<GlRenderImage*>(image) : nullptr;
    if (!img || lost_) return;
    // Its picture is drawn over before it is read again: nothing owed to it is drawn.
    if (waiting_.active && waiting_.target == img) waiting_.active = false;
    handOver(img);
    dropCopyInto(img);
  }

  void setGlobalVector(const std::string& name, Vec4 value) override {
    drawWaitingPass();  // it reads the globals as they were
    effects_.setGlobal(name, value);
  }

  RenderImage* screenImage() override { return lost_ ? nullptr : frame_.get(); }

  void drawOverlay(const std::vector<OverlayDraw>& draws) override {
    if (!frame_ || draws.empty()) return;
    drawWaitingPass();
    clearFrameIfNeeded();
    gl::BindFramebuffer(GL_FRAMEBUFFER, frame_->framebuffer());
    canvas_->begin(frame_->width(), frame_->height());
    for (const OverlayDraw& d : draws) {
      if (d.kind == OverlayDraw::Image) {
        const Rect& r = d.rect;
        GLuint tex = textures_.get(d.picture, drawnLevel(d.picture, r.width, r.height, Affine2{}));
        if (!tex) continue;
        Vec2 c[4] = {{r.x, r.y + r.height}, {r.x + r.width, r.y + r.height}, {r.x + r.width, r.y}, {r.x, r.y}};
        canvas_->quad(c, {0, 0}, {1, 1}, d.color, tex, textures_.oneLevel(d.picture));
      } else {
        int align = std::clamp(d.alignment, 0, 2);
        const GlTextImage* img = text_.get(d.text, d.fontSize > 0 ? d.fontSize : 16, false, 0, align);
        if (!img) continue;
        float w = static_cast<float>(img->width), h = static_cast<float>(img->height);
        // Whole pixels keep the glyphs sharp.
        float x0 = std::round(d.position.x - w * 0.5f * static_cast<float>(align));
        float y0 = std::round(d.position.y - h * 0.5f);
        Vec2 c[4] = {{x0, y0 + h}, {x0 + w, y0 + h}, {x0 + w, y0}, {x0, y0}};
        canvas_->quad(c, {0, 0}, {1, 1}, d.color, img->texture);
      }
    }
    canvas_->end();
  }

  void drawGui(const std::vector<GuiDraw>& draws) override {
    if (!frame_ || draws.empty()) return;
    drawWaitingPass();
    clearFrameIfNeeded();
    gl::BindFramebuffer(GL_FRAMEBUFFER, frame_->framebuffer());
    canvas_->begin(frame_->width(), frame_->height());
    for (const GuiDraw& d : draws) drawGuiItem(d);
    canvas_->end();
  }

  float textWidth(const std::string& text, int fontSize) override {
    return text_.width(text, fontSize > 0 ? fontSize : kDefaultGuiFontPx);
  }

  void endFrame() override {
    if (!lost_) drawWaitingPass();
    text_.releaseEvicted();
    // No copy waits past its frame: images keep their own pictures between frames.
    while (!copies_.empty()) materialize(copies_.size() - 1);
    if (!frame_) return;
    clearFrameIfNeeded();
    if (GLenum e = gl::GetError(); e != GL_NO_ERROR && !glErrorLogged_) {
      glErrorLogged_ = true;
      log_.line("render: GL error " + std::to_string(e) + " during a frame");
    }
  }

  bool frameProvisional() const override { return textures_.servedProvisional(); }

  size_t releaseUnused() override {
    size_t before = textures_.size();
    textures_.prune();
    return before - textures_.size();
  }

  bool readPixels(std::vector<uint8_t>& rgba, int& width, int& height) override {
    if (!frame_) return false;
    drawWaitingPass();
    clearFrameIfNeeded();
    width = frame_->width();
    height = frame_->height();
    const size_t row = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> raw(row * static_cast<size_t>(height));
    gl::BindFramebuffer(GL_READ_FRAMEBUFFER, frame_->framebuffer());
    gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl::ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    gl::BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    rgba.resize(raw.size());
    // GL rows run bottom-up; the game's pictures run top row first. The screen is opaque.
    for (int y = 0; y < height; ++y) {
      const uint8_t* from = raw.data() + static_cast<size_t>(height - 1 - y) * row;
      uint8_t* to = rgba.data() + static_cast<size_t>(y) * row;
      std::copy_n(from, row, to);
      for (size_t x = 3; x < row; x += 4) to[x] = 255;
    }
    return true;
  }

 private:
  // Every GL object goes: deleted while the context lives, else only forgotten. Pictures,
  // meshes, texts and compiled shaders come back as they are next used; render images keep
  // their sizes and get new objects in restoreGpuObjects().
  void releaseObjects(bool contextAlive) {
    gl::forgetDeletes(!contextAlive);
    waiting_.active = false;
    copies_.clear();  // the pictures go with the context
    scratch_.reset();
    upscale_.reset();
    viewFrame_.reset();
    plainProgram_.reset();
    plainTried_ = false;
    frame_.reset();
    canvas_.reset();
    scene_.reset();
    lit_.reset();
    litShadowed_.reset();
    unlit_.reset();
    litUntextured_.reset();
    shadowedUntextured_.reset();
    shadow_.reset();
    canvasProgram_.reset();
    effects_.releaseAll();
    textures_.releaseAll();
    meshes_.releaseAll();
    text_.releaseAll();
    if (panelTex_) gl::DeleteTextures(1, &panelTex_);
    if (emptyVao_) gl::DeleteVertexArrays(1, &emptyVao_);
    panelTex_ = emptyVao_ = 0;
    for (GlRenderImage* img : images_->live) img->releaseGl(contextAlive);
    gl::forgetDeletes(false);
  }

  // The 3D pass, its programs compiled on first use; null (logged once) when they do not build.
  GlSceneRenderer* sceneRenderer() {
    if (scene_ || sceneTried_) return scene_.get();
    sceneTried_ = true;
    std::string shaderDir = (fs::path(options_.assetDir) / "shaders").string(), error;
    const bool es = options_.gles;
    lit_ = loadProgram(assets_, shaderDir, "lit.vert", "lit.frag", es, &error, {}, &programs_);
    if (lit_) litShadowed_ = loadProgram(assets_, shaderDir, "lit.vert", "lit.frag", es, &error, {"ZB_SHADOWS"}, &programs_);
    if (litShadowed_) unlit_ = loadProgram(assets_, shaderDir, "lit.vert", "lit.frag", es, &error, {"ZB_UNLIT"}, &programs_);
    if (unlit_) shadow_ = loadProgram(assets_, shaderDir, "shadow.vert", "shadow.frag", es, &error, {}, &programs_);
    if (!shadow_) {
      log_.line("render: the 3D view is not drawn: " + error);
      return nullptr;
    }
    // Without them meshes in their colour alone read a white picture instead: the same look.
    litUntextured_ = loadProgram(assets_, shaderDir, "lit.vert", "lit.frag", es, &error, {"ZB_UNTEXTURED"}, &programs_);
    if (litUntextured_)
      shadowedUntextured_ = loadProgram(assets_, shaderDir, "lit.vert", "lit.frag", es, &error, {"ZB_SHADOWS", "ZB_UNTEXTURED"},
                                        &programs_);
    if (!shadowedUntextured_) {
      log_.line("render: meshes without a picture draw through the pictured shader: " + error);
      litUntextured_.reset();
    }
    GlSceneSettings s;
    s.shadowMapSize = std::clamp(options_.shadowMapSize, 0, 8192);
    s.shadowDistance = options_.shadowDistance;
    const GlLitPrograms programs{lit_.get(), litShadowed_.get(), unlit_.get(), litUntextured_.get(), shadowedUntextured_.get()};
    scene_ = std::make_unique<GlSceneRenderer>(programs, shadow_.get(), meshes_, textures_, text_, s);
    return scene_.get();
  }

  // Copies between render images of one size are put off: the copy reads as its source until
  // either is written. The effect chain copies a picture that the next effect only reads and the
  // one after draws over (the blur's history handed on), so most copies never happen at all.
  struct PendingCopy {
    GlRenderImage* copy;
    GlRenderImage* source;
  };

  bool canDefer(GlRenderImage* src, GlRenderImage* dst) const {
    return src != frame_.get() && dst != frame_.get() && !src->isWindow() && !dst->isWindow() &&
           src->width() == dst->width() && src->height() == dst->height();
  }

  // The image whose texture holds what `img` shows.
  GlRenderImage* resolve(GlRenderImage* img) const {
    for (bool moved = true; moved;) {
      moved = false;
      for (const PendingCopy& c : copies_)
        if (c.copy == img) {
          img = c.source;
          moved = true;
          break;
        }
    }
    return img;
  }

  void materialize(size_t i) {
    PendingCopy c = copies_[i];
    copies_.erase(copies_.begin() + static_cast<long>(i));
    copyImage(resolve(c.source), c.copy);
  }

  // Before `img` changes, what reads as it gets its copy.
  void materializeCopiesOf(GlRenderImage* img) {
    for (size_t i = 0; i < copies_.size();) {
      if (copies_[i].source == img) materialize(i);
      else ++i;
    }
  }

  // `img`'s picture is about to be drawn over or given up, and what reads as it must keep it. If
  // it only reads as another image, they read as that one. Else the first same-sized image
  // waiting on it takes its colour texture whole (the two trade textures) and the others read
  // as that one; only images of another size get a copy. So the frame the camera's effects keep
  // as the blur's history is handed to it without drawing a pixel.
  void handOver(GlRenderImage* img) {
    if (GlRenderImage* holder = resolve(img); holder != img) {
      for (PendingCopy& c : copies_)
        if (c.source == img) c.source = holder;
      return;
    }
    for (size_t i = 0; i < copies_.size(); ++i) {
      PendingCopy c = copies_[i];
      if (c.source != img || !canDefer(img, c.copy)) continue;
      copies_.erase(copies_.begin() + static_cast<long>(i));
      c.copy->swapContents(*img);
      for (PendingCopy& other : copies_)
        if (other.source == img) other.source = c.copy;
      break;
    }
    materializeCopiesOf(img);
  }

  void dropCopyInto(GlRenderImage* img) {
    std::erase_if(copies_, [img](const PendingCopy& c) { return c.copy == img; });
  }

  // `img` is about to be drawn over entirely: its own pending copy is no longer needed.
  void beforeWrite(GlRenderImage* img) {
    handOver(img);
    dropCopyInto(img);
  }

  void deferCopy(GlRenderImage* src, GlRenderImage* dst) {
    beforeWrite(dst);
    copies_.push_back({dst, src});
  }

  // An image that goes takes its place in pending copies with it.
  void imageGoing(GlRenderImage* img) {
    if (lost_) return;
    drawWaitingPass();
    materializeCopiesOf(img);
    dropCopyInto(img);
  }

  // One full-screen triangle into `out`, effect state set between the two.
  void beginPass(GlRenderImage* out) {
    gl::BindFramebuffer(GL_FRAMEBUFFER, out->framebuffer());
    gl::Viewport(0, 0, out->width(), out->height());
    gl::Disable(GL_BLEND);
    gl::Disable(GL_DEPTH_TEST);
    gl::Disable(GL_CULL_FACE);
    gl::DepthMask(GL_FALSE);
  }

  void endPass() {
    gl::BindVertexArray(emptyVao_);
    gl::DrawArrays(GL_TRIANGLES, 0, 3);
    gl::BindVertexArray(0);
    gl::DepthMask(GL_TRUE);
    for (int unit = 0; unit < 16; ++unit) {
      gl::ActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
      gl::BindTexture(GL_TEXTURE_2D, 0);
    }
    gl::ActiveTexture(GL_TEXTURE0);
  }

  // The waiting pass goes into its image now (also when a joined draw has shown it already and
  // the image is read after all). Everything that draws, reads or frees calls this first.
  void drawWaitingPass() {
    if (!waiting_.active) return;
    waiting_.active = false;
    const GlProgram* program =
        effects_.variant(waiting_.material->shader(), waiting_.material->keywords, waiting_.scaled);
    if (!program) {
      if (waiting_.source && waiting_.source != waiting_.target) copyImage(waiting_.source, waiting_.target);
      return;
    }
    beginPass(waiting_.target);
    effects_.apply(*program, *waiting_.material, waiting_.inputs);
    endPass();
  }

  // The camera's last effects: a pass that only recolours the waiting pass's image (its material
  // reads no other picture) into the screen is drawn together with it, from the waiting pass's
  // inputs; the image itself then owes its picture until it is read or discarded.
  bool drawJoined(GlRenderImage* src, GlRenderImage* dst, const Material& m) {
    if (!waiting_.active || waiting_.joined || dst != frame_.get() || !src || src != waiting_.target) return false;
    for (const auto& [name, img] : m.textures)
      if (img && img != src) return false;
    // Onto a larger screen the two are drawn at the picture's size, then scaled up in one copy.
    GlRenderImage* upscaled = upscaleFrom(src);
    const GlProgram* program = effects_.fused(*waiting_.material, m, !upscaled && resizes(src, dst));
    if (!program) return false;
    if (!upscaled) coverFrame();
    beginPass(upscaled ? upscaled : dst);
    effects_.applyFused(*program, *waiting_.material, waiting_.inputs, m);
    endPass();
    if (upscaled) stretchOntoFrame(upscaled);
    waiting_.joined = true;
    return true;
  }

  // Where a picture smaller than the screen (the capped 3D view) reaches it through a pass, the
  // pass runs for the picture's pixels into this image, which one plain filtered copy then scales
  // up onto the screen: at 2400 x 1080 that costs about half of running the pass for every pixel
  // of the screen. Null where the picture is the screen's size, or the copy's program is
  // unavailable (the pass then draws onto the screen itself, reading its picture filtered).
  GlRenderImage* upscaleFrom(const GlRenderImage* src) {
    if (!src || !resizes(src, frame_.get()) || !plainProgram()) return nullptr;
    if (!upscale_ || upscale_->width() != src->width() || upscale_->height() != src->height())
      upscale_ = GlRenderImage::create(src->width(), src->height(), false, images_, !options_.gles);
    return upscale_.get();
  }

  // The program that draws a picture as it is (untinted 2D, the scaling copy), built once; null
  // (logged once) if it does not build: tinted drawing and the passes themselves stand in.
  const GlProgram* plainProgram() {
    if (plainProgram_ || plainTried_) return plainProgram_.get();
    plainTried_ = true;
    std::string error;
    plainProgram_ = loadProgram(assets_, (fs::path(options_.assetDir) / "shaders").string(), "canvas.vert",
                                "canvas_plain.frag", options_.gles, &error, {}, &programs_);
    if (!plainProgram_) log_.line("render: pictures are drawn through the tinting shader: " + error);
    return plainProgram_.get();
  }

  void stretchOntoFrame(GlRenderImage* img) {
    coverFrame();
    gl::BindFramebuffer(GL_FRAMEBUFFER, frame_->framebuffer());
    canvas_->stretch(*plainProgram_, img->texture(), frame_->width(), frame_->height());
  }

  // A pass is about to write every pixel of the screen: the frame's clear is not needed.
  void coverFrame() { frameNeedsClear_ = false; }

  // Whether a pass from `src` onto `dst` (null: the screen) draws a picture at another size (the
  // 3D view scaled up onto the screen). At the same size a pass reads the texel under each pixel.
  bool resizes(const GlRenderImage* src, const GlRenderImage* dst) const {
    if (!dst) dst = frame_.get();
    return src && dst && (dst->width() != src->width() || dst->height() != src->height());
  }

  // A frame nothing has drawn into yet shows black.
  void clearFrameIfNeeded() {
    if (!frameNeedsClear_ || !frame_) return;
    frameNeedsClear_ = false;
    gl::BindFramebuffer(GL_FRAMEBUFFER, frame_->framebuffer());
    gl::Viewport(0, 0, frame_->width(), frame_->height());
    gl::DepthMask(GL_TRUE);
    gl::ClearColor(0, 0, 0, 1);
    gl::Clear(GL_COLOR_BUFFER_BIT | (frame_->hasDepth() ? GL_DEPTH_BUFFER_BIT : 0));
  }

  void copyImage(GlRenderImage* src, GlRenderImage* dst) {
    gl::BindFramebuffer(GL_READ_FRAMEBUFFER, src->framebuffer());
    gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, dst->framebuffer());
    bool same = src->width() == dst->width() && src->height() == dst->height();
    gl::BlitFramebuffer(0, 0, src->width(), src->height(), 0, 0, dst->width(), dst->height(), GL_COLOR_BUFFER_BIT,
                        same ? GL_NEAREST : GL_LINEAR);
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
  }

  GlRenderImage* scratchFor(int w, int h) {
    if (!scratch_ || scratch_->width() != w || scratch_->height() != h) scratch_ = GlRenderImage::create(w, h, false, images_);
    return scratch_.get();
  }

  // GUI space: pixels, origin top-left, through the drawing's transform.
  void guiQuad(const Affine2& t, Rect r, Vec2 uv0, Vec2 uv1, Color color, GLuint tex, bool oneLevel = false) {
    const float H = static_cast<float>(frame_->height());
    Vec2 g[4] = {{r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}};
    Vec2 c[4];
    for (int i = 0; i < 4; ++i) {
      Vec2 p = t.apply(g[i]);
      c[i] = {p.x, H - p.y};
    }
    canvas_->quad(c, uv0, uv1, color, tex, oneLevel);
  }

  void panel(const Affine2& t, Rect r, Color color) {
    if (r.width <= 0 || r.height <= 0) return;
    float k = std::min({kPanelCorner, r.width * 0.5f, r.height * 0.5f});
    const float xs[4] = {r.x, r.x + k, r.x + r.width - k, r.x + r.width};
    const float ys[4] = {r.y, r.y + k, r.y + r.height - k, r.y + r.height};
    const float e = kPanelCorner / kPanelTexSize;
    const float us[4] = {0, e, 1 - e, 1};
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i) {
        if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
        guiQuad(t, {xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]}, {us[i], us[j]}, {us[i + 1], us[j + 1]}, color,
                panelTex_);
      }
  }

  static bool isTranslation(const Affine2& t) { return t.a == 1 && t.b == 0 && t.c == 0 && t.d == 1; }

  // The mipmap levels a picture drawn in a w x h rectangle (before `t`) samples: upright, the one
  // level the GPU reads, alone.
  static TextureDetail drawnLevel(const PictureRef& p, float w, float h, const Affine2& t) {
    if (!p) return {};
    const float dw = w * std::hypot(t.a, t.b), dh = h * std::hypot(t.c, t.d);
    if (t.b != 0 || t.c != 0) return drawnDetail(p->width, p->height, dw, dh, true);
    return uprightDetail(p->width, p->height, dw, dh);
  }

  // A text inside `r`: alignment 0 upper-left, 1 centred, 2 upper-right; `middle` centres it
  // vertically whatever the alignment. Wraps at the rect's width. Returns its right edge.
  float guiText(const GuiDraw& d, Rect r, int align, bool middle, float pad) {
    int px = d.fontSize > 0 ? d.fontSize : kDefaultGuiFontPx;
    int wrap = std::max(1, static_cast<int>(r.width - 2 * pad));
    bool needsWrap = d.text.find('\n') != std::string::npos || text_.width(d.text, px) > static_cast<float>(wrap);
    const GlTextImage* img = text_.get(d.text, px, false, needsWrap ? wrap : 0, align);
    if (!img) return r.x + pad;
    float w = static_cast<float>(img->width), h = static_cast<float>(img->height);
    float x = align == 0 ? r.x + pad : align == 1 ? r.x + (r.width - w) * 0.5f : r.x + r.width - pad - w;
    float y = (middle || align == 1) ? r.y + (r.height - h) * 0.5f : r.y + pad;
    if (isTranslation(d.transform)) {
      x = std::round(x + d.transform.tx) - d.transform.tx;
      y = std::round(y + d.transform.ty) - d.transform.ty;
    }
    guiQuad(d.transform, {x, y, w, h}, {0, 0}, {1, 1}, d.contentColor, img->texture);
    return x + w;
  }

  // A picture scaled to fit inside `r`, keeping its shape, centred.
  void guiPictureFit(const GuiDraw& d, Rect r) {
    if (!d.picture || d.picture->width <= 0 || d.picture->height <= 0 || r.width <= 0 || r.height <= 0) return;
    float pw = static_cast<float>(d.picture->width), ph = static_cast<float>(d.picture->height);
    float s = std::min(r.width / pw, r.height / ph);
    float w = pw * s, h = ph * s;
    GLuint tex = textures_.get(d.picture, drawnLevel(d.picture, w, h, d.transform));
    if (!tex) return;
    guiQuad(d.transform, {r.x + (r.width - w) * 0.5f, r.y + (r.height - h) * 0.5f, w, h}, {0, 0}, {1, 1}, d.contentColor, tex,
            textures_.oneLevel(d.picture));
  }

  void drawGuiItem(const GuiDraw& d) {
    const Rect& r = d.rect;
    switch (d.kind) {
      case GuiDraw::Box:
      case GuiDraw::Button: {
        bool button = d.kind == GuiDraw::Button;
        if (d.drawBackground) {
          Color base = button ? (d.hot ? kButtonHotColor : kButtonColor) : kBoxColor;
          panel(d.transform, r, mul(base, d.backgroundColor));
        }
        float pad = d.drawBackground ? 4.f : 0.f;
        if (d.picture) guiPictureFit(d, {r.x + pad, r.y + pad, r.width - 2 * pad, r.height - 2 * pad});
        else guiText(d, r, 1, true, pad);
        break;
      }
      case GuiDraw::Label:
        if (d.picture) guiPictureFit(d, r);
        else guiText(d, r, std::clamp(d.alignment, 0, 2), false, 2.f);
        break;
      case GuiDraw::Texture:
        if (GLuint tex = textures_.get(d.picture, drawnLevel(d.picture, r.width, r.height, d.transform)))
          guiQuad(d.transform, r, {0, 0}, {1, 1}, d.contentColor, tex, textures_.oneLevel(d.picture));
        break;
      case GuiDraw::TextField: {
        if (d.drawBackground) panel(d.transform, r, mul(d.focused ? kFieldFocusedColor : kFieldColor, d.backgroundColor));
        const float pad = 4;
        float end = d.text.empty() ? r.x + pad : guiText(d, r, 0, true, pad);
        if (d.focused) {
          int px = d.fontSize > 0 ? d.fontSize : kDefaultGuiFontPx;
          float h = static_cast<float>(std::max(text_.lineHeight(px), px));
          float caretX = std::min(end + 1, r.x + r.width - pad);
          guiQuad(d.transform, {caretX, r.y + (r.height - h) * 0.5f, std::max(1.f, std::round(px / 14.f)), h}, {0, 0},
                  {1, 1}, d.contentColor, textures_.white());
        }
        break;
      }
    }
  }

  GlGraphicsOptions options_;
  Log& log_;
  std::shared_ptr<GlRenderImages> images_;
  GlProgramCache programs_;  // the programs' binaries from earlier runs
  std::unique_ptr<GlProgram> lit_, litShadowed_, unlit_, litUntextured_, shadowedUntextured_, shadow_, canvasProgram_;
  GlTextureCache textures_;
  const AssetReader& assets_;
  GlMeshCache meshes_;
  GlTextRenderer text_;
  GlEffects effects_;
  std::unique_ptr<GlSceneRenderer> scene_;
  std::unique_ptr<GlCanvas> canvas_;
  std::unique_ptr<GlRenderImage> frame_, scratch_;
  std::unique_ptr<GlRenderImage> upscale_;    // a pass onto a larger screen draws here first
  std::unique_ptr<GlRenderImage> viewFrame_;  // the view drawn apart from a window without depth
  std::unique_ptr<GlProgram> plainProgram_;
  bool plainTried_ = false;
  std::vector<std::pair<std::string, GlRenderImage*>> bound_;  // a pass's inputs, reused
  std::vector<PendingCopy> copies_;
  // An effect pass into an image, not drawn yet.
  struct WaitingPass {
    bool active = false;
    bool joined = false;  // drawn into the screen with the pass after it; the image still owes it
    std::unique_ptr<Material> material;  // a copy of the pass's values
    bool scaled = false;                 // its program reads the picture filtered
    GlRenderImage* source = nullptr;     // its picture, shown unchanged if its program fails
    GlRenderImage* target = nullptr;
    GlEffects::Inputs inputs;
  } waiting_;
  GlEffects::Inputs inputs_;
  GLuint panelTex_ = 0, emptyVao_ = 0;
  bool glErrorLogged_ = false;
  bool frameNeedsClear_ = false;
  bool lost_ = false;        // GL objects given up, until restoreGpuObjects()
  bool sceneTried_ = false;  // the 3D programs were built (or failed) already
};

}  // namespace

std::unique_ptr<Graphics> makeGlGraphics(const GlGraphicsOptions& options, Log& log, std::string* error) {
  std::string err;
  if (!SDL_GL_GetCurrentContext()) err = "no current GL context";
  else if (!gl::loadFunctions(SDL_GL_GetProcAddress, &err)) {
  }
  if (!err.empty()) {
    if (error) *error = err;
    return nullptr;
  }
  while (gl::GetError() != GL_NO_ERROR) {
  }
  auto g = std::make_unique<GlGraphics>(options, log);
  if (!g->init(&err)) {
    if (error) *error = "renderer: " + err;
    return nullptr;
  }
  return g;
}

}  // namespace zb
