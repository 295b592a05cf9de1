#include "platform/gui/gui.h"

#include <algorithm>
#include <cmath>

#include "platform/input/input.h"
#include "platform/runtime/component.h"
#include "platform/runtime/fields.h"
#include "platform/runtime/object.h"

namespace zb {

void GuiStyle::describe(Fields& f) {
  f.field("fontSize", fontSize);
  f.field("textColor", textColor);
  f.enumeration("alignment", alignment, {{"upperLeft", 0}, {"center", 1}, {"upperRight", 2}});
}

void Gui::forgetPress() {
  // Far off every screen, so no button holds the point where it went down.
  pointer_.downPosition = {-1e9f, -1e9f};
}

void Gui::beginFrame(int width, int height, const InputState& input) {
  width_ = width;
  height_ = height;
  count_ = 0;
  pathKnown_ = false;
  // The primary pointer: the first touch where there is one, else the mouse.
  GuiPointer p;
  const Touch* first = input.touches.empty() ? nullptr : &input.touches.front();
  if (first) {
    Vec2 gp{first->position.x, static_cast<float>(height) - first->position.y};
    p.position = gp;
    p.wentDown = first->phase == TouchPhase::Began;
    p.wentUp = first->phase == TouchPhase::Ended || first->phase == TouchPhase::Canceled;
    p.held = !p.wentUp;
    if (first->phase == TouchPhase::Canceled) p.wentUp = false;  // a cancelled touch presses nothing
  } else {
    p.position = {input.mousePosition.x, static_cast<float>(height) - input.mousePosition.y};
    p.wentDown = input.mouseWentDown[0];
    p.wentUp = input.mouseWentUp[0];
    p.held = input.mouseHeld[0];
  }
  p.downPosition = p.wentDown ? p.position : pointer_.downPosition;
  pointer_ = p;
  typed_ = input.typedText;
  keyboardWanted_ = keyboardSeen_;
  keyboardSeen_ = false;
  // A press anywhere takes the keyboard away; a text field under it takes it back.
  if (pointer_.wentDown) {
    focusName_.clear();
    focusKey_ = {nullptr, -1};
  }
}

void Gui::beginComponent(const Component* owner) {
  owner_ = owner;
  pathKnown_ = false;
  unnamed_ = 0;
  elementName_.clear();
  controlIndex_ = 0;
  depth = 0;
  color = {1, 1, 1, 1};
  backgroundColor = {1, 1, 1, 1};
  contentColor = {1, 1, 1, 1};
  matrix = {};
  nextName_.clear();
}

namespace {

const char* kindName(GuiDraw::Kind k) {
  switch (k) {
    case GuiDraw::Box: return "box";
    case GuiDraw::Label: return "label";
    case GuiDraw::Button: return "button";
    case GuiDraw::Texture: return "texture";
    case GuiDraw::TextField: return "textField";
  }
  return "element";
}

// Where a drawing lands on the screen: its rectangle moved with the transform's effect on its
// centre (a turned wheel or needle keeps its square), flipped to the bottom-left origin.
Rect screenRect(const GuiDraw& d, int screenHeight) {
  float w = std::fabs(d.rect.width), h = std::fabs(d.rect.height);
  Vec2 c = d.transform.apply(d.rect.center());
  return {c.x - w * 0.5f, static_cast<float>(screenHeight) - c.y - h * 0.5f, w, h};
}

}  // namespace

const std::vector<GuiDraw>& Gui::takeDraws() {
  // Higher depth first, so lower depths end up on top; equal depths keep drawing order. Most
  // passes draw in that order already and go out as they are.
  const size_t n = count_;
  count_ = 0;
  draws_.resize(n);
  bool ordered = true;
  for (size_t i = 1; i < n && ordered; ++i) ordered = draws_[i].depth <= draws_[i - 1].depth;
  order_.resize(n);
  for (size_t i = 0; i < n; ++i) order_[i] = i;
  if (!ordered) {
    // The index breaks ties, so a plain sort needs no buffer.
    std::sort(order_.begin(), order_.end(), [this](size_t a, size_t b) {
      return draws_[a].depth != draws_[b].depth ? draws_[a].depth > draws_[b].depth : a < b;
    });
  }
  dump_.resize(n);
  for (size_t k = 0; k < n; ++k) {
    const size_t i = order_[k];
    const GuiDraw& d = draws_[i];
    GuiDumpLine& line = dump_[k];
    line.path.swap(drawNames_[i]);  // both keep a buffer for the next pass
    line.rect = screenRect(d, height_);
    if (d.picture) {
      line.what.assign(d.picture->name);
    } else {
      line.what.assign(1, '"');
      line.what += d.text;
      line.what += '"';
    }
  }
  if (ordered) {
    taken_ = &draws_;
    return draws_;
  }
  sorted_.clear();
  for (size_t i : order_) sorted_.push_back(std::move(draws_[i]));
  taken_ = &sorted_;
  return sorted_;
}

bool Gui::hits(Rect r, Vec2 guiPoint) const {
  Vec2 local = matrix.inverse().apply(guiPoint);
  return r.contains(local);
}

static Color mul(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

GuiDraw& Gui::next(GuiDraw::Kind kind, Rect r) {
  if (count_ == draws_.size()) draws_.emplace_back();
  GuiDraw& d = draws_[count_];
  d.kind = kind;
  d.rect = r;
  d.transform = {};
  d.text.clear();
  d.picture.reset();
  d.contentColor = d.backgroundColor = {1, 1, 1, 1};
  d.fontSize = d.alignment = d.depth = 0;
  d.hot = d.focused = false;
  d.drawBackground = true;
  return d;
}

void Gui::push(GuiDraw& d) {
  // The path is looked up once per drawing component and pass, only for those that draw.
  if (!pathKnown_) {
    pathKnown_ = true;
    ownerPath_.clear();
    if (owner_) owner_->object().appendPath(ownerPath_);
    else ownerPath_ = "GUI";
  }
  if (count_ >= drawNames_.size()) drawNames_.resize(count_ + 1);
  std::string& path = drawNames_[count_++];
  path.assign(ownerPath_);
  path += '/';
  if (elementName_.empty()) {
    path += kindName(d.kind);
    path += std::to_string(++unnamed_);
  } else {
    path += elementName_;
    elementName_.clear();
  }
  d.transform = matrix;
  d.depth = depth;
  d.contentColor = mul(color, mul(contentColor, d.contentColor));
  d.backgroundColor = mul(color, backgroundColor);
}

void Gui::box(Rect r, const std::string& text) {
  ++controlIndex_;
  GuiDraw& d = next(GuiDraw::Box, r);
  d.text = text;
  d.fontSize = skin_.box.fontSize;
  d.alignment = skin_.box.alignment;
  d.contentColor = skin_.box.textColor;
  push(d);
}

void Gui::label(Rect r, const std::string& text, const GuiStyle* style) {
  ++controlIndex_;
  const GuiStyle& s = style ? *style : skin_.label;
  GuiDraw& d = next(GuiDraw::Label, r);
  d.text = text;
  d.fontSize = s.fontSize;
  d.alignment = s.alignment;
  d.contentColor = s.textColor;
  push(d);
}

bool Gui::button(Rect r, const std::string& text) {
  ++controlIndex_;
  bool downInside = hits(r, pointer_.downPosition);
  bool pressed = pointer_.wentUp && downInside && hits(r, pointer_.position);
  GuiDraw& d = next(GuiDraw::Button, r);
  d.text = text;
  d.fontSize = skin_.button.fontSize;
  d.alignment = skin_.button.alignment;
  d.contentColor = skin_.button.textColor;
  d.hot = pointer_.held && downInside && hits(r, pointer_.position);
  d.drawBackground = backgroundColor.a > 0;
  push(d);
  return pressed;
}

bool Gui::button(Rect r, const PictureRef& picture) {
  ++controlIndex_;
  bool downInside = hits(r, pointer_.downPosition);
  bool pressed = pointer_.wentUp && downInside && hits(r, pointer_.position);
  GuiDraw& d = next(GuiDraw::Button, r);
  d.picture = picture;
  d.hot = pointer_.held && downInside && hits(r, pointer_.position);
  d.drawBackground = backgroundColor.a > 0;
  push(d);
  return pressed;
}

void Gui::drawTexture(Rect r, const PictureRef& picture) {
  if (!picture) return;
  GuiDraw& d = next(GuiDraw::Texture, r);
  d.picture = picture;
  push(d);
}

std::string Gui::textField(Rect r, const std::string& text, int maxLength) {
  int index = ++controlIndex_;
  std::string name = nextName_;
  nextName_.clear();
  std::pair<const void*, int> key{owner_, index};
  if (pointer_.wentDown && hits(r, pointer_.position)) {
    focusKey_ = key;
    focusName_ = name;
  }
  bool focused = focusKey_ == key || (!name.empty() && name == focusName_);
  std::string out = text;
  if (focused) {
    keyboardSeen_ = true;
    for (size_t i = 0; i < typed_.size(); ++i) {
      unsigned char c = static_cast<unsigned char>(typed_[i]);
      if (c == '\b') {
        // Remove one whole UTF-8 character.
        while (!out.empty() && (static_cast<unsigned char>(out.back()) & 0xC0) == 0x80) out.pop_back();
        if (!out.empty()) out.pop_back();
      } else if (c >= 0x20 && c != 0x7f) {
        out.push_back(static_cast<char>(c));
      }
    }
    if (maxLength >= 0) {
      // Count characters, not bytes, and cut on a character boundary.
      size_t chars = 0, cut = out.size();
      for (size_t i = 0; i < out.size(); ++i)
        if ((static_cast<unsigned char>(out[i]) & 0xC0) != 0x80) {
          if (static_cast<int>(chars) == maxLength) {
            cut = i;
            break;
          }
          ++chars;
        }
      out.resize(cut);
    }
    typed_.clear();  // one field takes the keys
  }
  GuiDraw& d = next(GuiDraw::TextField, r);
  d.text = out;
  d.fontSize = skin_.textField.fontSize;
  d.contentColor = skin_.textField.textColor;
  d.focused = focused;
  push(d);
  return out;
}

void Gui::rotateAroundPivot(float degrees, Vec2 pivot) {
  matrix = Affine2::rotationAbout(degrees, pivot) * matrix;
}

}  // namespace zb
