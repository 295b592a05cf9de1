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

void bleedIntoTransparent(std::vector<uint8_t>& px, int w, int h) {
  const size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
  std::vector<uint8_t> known(n);
  for (size_t i = 0; i < n; ++i) known[i] = px[i * 4 + 3] != 0;
  for (int pass = 0; pass < 2; ++pass) {
    std::vector<uint8_t> next = known;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        size_t i = static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x);
        if (known[i]) continue;
        int r = 0, g = 0, b = 0, count = 0;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            int nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
            size_t j = static_cast<size_t>(ny) * static_cast<size_t>(w) + static_cast<size_t>(nx);
            if (!known[j]) continue;
            r += px[j * 4], g += px[j * 4 + 1], b += px[j * 4 + 2], ++count;
          }
        if (count == 0) continue;
        // Alpha stays 0: only the colour that filtering blends in changes.
        px[i * 4] = static_cast<uint8_t>(r / count);
        px[i * 4 + 1] = static_cast<uint8_t>(g / count);
        px[i * 4 + 2] = static_cast<uint8_t>(b / count);
        next[i] = 1;
      }
    known.swap(next);
  }
}

GlTextureCache::~GlTextureCache() {
  for (auto& [key, e] : entries_) gl::DeleteTextures(1, &e.texture);
  if (white_) gl::DeleteTextures(1, &white_);
}

GLuint GlTextureCache::get(const PictureRef& picture) {
  if (!picture || picture->width <= 0 || picture->height <= 0 ||
      picture->rgba.size() < static_cast<size_t>(picture->width) * static_cast<size_t>(picture->height) * 4)
    return 0;
  auto pixels = [&] {
    bool anyClear = false;
    for (size_t i = 3; i < picture->rgba.size() && !anyClear; i += 4) anyClear = picture->rgba[i] == 0;
    if (!anyClear) return picture->rgba;
    std::vector<uint8_t> copy = picture->rgba;
    bleedIntoTransparent(copy, picture->width, picture->height);
    return copy;
  };
  Entry& e = entries_[picture.get()];
  // A new picture at the address of a freed one must not reuse the old texture.
  bool same = e.texture && e.picture.lock() == picture;
  if (same && e.version == picture->version) return e.texture;
  if (same && e.width == picture->width && e.height == picture->height) {
    gl::BindTexture(GL_TEXTURE_2D, e.texture);
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    std::vector<uint8_t> px = pixels();
    gl::TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, e.width, e.height, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    gl::GenerateMipmap(GL_TEXTURE_2D);
  } else {
    if (e.texture) gl::DeleteTextures(1, &e.texture);
    std::vector<uint8_t> px = pixels();
    e.texture = uploadRgbaTexture(px.data(), picture->width, picture->height, true, true);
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
