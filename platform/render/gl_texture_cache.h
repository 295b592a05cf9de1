// GPU copies of pictures, one per Picture, re-uploaded when the picture's version changes and
// dropped when the picture is gone. Pictures that can be read again (from their file) give up
// their CPU pixels once uploaded; a large picture goes up in slices over several frames, so no
// frame stalls on it (it draws once it is complete).
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/render/gl_api.h"
#include "platform/render/picture.h"

namespace zb {

// The mipmap levels of a picture a drawing samples: from `finest` (0: the picture itself) down to
// the smallest when `minified`, else that level alone.
struct TextureDetail {
  int finest = 0;
  bool minified = true;
};

class GlTextureCache {
 public:
  // Pictures above this many pixels upload in slices; each frame uploads about this many bytes
  // of them (a 2048 x 2048 picture with its mipmaps takes five frames).
  static constexpr size_t kSliceAbovePixels = 1280u * 1024u;
  static constexpr size_t kBytesPerFrame = 4u * 1024u * 1024u;

  GlTextureCache() = default;
  ~GlTextureCache();
  GlTextureCache(const GlTextureCache&) = delete;
  GlTextureCache& operator=(const GlTextureCache&) = delete;

  // The texture for a picture (repeat wrap, mipmapped as the drawing needs); 0 for null or empty
  // pictures, and for a large picture whose slices are still going up. `detail` says which levels
  // the drawing samples (drawnDetail; all of them where that is not known, as in 3D): the others
  // are left out of the texture, which samples the same. A drawing that needs a level the texture
  // lacks makes it again, whole.
  GLuint get(const PictureRef& picture, TextureDetail detail = {});
  // Whether the picture's texture holds one level alone: read bilinearly, with no level to choose.
  bool oneLevel(const PictureRef& picture) const;
  // Whether a picture asked for since the frame began is not yet as it will be: still going up,
  // or served from the levels it has while its pixels are read again.
  bool servedProvisional() const { return provisional_; }
  // Desktop GL: textures of one level alone keep their texels blue first, as a window's are.
  void useScreenOrder(bool on) { screenOrder_ = on; }
  // A 1 x 1 white texture for plain colours.
  GLuint white();
  // A new frame: textures whose pictures are gone are freed (prune), and a new share of slices
  // may go up. After frames that let go of much (a scene's pictures uploaded and their CPU copies
  // freed, or an old scene's textures gone), the freed memory goes back to the system, the
  // decoders' worker heaps included.
  void beginFrame();
  static constexpr size_t kReturnFreedAbove = 1u << 20;
  // Frees textures whose pictures no longer exist; cheap.
  void prune();
  // Forgets every texture (deleting them while the context lives): the next get() uploads again,
  // reading a picture's pixels again where they were freed.
  void releaseAll();
  size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    std::weak_ptr<Picture> picture;
    GLuint texture = 0;
    uint64_t version = 0;
    int base = 0;             // the picture's mipmap level that is the texture's level 0
    bool mipmapped = true;    // false: level `base` alone
    int width = 0, height = 0;  // of level `base`
    int levels = 0;
    int level = 0, row = 0;  // the next slice to go up
    bool complete = false;
  };
  bool continueUpload(Entry& e, Picture& p);
  GLuint provisional(GLuint texture) {
    provisional_ = true;
    return texture;
  }
  std::unordered_map<const Picture*, Entry> entries_;
  GLuint white_ = 0;
  size_t budget_ = kBytesPerFrame;
  size_t freed_ = 0;  // bytes let go since memory last went back
  bool screenOrder_ = false;
  bool provisional_ = false;
};

// What drawing a width x height picture at drawnWidth x drawnHeight screen pixels samples
// (`turned`: the drawing is rotated).
TextureDetail drawnDetail(int width, int height, float drawnWidth, float drawnHeight, bool turned = false);

// What an upright drawing (not turned) of a width x height picture at drawnWidth x drawnHeight
// reads: the one mipmap level the GPU takes for that footprint (log2 of texels per pixel, rounded
// to the nearest level), alone, so that it goes up alone and is read without choosing a level. A
// footprint near halfway between two levels keeps what drawnDetail gives: the GPU's own rounding
// decides there.
TextureDetail uprightDetail(int width, int height, float drawnWidth, float drawnHeight);

// Makes an RGBA8 texture from top-row-first pixels (row 0 of the texture is the top row), its
// mipmaps made on the CPU when asked for (in `scratch` where given, which keeps its storage for
// the next one).
GLuint uploadRgbaTexture(const uint8_t* rgba, int width, int height, bool mipmaps, bool repeat,
                         std::vector<std::vector<uint8_t>>* scratch = nullptr);

}  // namespace zb
