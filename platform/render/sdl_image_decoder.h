// Picture decoding through SDL_image (PNG, JPEG), usable without a window.
#pragma once

#include <memory>

#include "platform/render/picture.h"

namespace zb {

std::unique_ptr<ImageDecoder> makeSdlImageDecoder();

}  // namespace zb
