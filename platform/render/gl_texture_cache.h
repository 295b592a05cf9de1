// GPU copies of pictures, one per Picture, re-uploaded when the picture's version changes and
// dropped when the picture is gone.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/render/gl_api.h"
#include "platform/render/picture.h"

namespace zb {

class GlTextureCache {
 public:
  GlTextureCache() = default;
  ~GlTextureCache();
  GlTextureCache(const GlTextureCache&) = delete;
  GlTextureCache& operator=(const GlTextureCache&) = delete;

  // The texture for a picture (repeat wrap, mipmapped); 0 for null or empty pictures.
  GLuint get(const PictureRef& picture);
  // A 1 x 1 white texture for plain colours.
  GLuint white();
  // Frees textures whose pictures no longer exist; cheap, called once a frame.
  void prune();
  size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    std::weak_ptr<Picture> picture;
    GLuint texture = 0;
    uint64_t version = 0;
    int width = 0, height = 0;
  };
  std::unordered_map<const Picture*, Entry> entries_;
  GLuint white_ = 0;
};

// Makes an RGBA8 texture from top-row-first pixels (row 0 of the texture is the top row).
GLuint uploadRgbaTexture(const uint8_t* rgba, int width, int height, bool mipmaps, bool repeat);

// Gives fully transparent pixels the colour of their visible neighbours (two pixels deep), so
// filtering a scaled picture does not pull dark fringes in from invisible black.
void bleedIntoTransparent(std::vector<uint8_t>& rgba, int width, int height);

}  // namespace zb
