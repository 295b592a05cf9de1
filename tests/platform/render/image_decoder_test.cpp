// Picture decoding through SDL_image and PNG screenshots: a round trip, and bad input refused.
#include <gtest/gtest.h>

#include <fstream>

#include <SDL.h>
#include <SDL_image.h>

#include "platform/render/sdl_image_decoder.h"
#include "platform/window/frontend.h"
#include "tests/support/temp_dir.h"

namespace zb {
namespace {

std::vector<uint8_t> readAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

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
