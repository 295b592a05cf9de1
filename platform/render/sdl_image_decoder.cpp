#include "platform/render/sdl_image_decoder.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <fstream>
#include <limits>
#include <sstream>

namespace zb {

namespace {

// Reads the header's size before decoding, so a huge image is refused without its pixels.
bool peekSize(SDL_RWops* rw, int* w, int* h) {
  Sint64 start = SDL_RWtell(rw);
  uint8_t head[24];
  bool ok = SDL_RWread(rw, head, 1, sizeof head) == sizeof head;
  SDL_RWseek(rw, start, RW_SEEK_SET);
  static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (!ok || !std::equal(kPng, kPng + 8, head)) return false;
  auto be32 = [&](int at) {
    return (uint32_t(head[at]) << 24) | (uint32_t(head[at + 1]) << 16) | (uint32_t(head[at + 2]) << 8) | head[at + 3];
  };
  uint32_t pw = be32(16), ph = be32(20);
  if (pw > uint32_t(std::numeric_limits<int>::max()) || ph > uint32_t(std::numeric_limits<int>::max())) {
    *w = *h = std::numeric_limits<int>::max();
  } else {
    *w = static_cast<int>(pw);
    *h = static_cast<int>(ph);
  }
  return true;
}

class SdlImageDecoder : public ImageDecoder {
 public:
  SdlImageDecoder() { IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG); }

  PictureRef decode(const std::vector<uint8_t>& bytes, const std::string& name, std::string* error,
                    size_t maxPixels) override {
    if (bytes.empty()) return fail(error, "no image data");
    if (bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max())) return fail(error, "image data too large");
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) return fail(error, SDL_GetError());
    int pw = 0, ph = 0;
    if (peekSize(rw, &pw, &ph) && tooLarge(pw, ph, maxPixels)) {
      SDL_RWclose(rw);
      return fail(error, sizeText(pw, ph, maxPixels));
    }
    SDL_Surface* s = IMG_Load_RW(rw, 1);
    if (!s) return fail(error, std::string("not a picture this game reads (") + IMG_GetError() + ")");
    return fromSurface(s, name, error, maxPixels);
  }

  PictureRef load(const std::string& path, const std::string& name, std::string* error) override {
    std::ifstream f(path, std::ios::binary);
    if (!f) return fail(error, "cannot open " + path);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    return decode(bytes, name, error, 4096u * 4096u);
  }

 private:
  static PictureRef fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return nullptr;
  }
  static bool tooLarge(int w, int h, size_t maxPixels) {
    return static_cast<uint64_t>(w) * static_cast<uint64_t>(h) > maxPixels;
  }
  static std::string sizeText(int w, int h, size_t maxPixels) {
    return "picture of " + std::to_string(w) + " x " + std::to_string(h) + " exceeds the limit of " +
           std::to_string(maxPixels) + " pixels";
  }

  static PictureRef fromSurface(SDL_Surface* s, const std::string& name, std::string* error, size_t maxPixels) {
    if (s->w <= 0 || s->h <= 0) {
      SDL_FreeSurface(s);
      return fail(error, "picture has no pixels");
    }
    if (tooLarge(s->w, s->h, maxPixels)) {
      std::string why = sizeText(s->w, s->h, maxPixels);
      SDL_FreeSurface(s);
      return fail(error, why);
    }
    // ABGR8888 is R, G, B, A in memory on little-endian machines; RGBA32 names that on any machine.
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    if (!c) return fail(error, std::string("cannot convert the picture: ") + SDL_GetError());
    auto p = std::make_shared<Picture>();
    p->name = name;
    p->width = c->w;
    p->height = c->h;
    const size_t row = static_cast<size_t>(c->w) * 4;
    p->rgba.resize(row * static_cast<size_t>(c->h));
    SDL_LockSurface(c);
    for (int y = 0; y < c->h; ++y)
      std::copy_n(static_cast<const uint8_t*>(c->pixels) + static_cast<size_t>(y) * static_cast<size_t>(c->pitch), row,
                  p->rgba.data() + static_cast<size_t>(y) * row);
    SDL_UnlockSurface(c);
    SDL_FreeSurface(c);
    p->version = 1;
    return p;
  }
};

}  // namespace

std::unique_ptr<ImageDecoder> makeSdlImageDecoder() { return std::make_unique<SdlImageDecoder>(); }

}  // namespace zb
