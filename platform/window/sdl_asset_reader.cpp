#include "platform/window/sdl_asset_reader.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#if defined(__APPLE__)
#include <TargetConditionals.h>
#endif
#if !defined(__ANDROID__) && !(defined(TARGET_OS_IPHONE) && TARGET_OS_IPHONE)
#define ZB_ASSETS_ON_DISK 1
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/file_read.h"
#endif

namespace zb {

namespace {

AssetStatus fail(std::string* why, AssetStatus status, const std::string& text) {
  if (why) *why = text;
  return status;
}

std::string tooLarge(size_t maxBytes) { return "larger than the limit of " + std::to_string(maxBytes) + " bytes"; }

#ifdef ZB_ASSETS_ON_DISK
// Opens a regular file for SDL without ever waiting on a pipe or a device: the type is checked on
// the descriptor that is then read, so a file swapped for something else in between is caught.
SDL_RWops* openOnDisk(const std::string& name, size_t maxBytes, AssetStatus* status, std::string* why) {
  bool missing = false;
  int fd = openRegularFile(name, maxBytes, why, &missing);
  if (fd < 0) {
    *status = missing ? AssetStatus::missing : AssetStatus::refused;
    return nullptr;
  }
  FILE* fp = ::fdopen(fd, "rb");
  if (!fp) {
    if (why) *why = std::strerror(errno);
    ::close(fd);
    *status = AssetStatus::refused;
    return nullptr;
  }
  SDL_RWops* rw = SDL_RWFromFP(fp, SDL_TRUE);
  if (!rw) {
    std::fclose(fp);
    *status = AssetStatus::refused;
    if (why) *why = SDL_GetError();
  }
  return rw;
}
#endif

SDL_RWops* openAsset(const std::string& name, size_t maxBytes, AssetStatus* status, std::string* why) {
#ifdef ZB_ASSETS_ON_DISK
  return openOnDisk(name, maxBytes, status, why);
#else
  (void)maxBytes;
  // Inside the package there are only regular files; a name that is not one is simply not there.
  SDL_RWops* rw = SDL_RWFromFile(name.c_str(), "rb");
  if (!rw) {
    *status = AssetStatus::missing;
    if (why) *why = std::string("not in the package (") + SDL_GetError() + ")";
  }
  return rw;
#endif
}

// An asset open for reading, closed as it goes.
struct OpenAsset {
  SDL_RWops* rw = nullptr;
  Sint64 size = -1;  // as SDL tells it; -1 where it cannot
  OpenAsset() = default;
  OpenAsset(const OpenAsset&) = delete;
  OpenAsset& operator=(const OpenAsset&) = delete;
  ~OpenAsset() {
    if (rw) SDL_RWclose(rw);
  }
};

// Opens asset `name`, refused past `maxBytes` where its size is told.
AssetStatus openWithin(const std::string& name, size_t maxBytes, OpenAsset* asset, std::string* why) {
  AssetStatus status = AssetStatus::ok;
  asset->rw = openAsset(name, maxBytes, &status, why);
  if (!asset->rw) return status;
  asset->size = SDL_RWsize(asset->rw);
  if (asset->size >= 0 && static_cast<unsigned long long>(asset->size) > maxBytes)
    return fail(why, AssetStatus::refused, tooLarge(maxBytes));
  return AssetStatus::ok;
}

// One read of at most `n` bytes to `at`: how many came in `got`, 0 at the end. False (with the
// reason) when the read fails, told from the end of the file by the error SDL sets for it.
bool readSome(SDL_RWops* rw, char* at, size_t n, size_t* got, std::string* why) {
  SDL_ClearError();
  *got = SDL_RWread(rw, at, 1, n);
  if (*got > 0 || SDL_GetError()[0] == '\0') return true;
  fail(why, AssetStatus::refused, std::string("cannot read it (") + SDL_GetError() + ")");
  return false;
}

}  // namespace

AssetStatus SdlAssetReader::read(const std::string& name, size_t maxBytes, std::string* out, std::string* why) const {
  OpenAsset asset;
  if (AssetStatus status = openWithin(name, maxBytes, &asset, why); status != AssetStatus::ok) return status;
  SDL_RWops* rw = asset.rw;
  const Sint64 size = asset.size;
  std::string data;
  try {
    data.resize(size > 0 ? static_cast<size_t>(size) : 0);
  } catch (const std::bad_alloc&) {
    return fail(why, AssetStatus::refused, "not enough memory to read it");
  }
  // The file may grow while it is read (or tell no size): read to its end, never past the limit.
  size_t got = 0;
  for (;;) {
    if (got == data.size()) {
      // Full: one byte more tells the end from a file that grew. Growing first would double the
      // string's storage for every file read whole, a font kept for the program's life included.
      char probe;
      size_t one = 0;
      if (!readSome(rw, &probe, 1, &one, why)) return AssetStatus::refused;
      if (one == 0) break;
      if (data.size() >= maxBytes) return fail(why, AssetStatus::refused, tooLarge(maxBytes));
      try {
        data.resize(std::min(maxBytes, data.size() + 65536));
      } catch (const std::bad_alloc&) {
        return fail(why, AssetStatus::refused, "not enough memory to read it");
      }
      data[got++] = probe;
      continue;
    }
    size_t n = 0;
    if (!readSome(rw, &data[got], data.size() - got, &n, why)) return AssetStatus::refused;
    if (n == 0) break;
    got += n;
  }
  data.resize(got);
  if (data.capacity() > got + got / 8) data.shrink_to_fit();  // grown in steps: no slack is kept
  *out = std::move(data);
  return AssetStatus::ok;
}

AssetStatus SdlAssetReader::readPrefix(const std::string& name, size_t prefixBytes, size_t maxBytes, std::string* out,
                                       std::string* why) const {
  OpenAsset asset;
  if (AssetStatus status = openWithin(name, maxBytes, &asset, why); status != AssetStatus::ok) return status;
  std::string data(prefixBytes, '\0');
  size_t got = 0;
  while (got < data.size()) {
    size_t n = 0;
    if (!readSome(asset.rw, &data[got], data.size() - got, &n, why)) return AssetStatus::refused;
    if (n == 0) break;
    got += n;
  }
  data.resize(got);
  *out = std::move(data);
  return AssetStatus::ok;
}

const AssetReader& sdlAssets() {
  static const SdlAssetReader kReader;
  return kReader;
}

bool SdlAssetReader::exists(const std::string& name) const {
#ifdef ZB_ASSETS_ON_DISK
  struct stat st {};
  return ::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode);
#else
  SDL_RWops* rw = SDL_RWFromFile(name.c_str(), "rb");
  if (rw) SDL_RWclose(rw);
  return rw != nullptr;
#endif
}

}  // namespace zb
