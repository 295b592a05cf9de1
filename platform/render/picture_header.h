// A picture file's size from its first bytes, for a run that draws nothing and so never decodes it.
#pragma once

#include <cstddef>
#include <string>

#include "platform/core/asset_reader.h"

namespace zb {

class ImageDecoder;

// How much of a picture file is read for its header: a PNG's size is in its first 24 bytes, and a
// JPEG's frame header follows its few small segments in the pictures a game ships.
inline constexpr size_t kPictureHeadBytes = 4096;

// The size of picture file `path` from its first kPictureHeadBytes, checked by `decoder` as its
// header alone allows, refusing a file over `maxBytes` as a whole read would. False where the
// head does not tell (a header further in, a file that cannot be read): the caller then reads the
// file whole, which gives the answer and the error a whole read gives.
bool pictureSizeFromHead(const AssetReader& assets, const std::string& path, size_t maxBytes, ImageDecoder& decoder,
                         int* width, int* height);

}  // namespace zb
