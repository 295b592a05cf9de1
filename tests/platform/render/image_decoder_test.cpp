// Picture decoding through SDL_image and PNG screenshots: a round trip, and bad input refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <thread>

#if defined(__linux__)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include <SDL.h>
#include <SDL_image.h>

#include "platform/core/log.h"
#include "platform/render/sdl_image_decoder.h"
#include "platform/window/frontend.h"
#include "tests/support/temp_dir.h"

namespace zb {
namespace {

std::vector<uint8_t> readAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// The real decoder behind a test's own: a test overrides decode to watch or slow it.
struct Forwarding : ImageDecoder {
  std::unique_ptr<ImageDecoder> real = makeSdlImageDecoder();
  PictureRef decode(const std::vector<uint8_t>& bytes, const std::string& name, std::string* error,
                    size_t maxPixels) override {
    return real->decode(bytes, name, error, maxPixels);
  }
  bool readSize(const std::vector<uint8_t>& bytes, int* w, int* h, std::string* error) override {
    return real->readSize(bytes, w, h, error);
  }
};

std::vector<uint8_t> pattern(int w, int h) {
  std::vector<uint8_t> px;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c : {x * 40, y * 90, 200 - x * 10, 255 - (x + y) * 20}) px.push_back(static_cast<uint8_t>(c));
  return px;
}

TEST(ImageDecoder, PngWrittenByWritePngDecodesToTheSamePixelsTopRowFirst) {
  test::TempDir dir;
  const std::string path = dir.path() + "/shot.png";
  std::vector<uint8_t> px = pattern(5, 3);
  std::string err;
  ASSERT_TRUE(writePng(path, px, 5, 3, &err)) << err;
  auto decoder = makeSdlImageDecoder();
  PictureRef fromFile = decoder->load(path, "shot", &err);
  ASSERT_TRUE(fromFile) << err;
  EXPECT_EQ(fromFile->name, "shot");
  EXPECT_EQ(fromFile->width, 5);
  EXPECT_EQ(fromFile->height, 3);
  EXPECT_EQ(fromFile->rgba, px);
  PictureRef fromBytes = decoder->decode(readAll(path), "shot", &err);
  ASSERT_TRUE(fromBytes) << err;
  EXPECT_EQ(fromBytes->rgba, px);
}

// A PNG of 8-bit RGB rows (no filter), its pixel data in stored deflate blocks; `key` adds a tRNS
// chunk that makes that one colour see-through, as image editors write it.
std::vector<uint8_t> rgbPng(int w, int h, const std::vector<uint8_t>& rgb, const uint8_t* key) {
  auto be32 = [](std::vector<uint8_t>& v, uint32_t n) {
    for (int shift : {24, 16, 8, 0}) v.push_back(static_cast<uint8_t>(n >> shift));
  };
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  auto chunk = [&](const char* type, const std::vector<uint8_t>& data) {
    be32(png, static_cast<uint32_t>(data.size()));
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    uint32_t crc = 0xffffffffu;
    for (uint8_t b : body) {
      crc ^= b;
      for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    png.insert(png.end(), body.begin(), body.end());
    be32(png, crc ^ 0xffffffffu);
  };
  std::vector<uint8_t> header;
  be32(header, static_cast<uint32_t>(w));
  be32(header, static_cast<uint32_t>(h));
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB
  chunk("IHDR", header);
  if (key) chunk("tRNS", {0, key[0], 0, key[1], 0, key[2]});
  std::vector<uint8_t> raw;
  for (int y = 0; y < h; ++y) {
    raw.push_back(0);
    raw.insert(raw.end(), rgb.begin() + y * w * 3, rgb.begin() + (y + 1) * w * 3);
  }
  std::vector<uint8_t> z = {0x78, 0x01, 1, static_cast<uint8_t>(raw.size()), static_cast<uint8_t>(raw.size() >> 8),
                            static_cast<uint8_t>(~raw.size()), static_cast<uint8_t>(~raw.size() >> 8)};
  z.insert(z.end(), raw.begin(), raw.end());
  uint32_t a = 1, b = 0;
  for (uint8_t c : raw) a = (a + c) % 65521, b = (b + a) % 65521;
  be32(z, (b << 16) | a);
  chunk("IDAT", z);
  chunk("IEND", {});
  return png;
}

// Every kind of file the game may meet gives the pixels SDL's own conversion makes of it: straight
// colour with and without alpha (PNG and JPEG), a palette, and a see-through colour key.
TEST(ImageDecoder, EveryKindOfPictureDecodesAsSdlConvertsIt) {
  test::TempDir dir;
  auto surface = [](Uint32 format) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 7, 5, SDL_BITSPERPIXEL(format), format);
    if (s && SDL_ISPIXELFORMAT_INDEXED(format)) {
      SDL_Color colours[4] = {{250, 10, 10, 255}, {10, 250, 10, 255}, {10, 10, 250, 128}, {0, 0, 0, 0}};
      SDL_SetPaletteColors(s->format->palette, colours, 0, 4);
    }
    return s;
  };
  auto paint = [](SDL_Surface* s) {
    for (int y = 0; y < s->h; ++y)
      for (int x = 0; x < s->w; ++x) {
        SDL_Rect r{x, y, 1, 1};
        Uint32 v = SDL_ISPIXELFORMAT_INDEXED(s->format->format)
                       ? static_cast<Uint32>((x + y) % 4)
                       : SDL_MapRGBA(s->format, static_cast<Uint8>(x * 35), static_cast<Uint8>(y * 60),
                                     static_cast<Uint8>(200 - x * 20), static_cast<Uint8>(255 - x * y * 8));
        SDL_FillRect(s, &r, v);
      }
  };
  struct Case {
    const char* what;
    Uint32 format;
    bool colourKey, jpeg;
  };
  const Case cases[] = {
      {"rgb", SDL_PIXELFORMAT_RGB24, false, false},
      {"rgba", SDL_PIXELFORMAT_RGBA32, false, false},
      {"bgra", SDL_PIXELFORMAT_ARGB8888, false, false},
      {"palette", SDL_PIXELFORMAT_INDEX8, false, false},
      {"palette_key", SDL_PIXELFORMAT_INDEX8, true, false},
      {"jpeg", SDL_PIXELFORMAT_RGB24, false, true},
  };
  auto decoder = makeSdlImageDecoder();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SDL_Surface* s = surface(c.format);
    ASSERT_TRUE(s) << SDL_GetError();
    paint(s);
    if (c.colourKey) SDL_SetColorKey(s, SDL_TRUE, 1);
    const std::string path = dir.path() + "/" + c.what + (c.jpeg ? ".jpg" : ".png");
    ASSERT_EQ(c.jpeg ? IMG_SaveJPG(s, path.c_str(), 95) : IMG_SavePNG(s, path.c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(s);
    // What SDL itself makes of the file, row by row into RGBA.
    SDL_Surface* loaded = IMG_Load(path.c_str());
    ASSERT_TRUE(loaded) << IMG_GetError();
    SDL_Surface* want = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_TRUE(want);
    std::vector<uint8_t> expected;
    for (int y = 0; y < want->h; ++y) {
      const uint8_t* rowStart = static_cast<const uint8_t*>(want->pixels) + static_cast<size_t>(y) * static_cast<size_t>(want->pitch);
      expected.insert(expected.end(), rowStart, rowStart + static_cast<size_t>(want->w) * 4);
    }
    SDL_FreeSurface(want);
    std::string err;
    PictureRef got = decoder->load(path, c.what, &err);
    ASSERT_TRUE(got) << err;
    // See-through pixels take their neighbours' colour in the decoder; their alpha stays 0.
    for (size_t i = 0; i < expected.size(); i += 4)
      if (expected[i + 3] == 0) std::copy_n(got->rgba.begin() + static_cast<std::ptrdiff_t>(i), 3, expected.begin() + static_cast<std::ptrdiff_t>(i));
    EXPECT_EQ(got->rgba, expected);
  }
  // Straight colour with a see-through one: that colour's pixels come out clear, the rest opaque.
  const uint8_t key[3] = {10, 200, 30};
  std::vector<uint8_t> rgb;
  for (int i = 0; i < 6; ++i) rgb.insert(rgb.end(), {static_cast<uint8_t>(i % 2 ? 10 : 90), 200, 30});
  std::string err;
  PictureRef keyed = decoder->decode(rgbPng(3, 2, rgb, key), "keyed", &err);
  ASSERT_TRUE(keyed) << err;
  std::vector<int> alpha;
  for (size_t i = 3; i < keyed->rgba.size(); i += 4) alpha.push_back(keyed->rgba[i]);
  EXPECT_EQ(alpha, (std::vector<int>{255, 0, 255, 0, 255, 0}));
  PictureRef plain = decoder->decode(rgbPng(3, 2, rgb, nullptr), "plain", &err);
  ASSERT_TRUE(plain) << err;
  EXPECT_EQ(plain->rgba[4], 10) << "without the key the same colour stays";
  EXPECT_EQ(plain->rgba[7], 255);
}

// A run that draws nothing decodes nothing ahead: its pictures have their sizes from the header at
// once, and their pixels only when asked for; a damaged file then gives none, without a crash.
TEST(ImageDecoder, AStoreThatDecodesNothingAheadGivesSizesAtOnceAndPixelsWhenAsked) {
  test::TempDir dir;
  ASSERT_TRUE(writePng(dir.path() + "/shot.png", pattern(5, 3), 5, 3, nullptr));
  std::vector<uint8_t> damaged = readAll(dir.path() + "/shot.png");
  damaged[damaged.size() - 20] ^= 0x55;  // inside the pixel data: its checksum no longer holds
  std::ofstream(dir.path() + "/damaged.png", std::ios::binary).write(reinterpret_cast<const char*>(damaged.data()),
                                                                      static_cast<std::streamsize>(damaged.size()));
  auto decoder = makeSdlImageDecoder();
  PictureStore store(decoder.get(), nullptr);
  store.setDecodeAhead(false);
  store.addFolder(dir.path());

  PictureRef shot = store.find("shot");
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(shot->width, 5);
  EXPECT_EQ(shot->height, 3);
  EXPECT_FALSE(shot->hasPixels());
  EXPECT_FALSE(shot->decoding.valid()) << "nothing decoding on a worker";
  ASSERT_TRUE(shot->ensurePixels());
  EXPECT_EQ(shot->rgba.size(), 5u * 3u * 4u);

  PictureRef bad = store.find("damaged");
  ASSERT_NE(bad, nullptr) << "its header is sound";
  EXPECT_FALSE(bad->ensurePixels());
  EXPECT_FALSE(bad->hasPixels());
}

// A picture put away (a hidden panel's) holds no pixels until it is asked for again, then decodes
// on a worker to the same pixels; what could not be read again, or is already on the GPU, stays.
TEST(ImageDecoder, AShelvedPictureLetsItsPixelsGoAndDecodesThemAgainWhenAskedFor) {
  test::TempDir dir;
  ASSERT_TRUE(writePng(dir.path() + "/panel.png", pattern(5, 3), 5, 3, nullptr));
  auto decoder = makeSdlImageDecoder();
  PictureStore store(decoder.get(), nullptr);
  store.addFolder(dir.path());

  PictureRef panel = store.find("panel");
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(panel->decoding.valid()) << "found pictures decode ahead";
  std::shared_ptr<std::atomic<bool>> wanted = panel->decodeWanted;
  ASSERT_TRUE(wanted && wanted->load());
  store.shelve(panel);
  EXPECT_FALSE(panel->hasPixels());
  EXPECT_FALSE(panel->decoding.valid()) << "the decoding under way is let go";
  EXPECT_FALSE(wanted->load()) << "a worker still decoding it keeps no pixels";
  store.decodeSoon(panel);
  EXPECT_TRUE(panel->decoding.valid()) << "decoding again on a worker";
  ASSERT_TRUE(panel->ensurePixels());
  std::string err;
  PictureRef direct = decoder->load(dir.path() + "/panel.png", "panel", &err);
  ASSERT_TRUE(direct) << err;
  EXPECT_EQ(panel->rgba, direct->rgba);

  // Drawn before it was asked for: read again on the spot.
  store.shelve(panel);
  EXPECT_FALSE(panel->hasPixels());
  ASSERT_TRUE(panel->ensurePixels());
  EXPECT_EQ(panel->rgba, direct->rgba);

  // On the GPU, its CPU copy freed: nothing to put away, nothing to decode again.
  std::vector<uint8_t>().swap(panel->rgba);
  store.shelve(panel);
  store.decodeSoon(panel);
  EXPECT_FALSE(panel->decoding.valid());

  // Released with another scene before it was ever drawn: its decoding keeps no pixels either.
  ASSERT_TRUE(writePng(dir.path() + "/other.png", pattern(4, 4), 4, 4, nullptr));
  std::shared_ptr<std::atomic<bool>> otherWanted = store.find("other")->decodeWanted;
  ASSERT_TRUE(otherWanted && otherWanted->load());
  EXPECT_EQ(store.releaseUnused(), 1u);
  EXPECT_FALSE(otherWanted->load());

  // Made by code: nothing could make it again.
  auto made = std::make_shared<Picture>();
  made->name = "made";
  made->width = 1;
  made->height = 1;
  made->rgba = {1, 2, 3, 4};
  store.add(made);
  store.shelve(made);
  EXPECT_TRUE(made->hasPixels());
}

// A picture whose pixels went to the GPU is read again on a worker when a drawing wants more of
// it; the worker reads through the store's decoder, so a store that goes (the game leaving) first
// waits for it, even for a picture the renderer still holds.
TEST(ImageDecoder, AStoreThatGoesWaitsForAPictureBeingReadAgain) {
  struct SlowDecoder : Forwarding {
    std::atomic<bool> slow{false};
    PictureRef decode(const std::vector<uint8_t>& bytes, const std::string& name, std::string* error,
                      size_t maxPixels) override {
      if (slow) std::this_thread::sleep_for(std::chrono::milliseconds(300));
      return real->decode(bytes, name, error, maxPixels);
    }
  };
  test::TempDir dir;
  ASSERT_TRUE(writePng(dir.path() + "/wheel.png", pattern(5, 3), 5, 3, nullptr));
  PictureRef held;
  {
    SlowDecoder decoder;
    PictureStore store(&decoder, nullptr);
    store.addFolder(dir.path());
    held = store.find("wheel");
    ASSERT_TRUE(held && held->ensurePixels());
    std::vector<uint8_t>().swap(held->rgba);  // uploaded, its CPU copy freed
    decoder.slow = true;
    EXPECT_FALSE(held->pixelsAtHand()) << "read again on a worker, not on the frame";
    ASSERT_TRUE(held->decoding.valid());
  }
  EXPECT_EQ(held->decoding.wait_for(std::chrono::seconds(0)), std::future_status::ready)
      << "the store went while its decoder was still reading";
  ASSERT_TRUE(held->ensurePixels());
  EXPECT_EQ(held->rgba, pattern(5, 3));
}

// An advert's picture waits undecoded until it is to show; where nothing is decoded ahead
// (headless) it is found as any other picture, its pixels read when asked for.
TEST(ImageDecoder, APictureFoundShelvedHasItsSizeAndDecodesOnlyWhenItIsToShow) {
  test::TempDir dir;
  ASSERT_TRUE(writePng(dir.path() + "/advert.png", pattern(5, 3), 5, 3, nullptr));
  auto decoder = makeSdlImageDecoder();
  for (bool ahead : {true, false}) {
    SCOPED_TRACE(ahead ? "decoding ahead" : "decoding nothing ahead");
    PictureStore store(decoder.get(), nullptr);
    store.setDecodeAhead(ahead);
    store.addFolder(dir.path());
    PictureRef advert = store.findShelved("advert");
    ASSERT_NE(advert, nullptr);
    EXPECT_EQ(advert->width, 5);
    EXPECT_EQ(advert->height, 3);
    EXPECT_FALSE(advert->hasPixels());
    EXPECT_FALSE(advert->decoding.valid());
    EXPECT_EQ(store.find("advert"), advert) << "found again as it is";
    EXPECT_FALSE(advert->decoding.valid());
    store.decodeSoon(advert);
    EXPECT_EQ(advert->decoding.valid(), ahead);
    ASSERT_TRUE(advert->ensurePixels());
    EXPECT_EQ(advert->rgba.size(), 5u * 3u * 4u);
  }
}

// A second into a scene, what it found and has not drawn is put away, each picture up to the
// cap; drawn pictures, larger ones and those about to show stay as they are, and a put-away one
// drawn later is read on the spot.
TEST(ImageDecoder, UndrawnPicturesUpToTheCapAreShelvedAndReadAgainWhenDrawn) {
  test::TempDir dir;
  for (const char* name : {"hidden", "shown"}) ASSERT_TRUE(writePng(dir.path() + "/" + name + ".png", pattern(5, 3), 5, 3, nullptr));
  ASSERT_TRUE(writePng(dir.path() + "/large.png", pattern(6, 6), 6, 6, nullptr));
  ASSERT_TRUE(writePng(dir.path() + "/panel.png", pattern(5, 3), 5, 3, nullptr));
  auto decoder = makeSdlImageDecoder();
  PictureStore store(decoder.get(), nullptr);
  store.addFolder(dir.path());
  PictureRef hidden = store.find("hidden"), shown = store.find("shown"), large = store.find("large");
  PictureRef panel = store.findShelved("panel");
  ASSERT_TRUE(hidden && shown && large && panel);
  shown->drawn = true;  // as the renderer marks what it is asked to draw
  store.decodeSoon(panel);  // about to show, not drawn yet

  EXPECT_EQ(store.shelveUndrawn(30), 1u);  // the 36 pixels of "large" are over the cap
  EXPECT_TRUE(hidden->shelved);
  EXPECT_FALSE(hidden->hasPixels());
  EXPECT_FALSE(hidden->decoding.valid());
  EXPECT_TRUE(panel->decoding.valid()) << "asked for soon: still decoding";
  for (const PictureRef& kept : {shown, large, panel}) {
    EXPECT_FALSE(kept->shelved) << kept->name;
    EXPECT_TRUE(kept->ensurePixels()) << kept->name;
  }
  EXPECT_EQ(store.shelveUndrawn(30), 0u) << "nothing is put away twice";
  ASSERT_TRUE(hidden->ensurePixels());
  EXPECT_EQ(hidden->rgba, shown->rgba);
  EXPECT_FALSE(hidden->shelved);
}

#if defined(__linux__)
// The first screen's pictures hold its first frame back: decoded at the frame thread's priority
// while the store is told so; every other decode gives way to the frames.
TEST(ImageDecoder, DecodesGiveWayToTheFramesUnlessTheStoreSaysTheFrameWaitsForThem) {
  struct NiceRecorder : Forwarding {
    std::mutex m;
    std::map<std::string, int> nice;
    PictureRef decode(const std::vector<uint8_t>& bytes, const std::string& name, std::string* error,
                      size_t maxPixels) override {
      {
        std::lock_guard<std::mutex> lock(m);
        nice[name] = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)));
      }
      return real->decode(bytes, name, error, maxPixels);
    }
  } decoder;
  test::TempDir dir;
  for (const char* name : {"first", "later"})
    ASSERT_TRUE(writePng(dir.path() + "/" + name + ".png", pattern(5, 3), 5, 3, nullptr));
  PictureStore store(&decoder, nullptr);
  store.addFolder(dir.path());
  store.setDecodesGiveWay(false);
  PictureRef first = store.find("first");
  store.setDecodesGiveWay(true);
  PictureRef later = store.find("later");
  ASSERT_TRUE(first && later);
  ASSERT_TRUE(first->ensurePixels() && later->ensurePixels());
  const int frameThread = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)));
  EXPECT_EQ(decoder.nice.at("first"), frameThread);
  EXPECT_GT(decoder.nice.at("later"), frameThread);
  // Put away, then about to show (a panel at the level's end): the frame that shows it waits.
  store.shelve(later);
  store.decodeSoon(later);
  ASSERT_TRUE(later->ensurePixels());
  EXPECT_EQ(decoder.nice.at("later"), frameThread);
}
#endif

