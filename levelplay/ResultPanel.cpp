#include "levelplay/ResultPanel.h"

#include <algorithm>
#include <cmath>

#include "layout/hud_layout.h"
#include "levelplay/level_texts.h"
#include "platform/gui/gui.h"
#include "platform/overlay/overlay.h"
#include "platform/render/graphics.h"
#include "platform/runtime/object.h"
#include "platform/runtime/runtime.h"

namespace zb {

int fittedFontSize(int font, float maxWidth, float widthAtFont) {
  if (widthAtFont <= maxWidth || widthAtFont <= 0) return font;
  return std::max(8, static_cast<int>(std::floor(static_cast<float>(font) * maxWidth / widthAtFont)));
}

LevelOutcome ResultPanel::outcomeOf(const std::string& m) {
  if (m == "Time Out!") return LevelOutcome::timeOut;
  if (m == "Crashed !!") return LevelOutcome::crashed;
  return LevelOutcome::won;
}

void ResultPanel::describe(Fields& f) {
  f.field("results", results);
  f.field("title", title);
  f.field("message", message);
}

void ResultPanel::place() {
  int W = rt().width(), H = rt().height();
  if (W <= 0 || H <= 0) return;
  ResultLayout l = resultLayout(W, H);
  Graphics* gr = program().graphics;
  auto fit = [&](OverlayText* t, float y, int font) {
    if (!t) return;
    float w = gr && !t->text.empty() ? gr->textWidth(t->text, font) : 0;
    t->fontSize = fittedFontSize(font, l.textWidth, w);
    t->position = {0.5f, y / static_cast<float>(H)};
    t->alignment = 1;
  };
  if (title) resultTitle(kLevelRunLanguage, outcomeOf(message ? message->text : std::string()), &title->text);
  fit(title, l.titleY, l.titleFont);
  fit(message, l.messageY, l.messageFont);
}

void ResultPanel::frame() {
  if (!results) return;
  if (!seen_ && results->shownSelf()) {
    seen_ = true;
    place();
    // A crash: the flash first, then the panel.
    if (message && outcomeOf(message->text) == LevelOutcome::crashed) {
      flashLeft = kFlashSeconds;
      results->setShown(false);
    }
  }
  if (flashLeft > 0) {
    flashLeft -= static_cast<float>(rt().deltaTime());
    if (flashLeft <= 0) {
      flashLeft = 0;
      results->setShown(true);
    }
  }
  // The texts follow the screen (a resize, a turn) and whatever the level wrote last.
  if (results->shownSelf()) place();
}

void ResultPanel::gui(Gui& g) {
  if (flashLeft <= 0) return;
  // A red frame round the screen, fading as the panel nears.
  float W = static_cast<float>(rt().width()), H = static_cast<float>(rt().height());
  float t = std::min(W, H) * 0.07f;
  g.backgroundColor = {0.88f, 0.16f, 0.12f, 0.75f * flashLeft / kFlashSeconds};
  g.depth = -10;
  const char* names[4] = {"flashTop", "flashBottom", "flashLeft", "flashRight"};
  Rect edges[4] = {{0, 0, W, t}, {0, H - t, W, t}, {0, t, t, H - 2 * t}, {W - t, t, t, H - 2 * t}};
  for (int i = 0; i < 4; ++i) {
    g.name(names[i]);
    g.box(edges[i]);
  }
}

}  // namespace zb
