/*
 * Brings up a headless frontend, opens a frame on it and copies the finished frame's pixels back
 * for tests to probe. The order is open(), drawing through `g`, then finish(), which fills the
 * `pixels`, `width` and `height` that at() and countBright() read. A test drawing several frames
 * calls beginFrame() itself before each later one.
 */
#include "tests/platform/render/gl_fixture.h"

#include <cstdlib>

namespace zb::test {

void GlFixture::open(const std::string& assetDir) {
  log.capture(true);
  FrontendOptions o;
  o.width = kW;
  o.height = kH;
  o.graphics = true;
  o.assetDir = assetDir;
  std::string err;
  frontend = makeHeadlessFrontend(o, log, &err);
  // A fatal failure returns with `g` still null; raised inside SetUp(), it makes gtest skip the
  // test body.
  ASSERT_TRUE(frontend) << err;
  g = frontend->graphics();
  g->beginFrame(kW, kH);
}

void GlFixture::finish() {
  g->endFrame();
  ASSERT_TRUE(g->readPixels(pixels, width, height));
  ASSERT_EQ(width, kW);
  ASSERT_EQ(height, kH);
  ASSERT_EQ(pixels.size(), static_cast<size_t>(kW * kH * 4));
}

Rgba GlFixture::at(int x, int y) const {
  // Four bytes a pixel, rows from the top: at(2, 1) in a 160-wide frame starts at byte (1 * 160 +
  // 2) * 4 = 648. Coordinates are not range-checked.
  const uint8_t* p = pixels.data() + (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
  return {p[0], p[1], p[2], p[3]};
}

int GlFixture::countBright(int threshold, int x0, int y0, int x1, int y1) const {
  int n = 0;
  // x1 and y1 are exclusive, so adjoining rects share no pixel.
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (at(x, y).brightness() > threshold) ++n;
  return n;
}

PictureRef GlFixture::solidPicture(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  auto p = std::make_shared<Picture>();
  p->name = "solid";
  p->width = w;
  p->height = h;
  for (int i = 0; i < w * h; ++i)
    for (uint8_t c : {r, g, b, a}) p->rgba.push_back(c);
  p->version = 1;
  return p;
}

RenderScene GlFixture::sceneWithCamera(Color clear) {
  RenderScene s;
  s.hasCamera = true;
  s.camera.clear = clear;  // at the origin, looking down +z
  return s;
}

::testing::AssertionResult near(Rgba got, int r, int g, int b, int tolerance) {
  // Alpha is not compared.
  if (std::abs(got.r - r) <= tolerance && std::abs(got.g - g) <= tolerance && std::abs(got.b - b) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got (" << got.r << ", " << got.g << ", " << got.b << "), want (" << r << ", "
                                       << g << ", " << b << ") +-" << tolerance;
}

}  // namespace zb::test
