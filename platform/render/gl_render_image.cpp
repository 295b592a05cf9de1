/*
 * Manages images to draw into: a colour texture with its framebuffer and, when wanted, a depth
 * buffer. An image can also stand for the window, and then it makes no GL objects and most methods
 * leave it alone. Size, texel order and the wish for depth outlive the GL objects, so these can be
 * released and made again.
 */
#include "platform/render/gl_render_image.h"

#include <algorithm>
#include <utility>

namespace zb {

std::unique_ptr<GlRenderImage> GlRenderImage::create(int width, int height, bool depth,
                                                     std::shared_ptr<GlRenderImages> images, bool screenOrder) {
  std::unique_ptr<GlRenderImage> img(new GlRenderImage());
  // A size of zero or less becomes 1, so there is always a texel to attach.
  img->width_ = std::max(width, 1);
  img->height_ = std::max(height, 1);
  img->screenOrder_ = screenOrder;
  img->images_ = std::move(images);
  if (!img->makeObjects(depth)) return nullptr;
  // Listed only once its objects exist; the destructor takes it off again.
  if (img->images_) img->images_->live.insert(img.get());
  return img;
}

std::unique_ptr<GlRenderImage> GlRenderImage::windowFramebuffer(int width, int height, bool depth) {
  std::unique_ptr<GlRenderImage> img(new GlRenderImage());
  img->width_ = std::max(width, 1);
  img->height_ = std::max(height, 1);
  img->window_ = true;
  img->windowDepth_ = depth;
  return img;
}

// Leaves framebuffer 0 and this texture bound and the clear colour changed, so callers must bind
// their own again.
bool GlRenderImage::makeObjects(bool depth) {
  gl::GenTextures(1, &texture_);
  gl::BindTexture(GL_TEXTURE_2D, texture_);
  // Unsized with blue-first texels, the driver keeps them blue first; the same 8 bits a channel.
  if (screenOrder_) gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width_, height_, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
  else gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  gl::GenFramebuffers(1, &fbo_);
  gl::BindFramebuffer(GL_FRAMEBUFFER, fbo_);
  gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
  // Runs before the completeness check so that the check covers the depth buffer too.
  if (depth) ensureDepth();
  bool complete = gl::CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  // New images start cleared, so an effect that reads one before writing sees black.
  gl::ClearColor(0, 0, 0, 1);
  gl::Clear(GL_COLOR_BUFFER_BIT);
  gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!complete) releaseGl(true);
  return complete;
}

// Can be called while drawing elsewhere, as the framebuffer binding is put back. hadDepth_
// survives a release, which lets recreateGl bring the depth buffer back. Its contents start
// undefined.
void GlRenderImage::ensureDepth() {
  if (depth_ || window_) return;
  hadDepth_ = true;
  GLint bound = 0;
  gl::GetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
  gl::GenRenderbuffers(1, &depth_);
  gl::BindRenderbuffer(GL_RENDERBUFFER, depth_);
  gl::RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width_, height_);
  gl::BindFramebuffer(GL_FRAMEBUFFER, fbo_);
  gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
  gl::BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(bound));
}

void GlRenderImage::releaseGl(bool contextAlive) {
  if (window_) return;
  // With the context gone its names mean nothing, and in a new context they could belong to other
  // objects, so they are only forgotten.
  if (contextAlive) {
    if (depth_) gl::DeleteRenderbuffers(1, &depth_);
    if (fbo_) gl::DeleteFramebuffers(1, &fbo_);
    if (texture_) gl::DeleteTextures(1, &texture_);
  }
  depth_ = fbo_ = texture_ = 0;
}

// Restores the objects but not the picture, which starts black again.
bool GlRenderImage::recreateGl() {
  if (fbo_ || window_) return true;
  return makeObjects(hadDepth_);
}

void GlRenderImage::swapContents(GlRenderImage& other) {
  if (window_ || other.window_) return;  // never an effect's input: nothing to trade
  // The colour textures change hands; each image keeps its framebuffer and depth buffer.
  std::swap(texture_, other.texture_);
  // The texel order belongs to the texture and must travel with it. Sizes are not swapped, so both
  // images need the same size.
  std::swap(screenOrder_, other.screenOrder_);
  GLint bound = 0;
  gl::GetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
  // Each framebuffer still points at its old texture until the new one is attached.
  for (GlRenderImage* img : {this, &other}) {
    gl::BindFramebuffer(GL_FRAMEBUFFER, img->fbo_);
    gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, img->texture_, 0);
  }
  gl::BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(bound));
}

GlRenderImage::~GlRenderImage() {
  if (images_) images_->live.erase(this);
  if (images_ && !images_->alive) return;
  // Called before the release, while the GL objects still exist.
  if (images_ && images_->going) images_->going(this);
  releaseGl(true);
}

}  // namespace zb
