// Screenshots: RGBA pixels, top row first, to a PNG file through SDL_image.
#include <SDL.h>
#include <SDL_image.h>

#include "platform/window/frontend.h"

namespace zb {

bool writePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  if (width <= 0 || height <= 0) return fail("a picture needs a positive size");
  if (rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
    return fail("fewer pixels than " + std::to_string(width) + " x " + std::to_string(height));
  if (static_cast<size_t>(width) * 4 > 0x7fffffff) return fail("picture too wide");
  // SDL only reads the pixels here, though its signature asks for a writable pointer.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba.data()), width, height, 32, width * 4,
                                                      SDL_PIXELFORMAT_RGBA32);
  if (!s) return fail(SDL_GetError());
  int rc = IMG_SavePNG(s, path.c_str());
  SDL_FreeSurface(s);
  if (rc != 0) return fail("cannot write " + path + ": " + IMG_GetError());
  return true;
}

}  // namespace zb