// Headless, a picture's size comes from the first bytes of its file; a JPEG whose frame header
// lies past them (a large metadata segment first) still has its size from the whole file, and a
// file that is no picture is refused with the reason a whole read gives.
TEST(ImageDecoder, AStoreThatDecodesNothingAheadSizesPicturesWhereverTheirHeaderLies) {
  auto jpegHeader = [](size_t metadataBytes) {
    const uint8_t frame[] = {0xFF, 0xC0, 0x00, 0x0B, 0x08, 0x00, 0x20, 0x00, 0x30, 0x01, 0x01, 0x11, 0x00};  // 48 x 32
    std::vector<uint8_t> b(6 + metadataBytes + sizeof(frame), 0);
    const size_t len = metadataBytes + 2;  // a metadata segment of zeros, then the frame header
    const uint8_t start[] = {0xFF, 0xD8, 0xFF, 0xE1, static_cast<uint8_t>(len >> 8), static_cast<uint8_t>(len & 0xFF)};
    std::copy(std::begin(start), std::end(start), b.begin());
    std::copy(std::begin(frame), std::end(frame), b.begin() + static_cast<std::ptrdiff_t>(6 + metadataBytes));
    return b;
  };
  test::TempDir dir;
  auto put = [&](const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream(dir.path() + "/" + name + ".png", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  };
  ASSERT_TRUE(writePng(dir.path() + "/plain.png", pattern(5, 3), 5, 3, nullptr));
  put("near", jpegHeader(100));
  put("far", jpegHeader(20000));
  put("junk", std::vector<uint8_t>(6000, 'j'));
  struct Case {
    const char* name;
    int width, height;  // 0: no picture
  };
  const Case cases[] = {{"plain", 5, 3}, {"near", 48, 32}, {"far", 48, 32}, {"junk", 0, 0}};
  Log log;
  log.capture(true);
  auto decoder = makeSdlImageDecoder();
  PictureStore store(decoder.get(), &log);
  store.setDecodeAhead(false);
  store.addFolder(dir.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PictureRef p = store.find(c.name);
    ASSERT_EQ(p != nullptr, c.width > 0);
    if (!p) continue;
    EXPECT_EQ(p->width, c.width);
    EXPECT_EQ(p->height, c.height);
    EXPECT_FALSE(p->hasPixels());
  }
  EXPECT_TRUE(log.contains("picture: cannot load junk.png: not a PNG or JPEG picture"));
}

TEST(ImageDecoder, GarbageTruncatedAndEmptyBytesGiveNullAndAnError) {
  test::TempDir dir;
  const std::string path = dir.path() + "/ok.png";
  ASSERT_TRUE(writePng(path, pattern(8, 8), 8, 8, nullptr));
  std::vector<uint8_t> good = readAll(path);
  std::vector<uint8_t> truncated(good.begin(), good.begin() + 40);
  std::vector<uint8_t> garbage;
  for (int i = 0; i < 3000; ++i) garbage.push_back(static_cast<uint8_t>((i * 7919) ^ (i >> 3)));
  auto decoder = makeSdlImageDecoder();
  for (const auto& bytes : {garbage, truncated, std::vector<uint8_t>{}}) {
    std::string err;
    EXPECT_EQ(decoder->decode(bytes, "bad", &err), nullptr);
    EXPECT_FALSE(err.empty());
  }
  std::string err;
  EXPECT_EQ(decoder->load(dir.path() + "/none.png", "none", &err), nullptr);
  EXPECT_NE(err.find("none.png"), std::string::npos) << err;
}

TEST(ImageDecoder, PicturesOverTheLimitAreRefused) {
  test::TempDir dir;
  const std::string path = dir.path() + "/big.png";
  ASSERT_TRUE(writePng(path, pattern(40, 30), 40, 30, nullptr));
  auto decoder = makeSdlImageDecoder();
  std::string err;
  EXPECT_EQ(decoder->decode(readAll(path), "big", &err, 40 * 30 - 1), nullptr);
  EXPECT_NE(err.find("40 x 30"), std::string::npos) << err;
  EXPECT_TRUE(decoder->decode(readAll(path), "big", &err, 40 * 30)) << "exactly at the limit is fine";
}

TEST(WritePng, RefusesBadSizesAndUnwritablePaths) {
  std::string err;
  EXPECT_FALSE(writePng("x.png", {}, 0, 4, &err));
  EXPECT_FALSE(err.empty());
  EXPECT_FALSE(writePng("x.png", std::vector<uint8_t>(10), 2, 2, &err)) << "fewer pixels than the size";
  test::TempDir dir;
  EXPECT_FALSE(writePng(dir.path() + "/no/such/folder/x.png", pattern(2, 2), 2, 2, &err));
  EXPECT_NE(err.find("x.png"), std::string::npos) << err;
}

}  // namespace
}  // namespace zb

