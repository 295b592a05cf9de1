#include "platform/render/gl_texture_cache.h"

#include <algorithm>
#include <cmath>


namespace zb {

namespace {

void setSampling(bool mipmaps, bool repeat, int levels) {
  GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmaps ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, mipmaps ? levels - 1 : 0);
}

int levelCount(int w, int h) {
  int levels = 1;
  for (int n = std::max(w, h); n > 1; n >>= 1) ++levels;
  return levels;
}

// Mipmaps made on the CPU and uploaded level by level: the software GL makes its own by drawing,
// which first compiles a shader and costs a pass per level. The storage of every level is made
// at once: levels given one by one are first kept apart by the driver and copied together at the
// first draw, a second copy of the picture for a while and a slower upload.
void uploadLevels(const uint8_t* rgba, int w, int h, const std::vector<std::vector<uint8_t>>* mips) {
  gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  const int levels = mips ? static_cast<int>(mips->size()) + 1 : 1;
  gl::TexStorage2D(GL_TEXTURE_2D, levels, GL_RGBA8, w, h);
  gl::TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  for (int level = 1; level < levels; ++level)
    gl::TexSubImage2D(GL_TEXTURE_2D, level, 0, 0, mipSize(w, level), mipSize(h, level), GL_RGBA, GL_UNSIGNED_BYTE,
                      (*mips)[static_cast<size_t>(level - 1)].data());
}

// The pixels of mipmap level `level` of a picture whose levels are all in memory.
const uint8_t* levelPixels(const Picture& p, int level) {
  return level == 0 ? p.rgba.data() : p.mips[static_cast<size_t>(level - 1)].data();
}

}  // namespace

GLuint uploadRgbaTexture(const uint8_t* rgba, int width, int height, bool mipmaps, bool repeat,
                         std::vector<std::vector<uint8_t>>* scratch) {
  GLuint t = 0;
  gl::GenTextures(1, &t);
  gl::BindTexture(GL_TEXTURE_2D, t);
  std::vector<std::vector<uint8_t>> own;
  std::vector<std::vector<uint8_t>>& mips = scratch ? *scratch : own;
  if (mipmaps) mipChainInto(rgba, width, height, mips);
  uploadLevels(rgba, width, height, mipmaps ? &mips : nullptr);
  setSampling(mipmaps, repeat, levelCount(width, height));
  return t;
}

namespace {
size_t gpuBytes(int w, int h) { return static_cast<size_t>(w) * static_cast<size_t>(h) * 16 / 3; }  // with mipmaps
}  // namespace

GlTextureCache::~GlTextureCache() { releaseAll(); }

void GlTextureCache::beginFrame() {
  budget_ = kBytesPerFrame;
  provisional_ = false;
  // Every frame, not now and then: the frame after a scene change, the old scene's textures go
  // before the new scene's go up, instead of both being held for a second.
  prune();
  if (freed_ < kReturnFreedAbove) return;
  returnFreedMemory();
  freed_ = 0;
}

void GlTextureCache::releaseAll() {
  for (auto& [key, e] : entries_)
    if (e.texture) gl::DeleteTextures(1, &e.texture);
  entries_.clear();
  if (white_) gl::DeleteTextures(1, &white_);
  white_ = 0;
}

bool GlTextureCache::continueUpload(Entry& e, Picture& p) {
  gl::BindTexture(GL_TEXTURE_2D, e.texture);
  gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  while (e.level < e.levels && budget_ > 0) {
    const int w = mipSize(e.width, e.level), h = mipSize(e.height, e.level);
    const uint8_t* px = levelPixels(p, e.base + e.level);
    const size_t rowBytes = static_cast<size_t>(w) * 4;
    const int rows = static_cast<int>(std::clamp<size_t>(budget_ / rowBytes, 1, static_cast<size_t>(h - e.row)));
    gl::TexSubImage2D(GL_TEXTURE_2D, e.level, 0, e.row, w, rows, GL_RGBA, GL_UNSIGNED_BYTE,
                      px + static_cast<size_t>(e.row) * rowBytes);
    budget_ -= std::min(budget_, rowBytes * static_cast<size_t>(rows));
    e.row += rows;
    if (e.row >= h) {
      e.row = 0;
      ++e.level;
    }
  }
  e.complete = e.level >= e.levels;
  return e.complete;
}

TextureDetail drawnDetail(int width, int height, float drawnWidth, float drawnHeight, bool turned) {
  if (width <= 0 || height <= 0 || !(drawnWidth > 0) || !(drawnHeight > 0)) return {};
  const double ratio = std::max(width / static_cast<double>(drawnWidth), height / static_cast<double>(drawnHeight));
  // A turned drawing's footprint is judged more loosely by the GPU (by up to half a level): the
  // finer level it may then blend in is kept, and it counts as made smaller a little sooner.
  const double slack = turned ? 0.5 : 0.0;
  TextureDetail d;
  d.minified = std::log2(ratio) + slack > 1e-6;
  // The small allowance keeps an exact half at its level.
  const double level = std::floor(std::log2(ratio) + 1e-6 - slack);
  d.finest = level > 0 ? std::min(static_cast<int>(level), levelCount(width, height) - 1) : 0;
  return d;
}

