#include "platform/render/gl_render_image.h"

#include <algorithm>

namespace zb {

std::unique_ptr<GlRenderImage> GlRenderImage::create(int width, int height, bool depth,
                                                     std::shared_ptr<bool> contextAlive) {
  std::unique_ptr<GlRenderImage> img(new GlRenderImage());
  img->width_ = std::max(width, 1);
  img->height_ = std::max(height, 1);
  img->alive_ = std::move(contextAlive);
  gl::GenTextures(1, &img->texture_);
  gl::BindTexture(GL_TEXTURE_2D, img->texture_);
  gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img->width_, img->height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  gl::GenFramebuffers(1, &img->fbo_);
  gl::BindFramebuffer(GL_FRAMEBUFFER, img->fbo_);
  gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, img->texture_, 0);
  if (depth) img->ensureDepth();
  bool complete = gl::CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  // New images start cleared, so an effect that reads one before writing sees black.
  gl::ClearColor(0, 0, 0, 1);
  gl::Clear(GL_COLOR_BUFFER_BIT);
  gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!complete) return nullptr;
  return img;
}

void GlRenderImage::ensureDepth() {
  if (depth_) return;
  GLint bound = 0;
  gl::GetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
  gl::GenRenderbuffers(1, &depth_);
  gl::BindRenderbuffer(GL_RENDERBUFFER, depth_);
  gl::RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width_, height_);
  gl::BindFramebuffer(GL_FRAMEBUFFER, fbo_);
  gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
  gl::BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(bound));
}

GlRenderImage::~GlRenderImage() {
  if (alive_ && !*alive_) return;
  if (depth_) gl::DeleteRenderbuffers(1, &depth_);
  if (fbo_) gl::DeleteFramebuffers(1, &fbo_);
  if (texture_) gl::DeleteTextures(1, &texture_);
}

}  // namespace zb