namespace zb {
namespace {

// Found by fuzzing: a picture in another format that SDL_image would decode asked for tens of
// gigabytes. Only PNG and JPEG are read, and their size is checked before any pixel is.
TEST(ImageDecoder, OnlyPngAndJpegAreReadAndTheirSizeIsCheckedFirst) {
  const std::vector<uint8_t> xcf = {0x67, 0x69, 0x6d, 0x70, 0x20, 0x78, 0x63, 0x66, 0x20, 0x89, 0x50, 0x48,
                                    0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x3f, 0x0d, 0x49,
                                    0x48, 0x44, 0x52, 0x00, 0x2a, 0xbb, 0xbb, 0x3e, 0xbb, 0xff, 0x17};
  // A JPEG whose frame header claims 60000 x 60000 pixels.
  const std::vector<uint8_t> hugeJpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 0x00, 0x00, 0xFF, 0xC0, 0x00, 0x0B,
                                         0x08, 0xEA, 0x60, 0xEA, 0x60, 0x01, 0x01, 0x11, 0x00};
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* error;
  } cases[] = {{"another format", xcf, "not a PNG or JPEG"}, {"huge jpeg", hugeJpeg, "exceeds the limit"}};
  auto decoder = makeSdlImageDecoder();
  for (const Case& c : cases) {
    std::string err;
    EXPECT_EQ(decoder->decode(c.bytes, "x", &err, 1024 * 1024), nullptr) << c.what;
    EXPECT_NE(err.find(c.error), std::string::npos) << c.what << ": " << err;
  }
}

}  // namespace
}  // namespace zb

