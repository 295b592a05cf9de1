#include "frontend/yaziyaz.h"

#include <algorithm>

#include "frontend/languages.h"
#include "layout/layout_rule.h"
#include "platform/gui/gui.h"
#include "platform/overlay/overlay.h"
#include "platform/prefs/prefs.h"
#include "platform/runtime/runtime.h"

namespace zb {

YaziyazLayout yaziyazLayout(int W, int H) {
  YaziyazLayout l;
  float left = static_cast<float>(W / 2) - fdiv(W, 2.7f);
  float width = fdiv(W, 3.5f);
  l.box = {static_cast<float>(W / 2) - fdiv(W, 2.5f), static_cast<float>(H / 2) - fdiv(H, 5.0f), fdiv(W, 3.0f),
           fdiv(H, 3.0f)};
  l.field = {left, static_cast<float>(H / 3), width, 45};
  l.count = {left, fdiv(H, 2.4f), width, 40};
  l.save = {left, fdiv(H, 2.1f), width, 40};
  // On a low screen the rows come closer than their heights: each row ends where the next begins,
  // so the letter count never lies over the field.
  l.field.height = std::min(l.field.height, l.count.y - l.field.y);
  l.count.height = std::min(l.count.height, l.save.y - l.count.y);
  return l;
}

int utf16Length(const std::string& utf8) {
  int n = 0;
  for (size_t i = 0; i < utf8.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    if ((c & 0xC0) == 0x80) continue;  // a continuation byte
    n += c >= 0xF0 ? 2 : 1;            // four-byte characters need a surrogate pair
  }
  return n;
}

std::string nameCountLabel(const std::string& name) {
  int n = utf16Length(name);
  return std::to_string(n) + (n > kNameLimit ? "/13  En fazla 13 Karekter !" : "/13");
}

void yaziyaz::describe(Fields& f) {
  f.field("pano", pano);
  f.field("login", login);
}

void yaziyaz::start() {
  std::string yazi = program().prefs ? program().prefs->getString("yazi", "") : "";
  if (yazi.empty()) return;
  if (pano) pano->text = yazi;
  login = yazi;
}

void yaziyaz::frame() {
  if (rt().input().backPressed()) rt().loadScene(entryScene(storedLanguage(program().prefs)));
}

bool yaziyaz::save() {
  if (utf16Length(login) > kNameLimit) {
    rt().log("en fazla 14 karekter");
    return false;
  }
  if (pano) pano->text = login;
  Prefs* prefs = program().prefs;
  if (prefs) prefs->setString("yazi", login);
  rt().loadScene(entryScene(storedLanguage(prefs)));
  return true;
}

void yaziyaz::gui(Gui& g) {
  // The default sizes, whatever an earlier screen left in the shared skin.
  g.skin().box.fontSize = 0;
  g.skin().label.fontSize = 0;
  g.skin().button.fontSize = 0;
  g.skin().textField.fontSize = 0;
  YaziyazLayout l = yaziyazLayout(rt().width(), rt().height());
  g.box(l.box);
  // A desktop has its keyboard at hand: the field takes the keys from the first pass. On a phone
  // a touch on the field brings up the on-screen keyboard.
  if (!focused_ && !isPhone(rt().platform())) g.focusControl("user");
  focused_ = true;
  g.setNextControlName("user");
  login = g.textField(l.field, login);
  g.label(l.count, nameCountLabel(login));
  if (g.button(l.save, "KAYDET")) save();
}

}  // namespace zb
