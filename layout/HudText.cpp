#include "layout/HudText.h"

#include <algorithm>
#include <cmath>

#include "layout/hud_layout.h"
#include "platform/overlay/overlay.h"
#include "platform/render/graphics.h"
#include "platform/runtime/object.h"
#include "platform/runtime/runtime.h"

namespace zb {

int hudTextFontSize(int font, float widthAtFont, Vec2 centre, const Rect* controls, int count, float gap) {
  if (widthAtFont <= 0 || font <= 0) return font;
  // Halve the room the nearest control on either side leaves, in the line's band of height.
  float half = widthAtFont * 0.5f;
  float top = centre.y + static_cast<float>(font) * 0.5f, bottom = centre.y - static_cast<float>(font) * 0.5f;
  for (int i = 0; i < count; ++i) {
    const Rect& c = controls[i];
    if (c.y >= top || c.y + c.height <= bottom) continue;  // above or below the line
    float room = c.x >= centre.x ? c.x - centre.x : centre.x - (c.x + c.width);
    if (c.x < centre.x && c.x + c.width > centre.x) room = 0;  // straddles the centre
    half = std::min(half, room - gap);
  }
  if (half >= widthAtFont * 0.5f) return font;
  return std::max(8, static_cast<int>(std::floor(static_cast<float>(font) * std::max(0.0f, half) * 2.0f / widthAtFont)));
}

void HudText::describe(Fields& f) { f.field("fontSizeAt720", fontSizeAt720); }

void HudText::frame() {
  auto* text = object().get<OverlayText>();
  int W = rt().width(), H = rt().height();
  if (!text || W <= 0 || H <= 0) return;
  // Smaller screens keep the written size: a phone's screen is small enough already.
  int font = std::max(fontSizeAt720, static_cast<int>(std::lround(static_cast<float>(fontSizeAt720) * static_cast<float>(H) / 720.0f)));
  Graphics* g = program().graphics;
  float w = g && !text->text.empty() ? g->textWidth(text->text, font) : 0;
  HudLayout l = hudLayout(W, H);
  const Rect controls[] = {l.gas, l.brake, l.gear, l.pause, l.camera, l.handbrake, l.wheel, l.lamp};
  float gap = std::max(4.0f, static_cast<float>(std::min(W, H)) / 90.0f);
  text->fontSize = hudTextFontSize(font, w, text->pixelPosition(), controls, 8, gap);
}

}  // namespace zb