namespace zb {
namespace {

// Found by fuzzing: a PNG with a damaged ancillary chunk kept the decoder warning about it
// without end. Damaged PNGs are refused before the decoder sees them.
TEST(ImageDecoder, DamagedPngIsRefusedAndAGoodOneStillDecodes) {
  auto decoder = makeSdlImageDecoder();
  std::string err;
  auto bytes = readAll(std::string(ZB_TEST_ASSET_DIR) + "/../tests/platform/render/fixtures/endless_warnings.png");
  ASSERT_FALSE(bytes.empty());
  EXPECT_EQ(decoder->decode(bytes, "x", &err, 1024 * 1024), nullptr);
  EXPECT_NE(err.find("damaged PNG"), std::string::npos) << err;
  test::TempDir dir;
  ASSERT_TRUE(writePng(dir.path() + "/ok.png", pattern(4, 4), 4, 4, &err)) << err;
  auto good = readAll(dir.path() + "/ok.png");
  EXPECT_NE(decoder->decode(good, "ok", &err, 1024 * 1024), nullptr) << err;
  good[40] ^= 0x01;  // one flipped bit in the image data's chunk
  EXPECT_EQ(decoder->decode(good, "ok", &err, 1024 * 1024), nullptr);
}

}  // namespace
}  // namespace zb

