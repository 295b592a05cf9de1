// Pictures: decoded RGBA images the overlay, the GUI and materials draw, looked up by name.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/asset_reader.h"

namespace zb {

class Log;

struct Picture;
using PictureRef = std::shared_ptr<Picture>;

struct Picture {
  std::string name;
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4, top row first
  uint64_t version = 0;       // bumped when the pixels change, so GPU copies refresh
  // Prepared for drawing by the decoder, off the frame thread: invisible pixels take their
  // neighbours' colour (edgesBled). The smaller mipmap levels, each half the one before down to
  // 1 x 1 (mips[0] is half of rgba), are made by the renderer when a drawing reads them.
  bool edgesBled = false;
  std::vector<std::vector<uint8_t>> mips;
  // Reads the pixels again (the picture file, decoded the same way). Set for pictures that
  // come from files: the renderer then frees the CPU pixels once they are on the GPU, and
  // fetches them again only if the GPU copy is lost (a phone's lost GL context).
  std::function<bool(Picture&)> reload;
  // Pixels still being decoded on a worker: a scene's pictures decode side by side while it
  // loads, their sizes known from the file's header at once.
  std::shared_future<PictureRef> decoding;
  // Cleared when the picture is shelved: a decoding still under way then lets its pixels go.
  std::shared_ptr<std::atomic<bool>> decodeWanted;
  // Put away until it is asked for again (PictureStore::shelve).
  bool shelved = false;
  // Set by the renderer the first time it is asked to draw the picture.
  bool drawn = false;
  // Asked for by decodeSoon: about to show, so not put away with a scene's undrawn pictures.
  bool soon = false;
  // The pixels in memory, waiting for the decoding or reading them again where need be.
  bool ensurePixels();
  // True while a decoding of its pixels is under way: drawing it now would wait for it.
  bool decodePending() const {
    return decoding.valid() && decoding.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
  }
  // Whether ensurePixels would not wait: the pixels are in memory or their decoding has ended.
  // Pixels freed once on the GPU are read again on a worker, at the frames' pace, so that a
  // drawing that wants more of the picture than went up need not read the file on the frame.
  bool pixelsAtHand();
  // True when a draw would wait for no decoding: the pixels are in memory, decoded, or not asked
  // for (on the GPU already, or read again only if the GPU copy is lost).
  bool pixelsReady() const { return hasPixels() || !decodePending(); }
  // True while the pixels are in memory (false after the renderer freed a reloadable copy).
  bool hasPixels() const { return width > 0 && height > 0 && rgba.size() >= static_cast<size_t>(width) * static_cast<size_t>(height) * 4; }
};

// Hands freed heap memory back to the system (all of the allocator's heaps: pictures decode on
// workers, whose heaps the frame thread's allocations never reuse).
void returnFreedMemory();

// Size of mipmap level `level` (0 = the picture itself) of a width x height picture.
int mipSize(int size, int level);
// Fills picture.mips from picture.rgba by 2 x 2 averages, as the GPU's own mipmaps are made (the
// bled edges keep clear pixels from darkening them); an odd last row or column is left out.
void buildMips(Picture& picture);
// The same levels for any top-row-first RGBA pixels.
std::vector<std::vector<uint8_t>> mipChain(const std::vector<uint8_t>& rgba, int width, int height);
// The same into `mips`, whose levels keep their storage where they are large enough.
void mipChainInto(const uint8_t* rgba, int width, int height, std::vector<std::vector<uint8_t>>& mips);
// Gives fully transparent pixels the colour of their visible neighbours (two pixels deep), so
// filtering a scaled picture does not pull dark fringes in from invisible black.
void bleedIntoTransparent(std::vector<uint8_t>& rgba, int width, int height);

// Decodes PNG/JPEG bytes. The SDL_image backend fills this in; a picture that does not decode, or
// that is larger than maxPixels, gives nullptr and an error text.
class ImageDecoder {
 public:
  virtual ~ImageDecoder() = default;
  virtual PictureRef decode(const std::vector<uint8_t>& bytes, const std::string& name,
                            std::string* error, size_t maxPixels = 4096u * 4096u) = 0;
  // Reads the picture file `path` through `assets` and decodes it; a folder or pipe in its place
  // is refused unread.
  PictureRef load(const std::string& path, const std::string& name, std::string* error,
                  const AssetReader& assets = plainFileAssets());
  // The size from the bytes' header, for a picture the decoder will read, checked as far as that
  // goes without decoding; false (with the reason) when it would not decode or cannot say.
  virtual bool readSize(const std::vector<uint8_t>& bytes, int* width, int* height, std::string* error) {
    (void)bytes, (void)width, (void)height;
    if (error) *error = "size unknown before decoding";
    return false;
  }
  // The size from the header alone, for a picture that may never be decoded (decoding checks
  // the rest then); by default the same as readSize.
  virtual bool readHeaderSize(const std::vector<uint8_t>& bytes, int* width, int* height, std::string* error) {
    return readSize(bytes, width, height, error);
  }
};

// Named picture resources. Names resolve to files <dir>/<name>.png under the picture folders, loaded
// on first use and kept for the program; a name that finds nothing gives nullptr.
class PictureStore {
 public:
  PictureStore(ImageDecoder* decoder, Log* log) : decoder_(decoder), log_(log) {}
  // Waits for the decodings it started: they use the decoder, which may go right after.
  ~PictureStore();
  PictureStore(const PictureStore&) = delete;
  PictureStore& operator=(const PictureStore&) = delete;
  PictureStore& operator=(PictureStore&& other) noexcept;
  void addFolder(const std::string& dir) { folders_.push_back(dir); }
  // Where the folders' files are read from; null: plain files.
  void setAssets(const AssetReader* assets) { assets_ = assets; }
  PictureRef find(const std::string& name);
  // The same for a picture that shows only later (an advert's): it waits shelved, its pixels
  // not decoded until decodeSoon asks for them.
  PictureRef findShelved(const std::string& name);
  void add(PictureRef picture);  // pictures made by code (tests, generated art)
  bool exists(const std::string& name);
  ImageDecoder* decoder() const { return decoder_; }
  // Whether find() starts decoding a picture's pixels at once (on a worker, for the first draw).
  // A run that draws nothing (headless) turns it off: pictures then have their size from the
  // file's header and decode only if their pixels are asked for.
  void setDecodeAhead(bool on) { decodeAhead_ = on; }
  // Whether decodes give way to the frames (run at a lower priority): on, except while the first
  // screen's own pictures decode at start-up, which its first frame waits for.
  void setDecodesGiveWay(bool on) { giveWay_ = on; }
  // Low memory: forgets the pictures loaded from files that nothing outside the store holds (the
  // pictures of other scenes); the next find loads them again. Pictures made by code stay, as
  // nothing could make them again. Returns how many went.
  size_t releaseUnused();
  size_t size() const { return cache_.size(); }