TextureDetail uprightDetail(int width, int height, float drawnWidth, float drawnHeight) {
  const TextureDetail d = drawnDetail(width, height, drawnWidth, drawnHeight, false);
  if (!d.minified || !(drawnWidth > 0) || !(drawnHeight > 0)) return d;  // the picture itself, or no size
  const double lod = std::log2(std::max(width / static_cast<double>(drawnWidth), height / static_cast<double>(drawnHeight)));
  // The GPU's footprint may be a little off the exact one; this close to a level's edge it may
  // round either way.
  constexpr double kEdge = 0.03;
  const double nearest = std::floor(lod + 0.5);
  if (lod + 0.5 - nearest < kEdge || nearest + 1 - (lod + 0.5) < kEdge) return d;
  TextureDetail one;
  one.finest = std::min(static_cast<int>(nearest), levelCount(width, height) - 1);
  one.minified = false;
  return one;
}

bool GlTextureCache::oneLevel(const PictureRef& picture) const {
  auto it = picture ? entries_.find(picture.get()) : entries_.end();
  return it != entries_.end() && !it->second.mipmapped;
}

GLuint GlTextureCache::get(const PictureRef& picture, TextureDetail detail) {
  if (!picture || picture->width <= 0 || picture->height <= 0) return 0;
  picture->drawn = true;  // wanted on screen: not put away with the scene's undrawn pictures
  auto it = entries_.find(picture.get());
  // A new picture at the address of a freed one must not reuse the old texture.
  if (it != entries_.end() && it->second.picture.lock() != picture) {
    freed_ += gpuBytes(it->second.width, it->second.height);
    if (it->second.texture) gl::DeleteTextures(1, &it->second.texture);
    entries_.erase(it);
    it = entries_.end();
  }
  const int levels = levelCount(picture->width, picture->height);
  const int finest = std::clamp(detail.finest, 0, levels - 1);
  bool more = false;  // drawn larger, or smaller, than the levels that went up allow
  if (it != entries_.end() && it->second.version == picture->version) {
    Entry& e = it->second;
    // A level alone serves only a drawing that reads that level alone.
    more = finest < e.base || (!e.mipmapped && (detail.minified || finest != e.base));
    if (!more && e.complete) return e.texture;
    if (!more && (!picture->ensurePixels() || !continueUpload(e, *picture))) return provisional(0);
    // Wanted whole while its pixels are gone (drawn at another size on the next screen): they
    // are read again on a worker, and the levels it has serve meanwhile. Read on the frame, they
    // held the level select's first frame back by about 25 ms.
    if (more && e.complete && (!picture->pixelsAtHand() || !picture->ensurePixels())) return provisional(e.texture);
  }
  if (it == entries_.end() || it->second.version != picture->version || more) {
    // New pixels, or pixels again after a lost context: read back what was freed.
    if (!picture->ensurePixels()) return 0;
    if (!picture->edgesBled) {
      bleedIntoTransparent(picture->rgba, picture->width, picture->height);
      picture->edgesBled = true;
      picture->mips.clear();
    }
    // The smaller levels only for a drawing that reads one: a picture drawn at its own size or
    // larger (a screen's background) never has them made.
    const bool readsSmaller = more || detail.minified || finest > 0;
    if (readsSmaller && picture->mips.size() + 1 != static_cast<size_t>(levels)) buildMips(*picture);
    Entry& e = entries_[picture.get()];
    // A texture's storage is fixed once made: new pixels go into a new one.
    if (e.texture) freed_ += gpuBytes(e.width, e.height), gl::DeleteTextures(1, &e.texture);
    gl::GenTextures(1, &e.texture);
    e.picture = picture;
    e.version = picture->version;
    // Only the levels the drawing samples go up: a picture drawn at half its size never reads its
    // own pixels, one drawn at its size or larger none of the smaller ones. Drawn otherwise later,
    // it goes up whole, once.
    e.base = more ? 0 : finest;
    e.mipmapped = more || detail.minified;
    e.width = mipSize(picture->width, e.base);
    e.height = mipSize(picture->height, e.base);
    e.levels = e.mipmapped ? levels - e.base : 1;
    e.level = e.row = 0;
    gl::BindTexture(GL_TEXTURE_2D, e.texture);
    if (screenOrder_ && !e.mipmapped) {
      // One level alone, blue first: drawn untinted and upright on a window, software GL takes
      // its fast path for it. The level is made alone (sampled without mipmaps, none are made for
      // it) and its pixels go in as they are, reordered by the driver.
      gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
      gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, e.width, e.height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    } else {
      gl::TexStorage2D(GL_TEXTURE_2D, e.levels, GL_RGBA8, e.width, e.height);
    }
    if (static_cast<size_t>(e.width) * static_cast<size_t>(e.height) <= kSliceAbovePixels) {
      gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
      for (int level = 0; level < e.levels; ++level)
        gl::TexSubImage2D(GL_TEXTURE_2D, level, 0, 0, mipSize(e.width, level), mipSize(e.height, level), GL_RGBA,
                          GL_UNSIGNED_BYTE, levelPixels(*picture, e.base + level));
      e.level = e.levels;
      e.complete = true;
    } else {
      e.complete = false;  // in slices from this frame on
    }
    setSampling(e.mipmapped, true, e.levels);
    if (!e.complete && !continueUpload(e, *picture)) return provisional(0);
    it = entries_.find(picture.get());
  }
  // On the GPU now: a picture that can be read again does not keep a second copy.
  if (picture->reload && picture->hasPixels()) {
    freed_ += gpuBytes(picture->width, picture->height);
    std::vector<uint8_t>().swap(picture->rgba);
    std::vector<std::vector<uint8_t>>().swap(picture->mips);
  }
  return it->second.texture;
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
      freed_ += gpuBytes(it->second.width, it->second.height);
      gl::DeleteTextures(1, &it->second.texture);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace zb