namespace zb {
namespace {

// A small JPEG of our own, written by SDL_image.
std::vector<uint8_t> smallJpeg() {
  test::TempDir dir;
  std::vector<uint8_t> px = pattern(16, 16);
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(px.data(), 16, 16, 32, 16 * 4, SDL_PIXELFORMAT_RGBA32);
  if (!s) return {};
  const std::string path = dir.path() + "/small.jpg";
  int rc = IMG_SaveJPG(s, path.c_str(), 90);
  SDL_FreeSurface(s);
  return rc == 0 ? readAll(path) : std::vector<uint8_t>{};
}

// A progressive JPEG is decoded once per scan: a file of a hundred thousand scans froze the
// game for 24 s. The scans are counted before decoding and a file with too many is refused.
TEST(ImageDecoder, AJpegWithTooManyScansIsRefusedBeforeDecoding) {
  std::vector<uint8_t> jpeg = smallJpeg();
  ASSERT_GT(jpeg.size(), 100u);
  auto decoder = makeSdlImageDecoder();
  std::string err;
  ASSERT_TRUE(decoder->decode(jpeg, "one scan", &err, 1024 * 1024)) << err;
  // The scan (its header and data, up to the end marker) repeated: 65 scans in one file.
  size_t sos = 0;
  for (size_t i = 2; i + 1 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA) {
      sos = i;
      break;
    }
  ASSERT_GT(sos, 0u);
  const std::vector<uint8_t> scan(jpeg.begin() + static_cast<long>(sos), jpeg.end() - 2);
  for (int copies : {64, 65, 5000}) {
    std::vector<uint8_t> many(jpeg.begin(), jpeg.begin() + static_cast<long>(sos));
    for (int i = 0; i < copies; ++i) many.insert(many.end(), scan.begin(), scan.end());
    many.push_back(0xFF);
    many.push_back(0xD9);
    err.clear();
    PictureRef p = decoder->decode(many, "scans", &err, 1024 * 1024);
    if (copies <= 64) {
      EXPECT_EQ(err.find("scans"), std::string::npos) << copies << ": within the cap: " << err;
    } else {
      EXPECT_EQ(p, nullptr) << copies;
      EXPECT_NE(err.find("more than 64 scans"), std::string::npos) << copies << ": " << err;
    }
  }
}

}  // namespace
}  // namespace zb
