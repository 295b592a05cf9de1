// A render image on the GPU: a framebuffer with an RGBA colour texture and, when asked for or
// when a scene is drawn into it, a depth buffer.
#pragma once

#include <memory>

#include "platform/render/gl_api.h"
#include "platform/render/graphics.h"

namespace zb {

class GlRenderImage : public RenderImage {
 public:
  // `contextAlive` turns false when the renderer goes, so a late image frees nothing twice.
  static std::unique_ptr<GlRenderImage> create(int width, int height, bool depth,
                                               std::shared_ptr<bool> contextAlive);
  ~GlRenderImage() override;
  GlRenderImage(const GlRenderImage&) = delete;
  GlRenderImage& operator=(const GlRenderImage&) = delete;

  int width() const override { return width_; }
  int height() const override { return height_; }
  GLuint framebuffer() const { return fbo_; }
  GLuint texture() const { return texture_; }
  bool hasDepth() const { return depth_ != 0; }
  void ensureDepth();

 private:
  GlRenderImage() = default;
  int width_ = 0, height_ = 0;
  GLuint fbo_ = 0, texture_ = 0, depth_ = 0;
  std::shared_ptr<bool> alive_;
};

}  // namespace zb
