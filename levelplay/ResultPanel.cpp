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
  f.field("flashPicture", flashPicture);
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
  LevelOutcome outcome = outcomeOf(message ? message->text : std::string());
  if (title) resultTitle(kLevelRunLanguage, outcome, &title->text);
  fit(title, l.titleY, l.titleFont);
  // A loss shows no stars: its message moves up into the middle of the room they leave, larger.
  float y = outcome == LevelOutcome::won ? l.messageY : (l.messageY + l.stars.y + l.stars.height) * 0.5f;
  fit(message, y, outcome == LevelOutcome::won ? l.messageFont : static_cast<int>(l.messageFont * 1.4f));
}

std::vector<PictureRef> ResultPanel::pictures() const {
  std::vector<PictureRef> out;
  if (!results) return out;
  std::vector<OverlayImage*> images;
  results->getAllInChildren(images);
  for (OverlayImage* image : images)
    if (image->picture) out.push_back(image->picture);
  return out;
}

void ResultPanel::start() {
  // Most of a level is played without the panel: its pictures (the panel itself nearly a screen
  // large) are not held in memory until then.
  if (!results || results->shown() || !program().pictures) return;
  for (const PictureRef& p : pictures()) program().pictures->shelve(p);
}

void ResultPanel::frame() {
  if (!results) return;
  if (!seen_ && results->shownSelf()) {
    seen_ = true;
    place();
    // Decoded on workers while this frame draws the road; its overlay waits for what is left.
    if (PictureStore* store = program().pictures)
      for (const PictureRef& p : pictures()) store->decodeSoon(p);
    // A crash: the flash first, then the panel.
    if (message && outcomeOf(message->text) == LevelOutcome::crashed) {
      flashLeft = kFlashSeconds;
      results->setShown(false);
    }
  }
  if (flashLeft > 0) {
    flashLeft -= static_cast<float>(rt().unscaledDeltaTime());  // real time: nothing holds the panel back longer
    if (flashLeft <= 0) {
      flashLeft = 0;
      results->setShown(true);
    }
  }
  // The texts follow the screen (a resize, a turn) and whatever the level wrote last.
  if (results->shownSelf()) place();
}

void ResultPanel::gui(Gui& g) {
  if (flashLeft <= 0 || !flashPicture) return;
  // Red round the edges of the screen, fading as the panel nears.
  float W = static_cast<float>(rt().width()), H = static_cast<float>(rt().height());
  g.color = {1, 1, 1, flashLeft / kFlashSeconds};
  g.depth = -10;
  g.name("flash");
  g.drawTexture({0, 0, W, H}, flashPicture);
}

}  // namespace zb
