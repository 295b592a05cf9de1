#include "platform/render/picture.h"

#include <filesystem>

#include "platform/core/log.h"

namespace zb {

PictureRef PictureStore::find(const std::string& name) {
  if (name.empty()) return nullptr;
  if (auto it = cache_.find(name); it != cache_.end()) return it->second;
  if (missing_.count(name)) return nullptr;
  // Names are plain identifiers; anything that could walk out of the picture folders finds nothing.
  bool safe = name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
              name.find("..") == std::string::npos;
  if (safe && decoder_) {
    for (const auto& dir : folders_) {
      std::filesystem::path p = std::filesystem::path(dir) / (name + ".png");
      std::error_code ec;
      if (!std::filesystem::exists(p, ec)) continue;
      std::string err;
      PictureRef pic = decoder_->load(p.string(), name, &err);
      if (pic) {
        cache_[name] = pic;
        fromFile_[name] = true;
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

size_t PictureStore::releaseUnused() {
  size_t released = 0;
  for (auto it = cache_.begin(); it != cache_.end();) {
    if (it->second.use_count() == 1 && fromFile_.erase(it->first)) {
      it = cache_.erase(it);
      ++released;
    } else {
      ++it;
    }
  }
  return released;
}

bool PictureStore::exists(const std::string& name) { return find(name) != nullptr; }

}  // namespace zb
