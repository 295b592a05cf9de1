#include "platform/render/gl_text.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "platform/core/log.h"
#include "platform/render/gl_texture_cache.h"

namespace zb {

namespace {
constexpr int kMinPx = 1, kMaxPx = 512;
constexpr size_t kMaxFontBytes = 32u << 20;  // DejaVu Sans is under 1 MiB
}

GlTextRenderer::GlTextRenderer(std::vector<std::string> fontDirs, Log& log, size_t capacity, const AssetReader& assets)
    : fontDirs_(std::move(fontDirs)), assets_(assets), log_(log), capacity_(std::max<size_t>(capacity, 1)) {
  ttfReady_ = TTF_Init() == 0;
  if (!ttfReady_) log_.line(std::string("render: text disabled, SDL_ttf failed: ") + TTF_GetError());
  makeRoom();
}

void GlTextRenderer::makeRoom() {
  // Every place of the cache exists from the start, blank (no key, no texture), with an index
  // entry held aside for it: a new text takes the least recent place, and no text drawn, however
  // often they change, allocates a list or index entry of its own.
  while (lru_.size() < capacity_) lru_.emplace_back();
  while (spareIndex_.size() + index_.size() < capacity_)
    spareIndex_.push_back(index_.extract(index_.emplace(std::string(), lru_.end()).first));
}

GlTextRenderer::~GlTextRenderer() {
  for (Entry& e : lru_) gl::DeleteTextures(1, &e.image.texture);
  releaseEvicted();
  for (auto& [key, f] : fonts_)
    if (f) TTF_CloseFont(f);
  if (ttfReady_) TTF_Quit();
}

void GlTextRenderer::releaseEvicted() {
  if (!evicted_.empty()) gl::DeleteTextures(static_cast<GLsizei>(evicted_.size()), evicted_.data());
  evicted_.clear();
}

void GlTextRenderer::releaseAll() {
  for (Entry& e : lru_) gl::DeleteTextures(1, &e.image.texture);
  lru_.clear();
  index_.clear();
  releaseEvicted();
  makeRoom();
}

bool GlTextRenderer::hasFont() { return font(14, false) != nullptr; }

void GlTextRenderer::readFace(Face& face) {
  if (face.searched) return;
  face.searched = true;
  namespace fs = std::filesystem;
  // Read whole, once: a folder or fifo in a font's place is refused by the reader, unread.
  for (const std::string& dir : fontDirs_) {
    std::string at = (fs::path(dir) / face.file).string(), why;
    if (assets_.read(at, kMaxFontBytes, &face.bytes, &why) == AssetStatus::ok) {
      face.path = at;
      return;
    }
  }
}

GlTextRenderer::Face* GlTextRenderer::face(bool bold) {
  // A face is read when a text first asks for it (many screens never ask for bold); a missing one
  // borrows the other's bytes rather than a copy of them.
  Face& want = bold ? bold_ : regular_;
  readFace(want);
  if (!want.path.empty()) return &want;
  Face& other = bold ? regular_ : bold_;
  readFace(other);
  if (!other.path.empty()) return &other;
  if (!warned_) {
    warned_ = true;
    std::string where;
    for (const std::string& d : fontDirs_) where += (where.empty() ? "" : ", ") + d;
    log_.line("render: no " + std::string(regular_.file) + " found (looked in " + where + "); texts draw nothing");
  }
  return nullptr;
}

TTF_Font* GlTextRenderer::font(int px, bool bold) {
  if (!ttfReady_) return nullptr;
  px = std::clamp(px, kMinPx, kMaxPx);
  auto key = std::make_pair(px, bold);
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  Face* f = face(bold);
  if (!f) return nullptr;
  SDL_RWops* rw = SDL_RWFromConstMem(f->bytes.data(), static_cast<int>(f->bytes.size()));
  TTF_Font* font = rw ? TTF_OpenFontRW(rw, 1, px) : nullptr;
  if (!font && !warned_) {
    warned_ = true;
    log_.line("render: cannot open font " + f->path + ": " + TTF_GetError());
  }
  fonts_[key] = font;
  return font;
}

float GlTextRenderer::width(const std::string& text, int px, bool bold) {
  TTF_Font* f = text.empty() ? nullptr : font(px, bold);
  if (!f) return 0;
  std::string& key = key_;
  char head[24];
  std::snprintf(head, sizeof head, "%d%c:", px, bold ? 'b' : 'r');
  key.assign(head);
  key += text;
  for (const Width& w : widths_)
    if (w.key == key) return w.width;
  int w = 0, h = 0;
  if (TTF_SizeUTF8(f, text.c_str(), &w, &h) != 0) return 0;
  // The oldest place takes it, its string's storage kept for the next.
  Width& slot = widths_[nextWidth_];
  nextWidth_ = (nextWidth_ + 1) % widths_.size();
  slot.key.assign(key);
  slot.width = static_cast<float>(w);
  return slot.width;
}

int GlTextRenderer::lineHeight(int px, bool bold) {
  TTF_Font* f = font(px, bold);
  return f ? TTF_FontHeight(f) : 0;
}

const GlTextImage* GlTextRenderer::get(const std::string& text, int px, bool bold, int wrapWidth, int align) {
  if (text.empty()) return nullptr;
  px = std::clamp(px, kMinPx, kMaxPx);
  wrapWidth = std::max(wrapWidth, 0);
  align = std::clamp(align, 0, 2);
  // Built in a reused buffer: a text drawn again, frame after frame, allocates nothing.
  std::string& key = key_;
  char head[48];
  std::snprintf(head, sizeof head, "%d%c%d:%d:", px, bold ? 'b' : 'r', wrapWidth, align);
  key.assign(head);
  key += text;
  if (auto it = index_.find(key); it != index_.end()) {
    lru_.splice(lru_.begin(), lru_, it->second);
    return &lru_.front().image;
  }
  TTF_Font* f = font(px, bold);
  if (!f) return nullptr;
  const SDL_Color white{255, 255, 255, 255};
  SDL_Surface* s = nullptr;
  // Wrapped rendering also breaks at newlines; with width 0 it breaks only there.
  if (wrapWidth > 0 || text.find('\n') != std::string::npos) {
    TTF_SetFontWrappedAlign(f, align == 1 ? TTF_WRAPPED_ALIGN_CENTER
                               : align == 2 ? TTF_WRAPPED_ALIGN_RIGHT
                                            : TTF_WRAPPED_ALIGN_LEFT);
    s = TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), white, static_cast<Uint32>(wrapWidth));
  } else {
    s = TTF_RenderUTF8_Blended(f, text.c_str(), white);
  }
  if (!s) return nullptr;  // e.g. only spaces of zero width
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0);
  SDL_FreeSurface(s);
  if (!rgba) return nullptr;
  GLint maxSize = 0;
  gl::GetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  GlTextImage img;
  if (rgba->w > maxSize || rgba->h > maxSize) {
    if (!tooLargeWarned_) {
      tooLargeWarned_ = true;
      log_.line("render: a text is too large to draw (" + std::to_string(rgba->w) + " x " + std::to_string(rgba->h) + " px)");
    }
    SDL_FreeSurface(rgba);
    return nullptr;
  }
  // Rows may be padded; copy them tightly.
  // In kept buffers: a text that changes (a speed readout) allocates nothing of ours.
  std::vector<uint8_t>& px4 = pixels_;
  px4.resize(static_cast<size_t>(rgba->w) * static_cast<size_t>(rgba->h) * 4);
  SDL_LockSurface(rgba);
  for (int y = 0; y < rgba->h; ++y)
    std::copy_n(static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * static_cast<size_t>(rgba->pitch),
                static_cast<size_t>(rgba->w) * 4, px4.data() + static_cast<size_t>(y) * static_cast<size_t>(rgba->w) * 4);
  SDL_UnlockSurface(rgba);
  img.width = rgba->w;
  img.height = rgba->h;
  SDL_FreeSurface(rgba);
  img.texture = uploadRgbaTexture(px4.data(), img.width, img.height, true, false, &mips_);

  // The least recent place (a blank one while the cache fills) takes the new text.
  Entry& last = lru_.back();
  if (last.image.texture) evicted_.push_back(last.image.texture);
  decltype(index_)::node_type node;
  if (last.key.empty()) {
    node = std::move(spareIndex_.back());
    spareIndex_.pop_back();
  } else {
    node = index_.extract(last.key);
  }
  lru_.splice(lru_.begin(), lru_, std::prev(lru_.end()));
  lru_.front().key.assign(key);
  lru_.front().image = img;
  node.key().assign(key);
  node.mapped() = lru_.begin();
  index_.insert(std::move(node));
  return &lru_.front().image;
}

}  // namespace zb
