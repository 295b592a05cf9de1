// Pictures: decoded RGBA images the overlay, the GUI and materials draw, looked up by name.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zb {

class Log;

struct Picture {
  std::string name;
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4, top row first
  uint64_t version = 0;       // bumped when the pixels change, so GPU copies refresh
};
using PictureRef = std::shared_ptr<Picture>;

// Decodes PNG/JPEG bytes. The SDL_image backend fills this in; a picture that does not decode, or
// that is larger than maxPixels, gives nullptr and an error text.
class ImageDecoder {
 public:
  virtual ~ImageDecoder() = default;
  virtual PictureRef decode(const std::vector<uint8_t>& bytes, const std::string& name,
                            std::string* error, size_t maxPixels = 4096u * 4096u) = 0;
  virtual PictureRef load(const std::string& path, const std::string& name, std::string* error) = 0;
};

// Named picture resources. Names resolve to files <dir>/<name>.png under the picture folders, loaded
// on first use and kept for the program; a name that finds nothing gives nullptr.
class PictureStore {
 public:
  PictureStore(ImageDecoder* decoder, Log* log) : decoder_(decoder), log_(log) {}
  void addFolder(const std::string& dir) { folders_.push_back(dir); }
  PictureRef find(const std::string& name);
  void add(PictureRef picture);  // pictures made by code (tests, generated art)
  bool exists(const std::string& name);
  ImageDecoder* decoder() const { return decoder_; }
  // Low memory: forgets the pictures loaded from files that nothing outside the store holds (the
  // pictures of other scenes); the next find loads them again. Pictures made by code stay, as
  // nothing could make them again. Returns how many went.
  size_t releaseUnused();
  size_t size() const { return cache_.size(); }

 private:
  ImageDecoder* decoder_;
  Log* log_;
  std::vector<std::string> folders_;
  std::map<std::string, PictureRef, std::less<>> cache_;
  std::map<std::string, bool, std::less<>> fromFile_;  // names in cache_ that a folder holds
  std::map<std::string, bool, std::less<>> missing_;
};

}  // namespace zb
