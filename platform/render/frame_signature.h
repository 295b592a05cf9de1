// A fingerprint of everything a frame draws: the 3D scene (camera, light, every item's mesh, place,
// material, picture and its version, text), the overlay and the GUI drawings, and the screen size.
// Two frames with the same fingerprint look the same, so a still screen need not be drawn again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/render/graphics.h"

namespace zb {

class FrameSignature {
 public:
  void add(int width, int height);
  void add(const RenderScene& scene);
  void add(const std::vector<OverlayDraw>& draws);
  void add(const std::vector<GuiDraw>& draws);
  uint64_t value() const { return h_; }

 private:
  void bytes(const void* p, size_t n);
  template <class T>
  void pod(const T& v) {
    bytes(&v, sizeof v);
  }
  void picture(const PictureRef& p);
  void text(const std::string& t);  // its length first, so "ab"+"c" differs from "a"+"bc"
  uint64_t h_ = 1469598103934665603ull;  // FNV-1a
};

}  // namespace zb