  // A picture that waits hidden (a panel's, shown only at the level's end): its pixels, or the
  // decoding under way, go until it is asked for again; drawn before that, it is read again on
  // the spot. Only pictures read from the picture folders; others are left as they are.
  void shelve(const PictureRef& picture);
  // The picture is about to show: a shelved one decodes again on a worker, at the frames' pace.
  void decodeSoon(const PictureRef& picture);
  // A scene has drawn its first frame: the pictures it found and did not draw (those of hidden
  // objects, a control's pressed look, effects that show later) are shelved, up to `maxPixels`
  // each, since drawn later they decode on the spot. Larger ones are left to whoever shows them
  // (decodeSoon), as are those already asked for soon. Returns how many went.
  size_t shelveUndrawn(size_t maxPixels = kShelveUndrawnPixels);
  // A picture this large decodes in a few milliseconds, short of a frame.
  static constexpr size_t kShelveUndrawnPixels = 512u * 512u;

 private:
  // find(), the pixels decoding at once unless `decode` is false (then it waits shelved).
  PictureRef findIn(const std::string& name, bool decode);
  const AssetReader& assets() const { return assets_ ? *assets_ : plainFileAssets(); }
  // Lets go of the decodings that have ended (a result nobody took goes with it).
  void forgetFinishedDecodings();
  // Decodes the file's bytes into the picture's pixels on a worker, at a lower priority than the
  // frames unless the picture is to show `soon`.
  void startDecoding(Picture& picture, std::vector<uint8_t> bytes, bool soon);
  ImageDecoder* decoder_;
  Log* log_;
  const AssetReader* assets_ = nullptr;
  std::vector<std::string> folders_;
  std::map<std::string, PictureRef, std::less<>> cache_;
  std::map<std::string, std::string, std::less<>> fromFile_;  // names in cache_ that a folder holds: their files
  std::map<std::string, bool, std::less<>> missing_;
  std::vector<std::shared_future<PictureRef>> decodings_;
  // Every decoding that reads through this store, ended: before the store goes or is replaced.
  void waitForDecodings();
  bool decodeAhead_ = true;
  bool giveWay_ = true;
};

}  // namespace zb
