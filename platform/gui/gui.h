// The immediate-mode GUI pass: components draw boxes, labels, buttons and text fields in pixel
// rectangles with the origin at the top-left, and a button answers in the pass that draws it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/graphics.h"

namespace zb {

struct InputState;
class Component;

// One element the last GUI pass drew, for the overlay dump: the drawing object's path followed by
// the element's name, its rectangle in screen pixels (origin bottom-left) and its picture or text.
struct GuiDumpLine {
  std::string path;
  Rect rect;
  std::string what;
};

struct GuiStyle {
  int fontSize = 0;  // 0 = the kind's default size
  Color textColor{1, 1, 1, 1};
  int alignment = 0;  // 0 upper-left, 1 centre, 2 upper-right
  void describe(class Fields& f);
};

// The look shared by every pass; a change to it (the pause menu's button font size) stays.
struct GuiSkin {
  GuiStyle box{0, {1, 1, 1, 1}, 1};
  GuiStyle label{0, {1, 1, 1, 1}, 0};
  GuiStyle button{0, {1, 1, 1, 1}, 1};
  GuiStyle textField{0, {1, 1, 1, 1}, 0};
};

// The primary pointer of a frame: the mouse, or the first touch.
struct GuiPointer {
  bool held = false;
  bool wentDown = false;
  bool wentUp = false;
  Vec2 position;      // GUI coordinates (origin top-left)
  Vec2 downPosition;  // where it went down
};

class Gui {
 public:
  // Per frame, from the runtime: the screen size, the pointer and typed text.
  void beginFrame(int width, int height, const InputState& input);
  // Per component pass: depth, tints and transform start from their defaults.
  void beginComponent(const Component* owner);
  // Sorted for drawing: higher depth first, lower on top. Valid until the next pass.
  const std::vector<GuiDraw>& takeDraws();
  // Drawn: the kept draws let go of their pictures, which go with their scene.
  void releasePictures() {
    if (taken_)
      for (GuiDraw& d : *taken_) d.picture.reset();
  }
  // What the last pass drew, in drawing order (kept after takeDraws until the next frame).
  const std::vector<GuiDumpLine>& lastDump() const { return dump_; }
  // Names the next drawn element in the dump; unnamed ones are called by their kind and number.
  void name(std::string_view elementName) { elementName_.assign(elementName); }

  int width() const { return width_; }
  int height() const { return height_; }

  int depth = 0;
  Color color{1, 1, 1, 1};            // tints everything drawn
  Color backgroundColor{1, 1, 1, 1};  // tints box and button backgrounds
  Color contentColor{1, 1, 1, 1};     // tints texts
  Affine2 matrix;                     // the GUI transform
  GuiSkin& skin() { return skin_; }

  void box(Rect r, const std::string& text = "");
  void label(Rect r, const std::string& text, const GuiStyle* style = nullptr);
  // True in the pass in which the pointer is released inside after going down inside.
  bool button(Rect r, const std::string& text);
  bool button(Rect r, const PictureRef& picture);
  void drawTexture(Rect r, const PictureRef& picture);
  // A one-line field: returns the edited text. A pointer press inside gives it the keyboard.
  std::string textField(Rect r, const std::string& text, int maxLength = -1);
  // Names the next control, so focusControl() can give it the keyboard.
  void setNextControlName(const std::string& name) { nextName_ = name; }
  void focusControl(const std::string& name) { focusName_ = name; focusKey_ = {}; }
  std::string focusedControl() const { return focusName_; }
  bool wantsKeyboard() const { return keyboardWanted_; }
  // Turns the GUI transform by `degrees` (clockwise on screen) about `pivot`.
  void rotateAroundPivot(float degrees, Vec2 pivot);

  const GuiPointer& pointer() const { return pointer_; }
  // The pointer's press so far counts for nothing: its release presses no button.
  void forgetPress();

 private:
  bool hits(Rect r, Vec2 guiPoint) const;
  // The pass's next drawing, in a slot kept from the last pass (its strings keep their storage),
  // set to a fresh drawing of `kind`; push() then counts it in.
  GuiDraw& next(GuiDraw::Kind kind, Rect r);
  void push(GuiDraw& d);
  GuiSkin skin_;
  GuiPointer pointer_;
  std::string typed_;
  int width_ = 0, height_ = 0;
  // The pass's lists keep their storage (and their strings') from frame to frame, so a steady
  // frame allocates nothing.
  std::vector<GuiDraw> draws_;  // count_ of them drawn in this pass, the rest kept for reuse
  size_t count_ = 0;
  std::vector<GuiDraw> sorted_;  // only when depths put them out of drawing order
  std::vector<GuiDraw>* taken_ = nullptr;  // what takeDraws gave out
  std::vector<size_t> order_;
  std::vector<std::string> drawNames_;  // beside draws_: path and element name
  std::vector<GuiDumpLine> dump_;
  std::string elementName_;
  const Component* owner_ = nullptr;
  bool pathKnown_ = false;  // ownerPath_ holds owner_'s path
  std::string ownerPath_;
  int unnamed_ = 0;
  int controlIndex_ = 0;
  std::string nextName_;
  std::string focusName_;
  std::pair<const void*, int> focusKey_{nullptr, -1};
  bool keyboardWanted_ = false;
  bool keyboardSeen_ = false;
};

}  // namespace zb
