// A render image on the GPU: a framebuffer with an RGBA colour texture and, when asked for or
// when a scene is drawn into it, a depth buffer. The renderer knows every live image, so that a
// lost GL context can take their GL objects and a new one give them back at the same size.
#pragma once

#include <functional>
#include <memory>
#include <set>

#include "platform/render/gl_api.h"
#include "platform/render/graphics.h"

namespace zb {

class GlRenderImage;

// Shared by the renderer and its images: false once the renderer (and its context) is gone, so
// a late image frees nothing twice.
struct GlRenderImages {
  bool alive = true;
  std::set<GlRenderImage*> live;
  std::function<void(GlRenderImage*)> going;  // told before an image's objects go
};

class GlRenderImage : public RenderImage {
 public:
  // `screenOrder`: its texels are laid out blue first, as a desktop window's are (desktop GL
  // only). Software GL copies such a picture onto the window, scaled, on its fast path for plain
  // copies; from the usual red-first layout the same copy takes about three times as long.
  static std::unique_ptr<GlRenderImage> create(int width, int height, bool depth,
                                               std::shared_ptr<GlRenderImages> images, bool screenOrder = false);
  // The window's own framebuffer (0): the frame drawn straight where it is shown, without a copy
  // at the end. It has no texture, so nothing reads it as an input; `depth`: whether the window
  // was made with a depth buffer.
  static std::unique_ptr<GlRenderImage> windowFramebuffer(int width, int height, bool depth);
  ~GlRenderImage() override;
  GlRenderImage(const GlRenderImage&) = delete;
  GlRenderImage& operator=(const GlRenderImage&) = delete;

  int width() const override { return width_; }
  int height() const override { return height_; }
  GLuint framebuffer() const { return fbo_; }
  GLuint texture() const { return texture_; }
  bool hasDepth() const { return depth_ != 0 || windowDepth_; }
  bool isWindow() const { return window_; }
  void ensureDepth();
  // Gives up the GL objects (deleting them while the context lives); the image keeps its size.
  void releaseGl(bool contextAlive);
  // New GL objects at the same size, with depth if it had it, cleared to black. False when the
  // driver refuses the framebuffer.
  bool recreateGl();
  // Trades colour contents with an image of the same size: a pass that reads an image while it
  // writes its replacement then swaps the two instead of copying one.
  void swapContents(GlRenderImage& other);

 private:
  GlRenderImage() = default;
  bool makeObjects(bool depth);
  int width_ = 0, height_ = 0;
  GLuint fbo_ = 0, texture_ = 0, depth_ = 0;
  bool hadDepth_ = false;
  bool window_ = false;
  bool windowDepth_ = false;
  bool screenOrder_ = false;
  std::shared_ptr<GlRenderImages> images_;
};

}  // namespace zb
