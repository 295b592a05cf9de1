// Downloaded pictures: any bytes decode to a picture within the size cap, or to nothing.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/render/sdl_image_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static auto decoder = zb::makeSdlImageDecoder();
  std::vector<uint8_t> bytes(data, data + size);
  std::string error;
  auto pic = decoder->decode(bytes, "promo", &error, 1024 * 1024);
  if (pic && (pic->width <= 0 || pic->height <= 0 || static_cast<size_t>(pic->width) * pic->height > 1024u * 1024u ||
              pic->rgba.size() != static_cast<size_t>(pic->width) * pic->height * 4))
    __builtin_trap();
  if (!pic && error.empty()) __builtin_trap();
  return 0;
}
