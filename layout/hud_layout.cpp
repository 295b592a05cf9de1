#include "layout/hud_layout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "layout/boton_layout.h"
#include "layout/layout_rule.h"

namespace zb {

namespace {

Rect byRole(Boton role, int W, int H) {
  Rect r;
  placeBoton(static_cast<int>(role), W, H, r);
  return r;
}

bool inside(const Rect& r, int W, int H) {
  const float eps = 0.01f;
  return r.x >= -eps && r.y >= -eps && r.x + r.width <= static_cast<float>(W) + eps &&
         r.y + r.height <= static_cast<float>(H) + eps;
}

bool clear(const Rect& r, std::span<const Rect> taken, float gap) {
  for (const Rect& t : taken)
    if (overlaps(r, t, gap)) return false;
  return true;
}

}  // namespace

bool overlaps(const Rect& a, const Rect& b, float gap) {
  return a.x < b.x + b.width + gap && b.x < a.x + a.width + gap && a.y < b.y + b.height + gap &&
         b.y < a.y + a.height + gap;
}

Rect nearestFreePlace(Rect r, std::span<const Rect> taken, int W, int H, float gap, bool horizontalOnly) {
  if (inside(r, W, H) && clear(r, taken, 0)) return r;
  // Candidate places on a grid of about a hundredth of the screen, nearest first; the grid also
  // holds the places flush against each taken rectangle, so a moved element sits snugly.
  float step = std::max(2.0f, static_cast<float>(std::min(W, H)) / 100.0f);
  std::vector<float> xs, ys;
  float maxX = static_cast<float>(W) - r.width, maxY = static_cast<float>(H) - r.height;
  xs.push_back(r.x);  // straight up or down, or straight sideways, where that is enough
  for (float x = 0; x <= maxX; x += step) xs.push_back(x);
  xs.push_back(std::max(0.0f, maxX));
  for (const Rect& t : taken) {
    xs.push_back(t.x + t.width + gap);
    xs.push_back(t.x - gap - r.width);
  }
  if (horizontalOnly) {
    ys.push_back(r.y);
  } else {
    ys.push_back(r.y);
    for (float y = 0; y <= maxY; y += step) ys.push_back(y);
    ys.push_back(std::max(0.0f, maxY));
    for (const Rect& t : taken) {
      ys.push_back(t.y + t.height + gap);
      ys.push_back(t.y - gap - r.height);
    }
  }
  bool found = false;
  Rect best = r;
  float bestD = 0;
  for (float x : xs)
    for (float y : ys) {
      Rect c{x, y, r.width, r.height};
      if (!inside(c, W, H) || !clear(c, taken, gap)) continue;
      float d = (x - r.x) * (x - r.x) + (y - r.y) * (y - r.y);
      if (!found || d < bestD) {
        found = true;
        best = c;
        bestD = d;
      }
    }
  return best;
}

namespace {
HudLayout computeHud(int W, int H);
}

HudLayout hudLayout(int W, int H) {
  // Every control asks for the same screen in turn; the last answer is kept.
  thread_local int lastW = -1, lastH = -1;
  thread_local HudLayout last;
  if (W != lastW || H != lastH) {
    last = computeHud(W, H);
    lastW = W;
    lastH = H;
  }
  return last;
}

namespace {

HudLayout computeHud(int W, int H) {
  HudLayout l;
  float fh = static_cast<float>(H);
  float gap = std::max(4.0f, static_cast<float>(std::min(W, H)) / 90.0f);
  std::vector<Rect> taken;
  auto place = [&](Rect r) {
    Rect p = nearestFreePlace(r, taken, W, H, gap);
    taken.push_back(p);
    return p;
  };
  l.gas = place(byRole(Boton::gaz, W, H));
  l.brake = place(byRole(Boton::fren, W, H));
  l.gear = place(byRole(Boton::vites, W, H));
  l.pause = place(byRole(Boton::pause, W, H));
  l.camera = place(byRole(Boton::cameraa, W, H));
  l.handbrake = place(byRole(Boton::elfreni, W, H));
  // Half the screen height, 8 pixels from the left and bottom edges, as the wheel places itself.
  l.wheel = place({8, 8, fh * 0.5f, fh * 0.5f});
  // Two large buttons, a gap apart, standing on the wheel square's bottom edge.
  float half = (l.wheel.width - gap) * 0.5f;
  float tall = std::min(l.wheel.height, half * 1.35f);
  l.steerLeft = {l.wheel.x, l.wheel.y, half, tall};
  l.steerRight = {l.wheel.x + half + gap, l.wheel.y, half, tall};
  l.tiltWheel = {l.wheel.x, l.wheel.y, l.wheel.width * 0.45f, l.wheel.height * 0.45f};
  // The parking mark: a small square at the handbrake's upper left corner, just outside it.
  float m = std::round(fh / 14.0f);
  l.lamp = place({l.handbrake.x - m, l.handbrake.y + l.handbrake.height - m, m, m});
  // Beside the clock (a tenth of the width, centred at the top), where the eye goes while parking.
  float w = static_cast<float>(W), s = std::round(fh / 7.5f);
  l.proximity = place({w * 0.5f + w / 20.0f + gap * 2, fh - s - gap, s, s});
  return l;
}

}  // namespace

DashPlacement placeDashboard(int W, int H, Rect box, Vec2 referenceScreen) {
  DashPlacement d;
  if (referenceScreen.y <= 0 || box.width <= 0 || box.height <= 0) return d;
  HudLayout l = hudLayout(W, H);
  std::vector<Rect> taken{l.gas, l.brake, l.gear, l.pause, l.camera, l.handbrake, l.wheel, l.lamp};
  float fw = static_cast<float>(W), fh = static_cast<float>(H);
  float gap = std::max(4.0f, static_cast<float>(std::min(W, H)) / 90.0f);
  // Its distance from the bottom edge and its horizontal place scale with the screen.
  float s = fh / referenceScreen.y;
  float bottomRef = referenceScreen.y - (box.y + box.height);  // reference pixels above the bottom edge
  float centreFrac = (box.x + box.width * 0.5f) / referenceScreen.x;
  for (int tries = 0; tries < 40; ++tries, s *= 0.95f) {
    Rect want{centreFrac * fw - box.width * s * 0.5f, bottomRef * s, box.width * s, box.height * s};
    Rect got = nearestFreePlace(want, taken, W, H, gap, true);
    if (clear(got, taken, 0) && inside(got, W, H)) {
      d.scale = s;
      // got is bottom-left; the box's top-left corner in GUI pixels is (got.x, H - got.y - height).
      d.offset = {got.x - box.x * s, (fh - got.y - got.height) - box.y * s};
      return d;
    }
  }
  d.scale = s;
  d.offset = {0, fh - referenceScreen.y * s};
  return d;
}

namespace {

// The replay button: a little over half a result button, level with the row, right of the next
// button, else left of the menu button, else wherever is nearest and free.
void placeReplay(ResultLayout& l, int W, int H, float messageHeight) {
  float gap = std::max(4.0f, static_cast<float>(std::min(W, H)) / 90.0f);
  float s = l.next.height * 0.55f;
  float y = l.next.y + (l.next.height - s) * 0.5f;
  Rect header{l.box.x, l.titleY - static_cast<float>(l.titleFont), l.box.width, static_cast<float>(l.titleFont) * 2};
  Rect message{l.box.x + l.box.width * 0.05f, l.messageY - messageHeight * 0.5f, l.box.width * 0.9f, messageHeight};
  // Fixed arrays: the result panel places its texts every frame it shows, without allocating.
  const std::array<Rect, 6> taken{l.menu, l.retry, l.next, l.stars, header, message};
  Rect want{l.next.x + l.next.width + gap, y, s, s};
  if (!inside(want, W, H) || !clear(want, taken, gap)) {
    Rect left{l.menu.x - gap - s, y, s, s};
    if (inside(left, W, H) && clear(left, taken, gap)) want = left;
  }
  l.replay = nearestFreePlace(want, taken, W, H, gap);
}

}  // namespace

ResultLayout resultLayout(int W, int H) {
  ResultLayout l;
  l.box = byRole(Boton::kutu, W, H);
  l.stars = byRole(Boton::yildiz, W, H);
  l.menu = byRole(Boton::menu, W, H);
  l.retry = byRole(Boton::repetir, W, H);
  l.next = byRole(Boton::siguiente, W, H);
  // The panel picture's header band runs from 1.4 % to 18.3 % of its height below its top.
  float top = l.box.y + l.box.height;
  float bandTop = top - l.box.height * 0.014f, bandBottom = top - l.box.height * 0.183f;
  l.titleY = (bandTop + bandBottom) * 0.5f;
  l.titleFont = static_cast<int>((bandTop - bandBottom) * 0.6f);
  l.messageFont = std::max(12, std::min(static_cast<int>(fdiv(W, 800.0f) * 22.0f), static_cast<int>(l.box.height * 0.09f)));
  l.textWidth = l.box.width * 0.9f;
  l.messageY = fdiv(H, 1.43f);
  float m = static_cast<float>(l.messageFont) * 1.3f;
  Rect message{l.box.x, l.messageY - m * 0.5f, l.box.width, m};
  Rect header{l.box.x, bandBottom, l.box.width, bandTop - bandBottom};
  const std::array<Rect, 3> buttons{l.menu, l.retry, l.next};
  bool collide = overlaps(l.stars, header) || overlaps(message, header) || overlaps(message, l.stars);
  for (const Rect& b : buttons) collide = collide || overlaps(b, l.stars) || overlaps(b, message) || overlaps(b, header);
  if (!collide) {
    placeReplay(l, W, H, m);
    return l;
  }

  // Stacked inside the box under the header: buttons, then the message, then the stars.
  float pad = l.box.height * 0.04f;
  float innerBottom = l.box.y + pad, innerTop = bandBottom - pad;
  float avail = innerTop - innerBottom - 2 * pad - m;
  float b = l.menu.height, s = l.stars.height;
  float k = std::min(1.0f, avail / (b + s));
  b *= k;
  s *= k;
  float used = b + s + m + 2 * pad;
  float y0 = std::max(innerBottom, std::min(l.menu.y, innerTop - used));
  for (Rect* r : {&l.menu, &l.retry, &l.next}) {
    float cx = r->x + r->width * 0.5f;
    *r = {cx - b * 0.5f, y0, b, b};
  }
  l.messageY = y0 + b + pad + m * 0.5f;
  float sw = l.stars.width * k, cx = l.stars.x + l.stars.width * 0.5f;
  l.stars = {cx - sw * 0.5f, y0 + b + pad + m + pad, sw, s};
  placeReplay(l, W, H, m);
  return l;
}

}  // namespace zb
