/*
 * Gets a picture's size by reading only the start of its file and letting the decoder parse the
 * header.
 */
#include "platform/render/picture_header.h"

#include <cstdint>
#include <vector>

#include "platform/render/picture.h"

namespace zb {

bool pictureSizeFromHead(const AssetReader& assets, const std::string& path, size_t maxBytes, ImageDecoder& decoder,
                         int* width, int* height) {
  std::string head, why;
  if (assets.readPrefix(path, kPictureHeadBytes, maxBytes, &head, &why) != AssetStatus::ok) return false;
  const std::vector<uint8_t> bytes(head.begin(), head.end());
  int w = 0, h = 0;
  // The size goes into locals first, so the caller's width and height stay untouched on failure.
  if (!decoder.readHeaderSize(bytes, &w, &h, &why)) return false;
  *width = w;
  *height = h;
  return true;
}

}  // namespace zb
