#include "platform/render/sdl_image_decoder.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <new>


namespace zb {

namespace {

// The two formats the game reads. Anything else (and SDL_image knows many) is refused before a
// decoder sees it: a downloaded file in an exotic format once asked for tens of gigabytes.
enum class Format { Unknown, Png, Jpeg };

Format formatOf(const std::vector<uint8_t>& b) {
  static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (b.size() >= 8 && std::equal(kPng, kPng + 8, b.begin())) return Format::Png;
  if (b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return Format::Jpeg;
  return Format::Unknown;
}

// Reads the picture's size from its header, so a huge one is refused without its pixels. False
// when the header does not say (the picture is then refused too).
bool peekSize(const std::vector<uint8_t>& b, Format f, uint32_t* w, uint32_t* h) {
  auto be16 = [&](size_t at) { return (uint32_t(b[at]) << 8) | b[at + 1]; };
  if (f == Format::Png) {
    if (b.size() < 24) return false;
    *w = (be16(16) << 16) | be16(18);
    *h = (be16(20) << 16) | be16(22);
    return true;
  }
  // JPEG: walk the marker segments to the first frame header (SOF0..SOF15 but DHT, JPG, DAC).
  size_t at = 2;
  while (at + 4 <= b.size()) {
    if (b[at] != 0xFF) return false;
    uint8_t m = b[at + 1];
    if (m == 0xFF) {
      ++at;
      continue;
    }
    if (m == 0xD8 || (m >= 0xD0 && m <= 0xD7) || m == 0x01) {
      at += 2;
      continue;
    }
    uint32_t len = be16(at + 2);
    if (len < 2) return false;
    if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) {
      if (at + 9 > b.size()) return false;
      *h = be16(at + 5);
      *w = be16(at + 7);
      return true;
    }
    if (m == 0xDA || m == 0xD9) return false;  // image data before any frame header
    at += 2 + len;
  }
  return false;
}

// A progressive JPEG is decoded once per scan over the whole picture: a file of a few megabytes
// with a hundred thousand scans kept a decoder busy for tens of seconds. Files from encoders
// have about ten scans; more than this is refused before decoding.
constexpr int kMaxJpegScans = 64;

// Counts the start-of-scan markers, walking the segments and stepping over each scan's
// entropy-coded data (where 0xFF is followed by 0x00 or a restart marker). Stops counting once
// past `limit`.
int jpegScans(const std::vector<uint8_t>& b, int limit) {
  int scans = 0;
  size_t at = 2;
  while (at + 4 <= b.size() && scans <= limit) {
    if (b[at] != 0xFF) return scans;
    uint8_t m = b[at + 1];
    if (m == 0xFF) {
      ++at;
      continue;
    }
    if (m == 0xD9) return scans;
    if (m == 0xD8 || (m >= 0xD0 && m <= 0xD7) || m == 0x01) {
      at += 2;
      continue;
    }
    size_t len = (size_t(b[at + 2]) << 8) | b[at + 3];
    if (len < 2) return scans;
    at += 2 + len;
    if (m != 0xDA) continue;
    ++scans;
    while (at + 1 < b.size() && !(b[at] == 0xFF && b[at + 1] != 0x00 && !(b[at + 1] >= 0xD0 && b[at + 1] <= 0xD7))) ++at;
  }
  return scans;
}

uint32_t crc32(const uint8_t* p, size_t n) {
  static const auto table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) c = table[(c ^ p[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// Walks a PNG's chunks before the decoder does: every chunk within the file with a good checksum,
// IHDR first, IEND last. A fuzzed file with a broken ancillary chunk kept the decoder warning
// about it forever; a picture from the network must not be able to stall a frame.
bool pngChunksSound(const std::vector<uint8_t>& b) {
  size_t at = 8;
  bool first = true;
  while (at + 12 <= b.size()) {
    uint32_t len = (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | b[at + 3];
    if (len > b.size() - at - 12) return false;
    const uint8_t* type = &b[at + 4];
    for (int i = 0; i < 4; ++i)
      if (!((type[i] >= 'A' && type[i] <= 'Z') || (type[i] >= 'a' && type[i] <= 'z'))) return false;
    size_t crcAt = at + 8 + len;
    uint32_t want = (uint32_t(b[crcAt]) << 24) | (uint32_t(b[crcAt + 1]) << 16) | (uint32_t(b[crcAt + 2]) << 8) | b[crcAt + 3];
    if (crc32(type, 4 + len) != want) return false;
    if (first && (std::memcmp(type, "IHDR", 4) != 0 || len != 13)) return false;
    first = false;
    if (std::memcmp(type, "IEND", 4) == 0) return true;
    at = crcAt + 4;
  }
  return false;
}

class SdlImageDecoder : public ImageDecoder {
 public:
  SdlImageDecoder() { IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG); }

  PictureRef decode(const std::vector<uint8_t>& bytes, const std::string& name, std::string* error,
                    size_t maxPixels) override {
    if (std::string why = check(bytes, maxPixels, nullptr, nullptr); !why.empty()) return fail(error, why);
    Format format = formatOf(bytes);
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) return fail(error, SDL_GetError());
    SDL_Surface* s = IMG_LoadTyped_RW(rw, 1, format == Format::Png ? "PNG" : "JPG");
    if (!s) return fail(error, std::string("not a picture this game reads (") + IMG_GetError() + ")");
    return fromSurface(s, name, error, maxPixels);
  }

  bool readSize(const std::vector<uint8_t>& bytes, int* width, int* height, std::string* error) override {
    std::string why = check(bytes, 4096u * 4096u, width, height);
    if (error) *error = why;
    return why.empty();
  }

  bool readHeaderSize(const std::vector<uint8_t>& bytes, int* width, int* height, std::string* error) override {
    std::string why = check(bytes, 4096u * 4096u, width, height, false);
    if (error) *error = why;
    return why.empty();
  }

 private:
  // Everything that can be said of the bytes before decoding: empty when the decoder may go on.
  // `whole`: the PNG chunks and the JPEG scans too, not only the header.
  static std::string check(const std::vector<uint8_t>& bytes, size_t maxPixels, int* width, int* height,
                           bool whole = true) {
    if (bytes.empty()) return "no image data";
    if (bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max())) return "image data too large";
    Format format = formatOf(bytes);
    if (format == Format::Unknown) return "not a PNG or JPEG picture";
    uint32_t pw = 0, ph = 0;
    if (!peekSize(bytes, format, &pw, &ph)) return "picture header without a size";
    if (pw == 0 || ph == 0) return "picture of no size";
    if (tooLarge(pw, ph, maxPixels)) return sizeText(pw, ph, maxPixels);
    if (whole && format == Format::Png && !pngChunksSound(bytes)) return "damaged PNG picture";
    if (whole && format == Format::Jpeg && jpegScans(bytes, kMaxJpegScans) > kMaxJpegScans)
      return "JPEG picture of more than " + std::to_string(kMaxJpegScans) + " scans";
    if (width) *width = static_cast<int>(pw);
    if (height) *height = static_cast<int>(ph);
    return {};
  }

  static PictureRef fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return nullptr;
  }
  static bool tooLarge(uint64_t w, uint64_t h, size_t maxPixels) { return w * h > maxPixels; }
  static std::string sizeText(uint64_t w, uint64_t h, size_t maxPixels) {
    return "picture of " + std::to_string(w) + " x " + std::to_string(h) + " exceeds the limit of " +
           std::to_string(maxPixels) + " pixels";
  }

  static PictureRef fromSurface(SDL_Surface* s, const std::string& name, std::string* error, size_t maxPixels) {
    if (s->w <= 0 || s->h <= 0) {
      SDL_FreeSurface(s);
      return fail(error, "picture has no pixels");
    }
    if (tooLarge(static_cast<uint64_t>(s->w), static_cast<uint64_t>(s->h), maxPixels)) {
      std::string why = sizeText(static_cast<uint64_t>(s->w), static_cast<uint64_t>(s->h), maxPixels);
      SDL_FreeSurface(s);
      return fail(error, why);
    }
    // ABGR8888 is R, G, B, A in memory on little-endian machines; RGBA32 names that on any machine.
    std::shared_ptr<Picture> p;
    const size_t row = static_cast<size_t>(s->w) * 4;
    try {
      p = std::make_shared<Picture>();
      p->rgba.resize(row * static_cast<size_t>(s->h));
    } catch (const std::bad_alloc&) {
      SDL_FreeSurface(s);
      return fail(error, "not enough memory for the picture");
    }
    p->name = name;
    p->width = s->w;
    p->height = s->h;
    // Straight into the picture's pixels, without a converted copy of the whole picture between:
    // formats with a palette or a colour key (a see-through colour) go through SDL's own
    // conversion, which knows what they mean.
    bool converted = false;
    if (!SDL_ISPIXELFORMAT_INDEXED(s->format->format) && !SDL_HasColorKey(s) && SDL_LockSurface(s) == 0) {
      converted = SDL_ConvertPixels(s->w, s->h, s->format->format, s->pixels, s->pitch, SDL_PIXELFORMAT_RGBA32,
                                    p->rgba.data(), static_cast<int>(row)) == 0;
      SDL_UnlockSurface(s);
    }
    if (!converted) {
      SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
      if (!c) {
        SDL_FreeSurface(s);
        return fail(error, std::string("cannot convert the picture: ") + SDL_GetError());
      }
      SDL_LockSurface(c);
      for (int y = 0; y < c->h; ++y)
        std::copy_n(static_cast<const uint8_t*>(c->pixels) + static_cast<size_t>(y) * static_cast<size_t>(c->pitch), row,
                    p->rgba.data() + static_cast<size_t>(y) * row);
      SDL_UnlockSurface(c);
      SDL_FreeSurface(c);
    }
    SDL_FreeSurface(s);
    p->version = 1;
    // Ready to draw as it comes: done here, on the decoding thread, rather than on the frame
    // thread at upload.
    bool anyClear = false;
    for (size_t i = 3; i < p->rgba.size() && !anyClear; i += 4) anyClear = p->rgba[i] == 0;
    if (anyClear) bleedIntoTransparent(p->rgba, p->width, p->height);
    p->edgesBled = true;
    // No mipmap levels here: they would wait in memory beside the picture until its upload, which
    // makes only the levels its drawing reads (none for a picture drawn at its size or larger).
    return p;
  }
};

}  // namespace

std::unique_ptr<ImageDecoder> makeSdlImageDecoder() { return std::make_unique<SdlImageDecoder>(); }

}  // namespace zb
