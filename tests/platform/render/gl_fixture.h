// A headless GL front end at 160 x 120 and helpers to read the finished frame.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/render/graphics.h"
#include "platform/window/frontend.h"

namespace zb::test {

struct Rgba {
  int r = 0, g = 0, b = 0, a = 0;
  int brightness() const { return r + g + b; }
};

class GlFixture : public ::testing::Test {
 protected:
  static constexpr int kW = 160, kH = 120;
  void SetUp() override { open(ZB_TEST_ASSET_DIR); }
  void open(const std::string& assetDir);
  // Ends the frame and keeps its pixels.
  void finish();
  // A pixel of the finished frame, (x, y) from the top-left.
  Rgba at(int x, int y) const;
  // Pixels of the finished frame brighter than `threshold` (r + g + b) inside a rect.
  int countBright(int threshold, int x0 = 0, int y0 = 0, int x1 = kW, int y1 = kH) const;

  static PictureRef solidPicture(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255);
  static RenderScene sceneWithCamera(Color clear = {0, 0, 0, 1});

  Log log;
  std::unique_ptr<Frontend> frontend;
  Graphics* g = nullptr;
  std::vector<uint8_t> pixels;
  int width = 0, height = 0;
};

::testing::AssertionResult near(Rgba got, int r, int g, int b, int tolerance = 3);

}  // namespace zb::test
