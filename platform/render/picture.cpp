#include "platform/render/picture.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iterator>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "platform/core/log.h"
#include "platform/core/thread_priority.h"
#include "platform/render/picture_header.h"

namespace zb {

bool Picture::ensurePixels() {
  shelved = false;  // asked for now, whatever put it away
  if (hasPixels()) return true;
  if (decoding.valid()) {
    PictureRef done = decoding.get();
    decoding = {};
    if (done && done->width == width && done->height == height) {
      rgba = std::move(done->rgba);
      mips = std::move(done->mips);
      edgesBled = done->edgesBled;
    }
    if (hasPixels()) return true;
  }
  return reload && reload(*this) && hasPixels();
}

bool Picture::pixelsAtHand() {
  if (hasPixels()) return true;
  if (decoding.valid()) return !decodePending();
  if (!reload) return false;
  decoding = std::async(std::launch::async, [read = reload, name = name, w = width, h = height] {
               auto fresh = std::make_shared<Picture>();
               fresh->name = name;
               fresh->width = w;
               fresh->height = h;
               return read(*fresh) ? fresh : PictureRef();
             }).share();
  return false;
}

namespace {

// A picture file past this is not one of ours; a folder or fifo in its place is refused unread.
constexpr size_t kMaxPictureFileBytes = 64u << 20;

bool readFile(const AssetReader& assets, const std::string& path, std::vector<uint8_t>* out, std::string* why) {
  std::string bytes;
  if (assets.read(path, kMaxPictureFileBytes, &bytes, why) != AssetStatus::ok) return false;
  try {
    out->assign(bytes.begin(), bytes.end());
  } catch (const std::bad_alloc&) {
    *why = "not enough memory to read it";
    return false;
  }
  return true;
}

}  // namespace

PictureRef ImageDecoder::load(const std::string& path, const std::string& name, std::string* error,
                              const AssetReader& assets) {
  std::vector<uint8_t> bytes;
  std::string why;
  if (!readFile(assets, path, &bytes, &why)) {
    if (error) *error = "cannot read " + path + ": " + why;
    return nullptr;
  }
  return decode(bytes, name, error);
}

PictureStore::~PictureStore() { waitForDecodings(); }

void PictureStore::waitForDecodings() {
  for (auto& f : decodings_) f.wait();
  // A picture read again on a worker (pixelsAtHand) reads through this store's decoder and assets.
  for (auto& [name, pic] : cache_)
    if (pic->decoding.valid()) pic->decoding.wait();
}

PictureStore& PictureStore::operator=(PictureStore&& other) noexcept {
  if (this == &other) return *this;
  waitForDecodings();
  decoder_ = other.decoder_;
  log_ = other.log_;
  assets_ = other.assets_;
  folders_ = std::move(other.folders_);
  cache_ = std::move(other.cache_);
  missing_ = std::move(other.missing_);
  fromFile_ = std::move(other.fromFile_);
  decodings_ = std::move(other.decodings_);
  decodeAhead_ = other.decodeAhead_;
  giveWay_ = other.giveWay_;
  return *this;
}

void PictureStore::forgetFinishedDecodings() {
  std::erase_if(decodings_, [](const std::shared_future<PictureRef>& f) {
    return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
  });
}

void PictureStore::startDecoding(Picture& picture, std::vector<uint8_t> bytes, bool soon) {
  ImageDecoder* decoder = decoder_;
  auto wanted = std::make_shared<std::atomic<bool>>(true);
  picture.decodeWanted = wanted;
  picture.decoding = std::async(std::launch::async, [decoder, bytes = std::move(bytes), name = picture.name, wanted,
                                                    giveWay = giveWay_ && !soon] {
                       // The frames come first and a picture read ahead may wait; one about to
                       // show is waited for by a frame, and goes at the frame's pace.
                       if (giveWay) lowerThreadPriority();
                       // A picture shelved meanwhile keeps no pixels it does not want yet.
                       if (!wanted->load()) return PictureRef();
                       std::string why;
                       PictureRef done = decoder->decode(bytes, name, &why);
                       return wanted->load() ? done : PictureRef();
                     }).share();
  // Finished ones are let go as new ones start, so the list stays as long as a scene's.
  forgetFinishedDecodings();
  decodings_.push_back(picture.decoding);
}

void PictureStore::shelve(const PictureRef& picture) {
  // Only what holds pixels, or will: a picture already on the GPU keeps drawing from there.
  if (!picture || picture->shelved || !picture->reload || (!picture->hasPixels() && !picture->decoding.valid())) return;
  auto cached = cache_.find(picture->name);
  if (!fromFile_.count(picture->name) || cached == cache_.end() || cached->second != picture) return;
  picture->shelved = true;
  picture->soon = false;
  if (picture->decodeWanted) picture->decodeWanted->store(false);
  picture->decodeWanted.reset();
  picture->decoding = {};
  std::vector<uint8_t>().swap(picture->rgba);
  std::vector<std::vector<uint8_t>>().swap(picture->mips);
  // Its finished decoding's pixels go with the store's hold on them.
  forgetFinishedDecodings();
}

void PictureStore::decodeSoon(const PictureRef& picture) {
  if (!picture || !picture->shelved) return;
  picture->shelved = false;
  picture->soon = true;
  if (!decodeAhead_ || !decoder_ || picture->hasPixels() || picture->decoding.valid()) return;
  auto file = fromFile_.find(picture->name);
  if (file == fromFile_.end()) return;
  std::vector<uint8_t> bytes;
  std::string why;
  // Unreadable now: the first draw tries again, and its failure is the draw's.
  if (readFile(assets(), file->second, &bytes, &why)) startDecoding(*picture, std::move(bytes), true);
}

PictureRef PictureStore::find(const std::string& name) { return findIn(name, true); }

PictureRef PictureStore::findShelved(const std::string& name) {
  PictureRef pic = findIn(name, false);
  shelve(pic);  // found before and decoded, but never drawn
  return pic;
}

PictureRef PictureStore::findIn(const std::string& name, bool decode) {
  if (name.empty()) return nullptr;
  if (auto it = cache_.find(name); it != cache_.end()) return it->second;
  if (missing_.count(name)) return nullptr;
  // Names are plain identifiers; anything that could walk out of the picture folders finds nothing.
  bool safe = name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
              name.find("..") == std::string::npos;
  if (safe && decoder_) {
    for (const auto& dir : folders_) {
      std::filesystem::path p = std::filesystem::path(dir) / (name + ".png");
      if (!assets().exists(p.string())) continue;
      std::string err;
      PictureRef pic;
      std::vector<uint8_t> bytes;
      int w = 0, h = 0;
      // A run that decodes nothing ahead needs only the size: the file's first bytes tell it.
      const bool sized = (!decodeAhead_ && pictureSizeFromHead(assets(), p.string(), kMaxPictureFileBytes, *decoder_, &w, &h)) ||
                         (readFile(assets(), p.string(), &bytes, &err) &&
                          (decodeAhead_ ? decoder_->readSize(bytes, &w, &h, &err) : decoder_->readHeaderSize(bytes, &w, &h, &err)));
      if (sized) {
        // Decoded on a worker while the scene goes on loading; the first draw waits for it.
        pic = std::make_shared<Picture>();
        pic->name = name;
        pic->width = w;
        pic->height = h;
        pic->version = 1;
        // Without anything to draw them the size is all a run needs; the pixels come (through
        // reload) only if they are ever asked for.
        if (decodeAhead_ && decode) startDecoding(*pic, std::move(bytes), false);
        else pic->shelved = decodeAhead_;  // decodeSoon decodes it where pictures are drawn
      } else {
        pic = decoder_->load(p.string(), name, &err, assets());
      }
      if (pic) {
        // The renderer may free these pixels once they are on the GPU; this reads them again.
        pic->reload = [decoder = decoder_, assets = &assets(), path = p.string(), name](Picture& target) {
          std::string why;
          PictureRef fresh = decoder->load(path, name, &why, *assets);
          if (!fresh || fresh->width != target.width || fresh->height != target.height) return false;
          target.rgba = std::move(fresh->rgba);
          target.mips = std::move(fresh->mips);
          target.edgesBled = fresh->edgesBled;
          return true;
        };
        cache_[name] = pic;
        fromFile_[name] = p.string();
        return pic;
      }
      if (log_) log_->line("picture: cannot load " + p.filename().string() + ": " + err);
    }
  }
  missing_[name] = true;
  return nullptr;
}

void PictureStore::add(PictureRef picture) {
  if (!picture) return;
  missing_.erase(picture->name);
  fromFile_.erase(picture->name);
  cache_[picture->name] = std::move(picture);
}

void returnFreedMemory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

int mipSize(int size, int level) { return std::max(1, size >> std::min(level, 30)); }

std::vector<std::vector<uint8_t>> mipChain(const std::vector<uint8_t>& rgba, int w, int h) {
  std::vector<std::vector<uint8_t>> mips;
  if (w <= 0 || h <= 0 || rgba.size() < static_cast<size_t>(w) * static_cast<size_t>(h) * 4) return mips;
  mipChainInto(rgba.data(), w, h, mips);
  return mips;
}

void mipChainInto(const uint8_t* rgba, int w, int h, std::vector<std::vector<uint8_t>>& mips) {
  int levels = 0;
  for (int n = std::max(w, h); n > 1; n >>= 1) ++levels;
  // Levels already there are written over in their storage.
  if (mips.size() < static_cast<size_t>(levels)) mips.resize(static_cast<size_t>(levels));
  mips.erase(mips.begin() + levels, mips.end());
  const uint8_t* src = rgba;
  for (int level = 0; level < levels; ++level) {
    const int dw = std::max(1, w / 2), dh = std::max(1, h / 2);
    std::vector<uint8_t>& dst = mips[static_cast<size_t>(level)];
    dst.resize(static_cast<size_t>(dw) * static_cast<size_t>(dh) * 4);
    for (int y = 0; y < dh; ++y) {
      const size_t r0 = static_cast<size_t>(std::min(2 * y, h - 1)) * static_cast<size_t>(w);
      const size_t r1 = static_cast<size_t>(std::min(2 * y + 1, h - 1)) * static_cast<size_t>(w);
      for (int x = 0; x < dw; ++x) {
        const size_t x0 = static_cast<size_t>(std::min(2 * x, w - 1)), x1 = static_cast<size_t>(std::min(2 * x + 1, w - 1));
        const uint8_t* a = src + (r0 + x0) * 4;
        const uint8_t* b = src + (r0 + x1) * 4;
        const uint8_t* c = src + (r1 + x0) * 4;
        const uint8_t* d = src + (r1 + x1) * 4;
        uint8_t* o = dst.data() + (static_cast<size_t>(y) * static_cast<size_t>(dw) + static_cast<size_t>(x)) * 4;
        for (int k = 0; k < 4; ++k) o[k] = static_cast<uint8_t>((a[k] + b[k] + c[k] + d[k] + 2) / 4);
      }
    }
    src = dst.data();
    w = dw;
    h = dh;
  }
}

void buildMips(Picture& picture) {
  picture.mips = picture.hasPixels() ? mipChain(picture.rgba, picture.width, picture.height)
                                     : std::vector<std::vector<uint8_t>>{};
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

size_t PictureStore::shelveUndrawn(size_t maxPixels) {
  size_t shelved = 0;
  for (auto& [name, pic] : cache_) {
    if (pic->drawn || pic->shelved || pic->soon ||
        static_cast<size_t>(pic->width) * static_cast<size_t>(pic->height) > maxPixels)
      continue;
    shelve(pic);
    shelved += pic->shelved;
  }
  return shelved;
}

size_t PictureStore::releaseUnused() {
  size_t released = 0;
  for (auto it = cache_.begin(); it != cache_.end();) {
    if (it->second.use_count() == 1 && fromFile_.erase(it->first)) {
      // A picture never drawn still has its decoding, which the store's list holds on to.
      if (it->second->decodeWanted) it->second->decodeWanted->store(false);
      it = cache_.erase(it);
      ++released;
    } else {
      ++it;
    }
  }
  forgetFinishedDecodings();
  return released;
}

bool PictureStore::exists(const std::string& name) { return find(name) != nullptr; }

}  // namespace zb
