#include "platform/render/gl_texture_cache.h"

namespace zb {

GLuint uploadRgbaTexture(const uint8_t* rgba, int width, int height, bool mipmaps, bool repeat) {
  GLuint t = 0;
  gl::GenTextures(1, &t);
  gl::BindTexture(GL_TEXTURE_2D, t);
  gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  if (mipmaps) {
    gl::GenerateMipmap(GL_TEXTURE_2D);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  } else {
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  }
  return t;
}

GlTextureCache::~GlTextureCache() {
  for (auto& [key, e] : entries_) gl::DeleteTextures(1, &e.texture);
  if (white_) gl::DeleteTextures(1, &white_);
}

GLuint GlTextureCache::get(const PictureRef& picture) {
  if (!picture || picture->width <= 0 || picture->height <= 0 ||
      picture->rgba.size() < static_cast<size_t>(picture->width) * static_cast<size_t>(picture->height) * 4)
    return 0;
  Entry& e = entries_[picture.get()];
  // A new picture at the address of a freed one must not reuse the old texture.
  bool same = e.texture && e.picture.lock() == picture;
  if (same && e.version == picture->version) return e.texture;
  if (same && e.width == picture->width && e.height == picture->height) {
    gl::BindTexture(GL_TEXTURE_2D, e.texture);
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl::TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, e.width, e.height, GL_RGBA, GL_UNSIGNED_BYTE, picture->rgba.data());
    gl::GenerateMipmap(GL_TEXTURE_2D);
  } else {
    if (e.texture) gl::DeleteTextures(1, &e.texture);
    e.texture = uploadRgbaTexture(picture->rgba.data(), picture->width, picture->height, true, true);
    e.width = picture->width;
    e.height = picture->height;
  }
  e.picture = picture;
  e.version = picture->version;
  return e.texture;
}

GLuint GlTextureCache::white() {
  if (!white_) {
    const uint8_t px[4] = {255, 255, 255, 255};
    white_ = uploadRgbaTexture(px, 1, 1, false, true);
  }
  return white_;
}

void GlTextureCache::prune() {
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->second.picture.expired()) {
      gl::DeleteTextures(1, &it->second.texture);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace zb
