// A still screen is drawn once: its frames share a fingerprint, and any change a player could
// see gives another one.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/render/frame_signature.h"

namespace zb {
namespace {

// Builds a small frame by hand and compares fingerprints of it. sample() fills the scene, overlay
// and gui lists, signature() feeds them with the screen size into a new FrameSignature on each
// call, and the test makes one change at a time to a new sample. The picture and the meshes are
// reached by pointer and shared between samples, so their version numbers outlive a single frame.
struct Frame {
  int w = 1280, h = 720;
  RenderScene scene;
  std::vector<OverlayDraw> overlay;
  std::vector<GuiDraw> gui;
  uint64_t signature() const {
    FrameSignature s;
    s.add(w, h);
    s.add(scene);
    s.add(overlay);
    s.add(gui);
    return s.value();
  }
};

// The test's cases reach into this frame by index, so the push order matters: items[0] is the box,
// items[1] the `marks` entry, overlay[0] the picture, overlay[1] the text. Without `marks` there
// is no items[1].
Frame sample(const PictureRef& pic, const DynamicMesh* marks = nullptr) {
  Frame f;
  f.scene.hasCamera = true;
  RenderItem box;
  box.mesh = "box";
  box.material.texture = pic;
  f.scene.items.push_back(box);
  if (marks) {
    RenderItem rewritten;
    rewritten.dynamic = marks;
    f.scene.items.push_back(rewritten);
  }
  OverlayDraw img;
  img.picture = pic;
  img.rect = {10, 20, 30, 40};
  f.overlay.push_back(img);
  OverlayDraw text;
  text.kind = OverlayDraw::Text;
  text.text = "79";
  f.overlay.push_back(text);
  GuiDraw label;
  label.kind = GuiDraw::Label;
  label.text = "Speed 0";
  f.gui.push_back(label);
  return f;
}

TEST(FrameSignature, TheSameFrameGivesTheSameAndEveryVisibleChangeAnother) {
  auto pic = std::make_shared<Picture>();
  pic->version = 1;
  DynamicMesh marks, otherMarks;
  marks.version = 1;
  const uint64_t still = sample(pic, &marks).signature();
  // Built separately from the first, so the match has to come from the contents, not from where
  // the lists lie in memory.
  EXPECT_EQ(sample(pic, &marks).signature(), still);
  auto other = std::make_shared<Picture>();
  struct Case {
    const char* what;
    std::function<void(Frame&)> change;
  } cases[] = {
      {"screen size", [](Frame& f) { f.w = 1281; }},
      {"camera moved", [](Frame& f) { f.scene.camera.world.at(0, 3) = 0.01f; }},
      {"item moved", [](Frame& f) { f.scene.items[0].world.at(1, 3) = 0.5f; }},
      {"item gone", [](Frame& f) { f.scene.items.clear(); }},
      {"item colour", [](Frame& f) { f.scene.items[0].material.color.r = 0.5f; }},
      {"picture's pixels changed", [&pic](Frame&) { pic->version = 2; }},
      {"another picture", [&other](Frame& f) { f.overlay[0].picture = other; }},
      {"overlay moved", [](Frame& f) { f.overlay[0].rect.x = 11; }},
      {"clock ticked", [](Frame& f) { f.overlay[1].text = "78"; }},
      {"tint", [](Frame& f) { f.overlay[0].color.a = 0.5f; }},
      {"button pressed", [](Frame& f) { f.gui[0].hot = true; }},
      {"gui rotated", [](Frame& f) { f.gui[0].transform = Affine2::rotationAbout(5, {0, 0}); }},
      {"gui text", [](Frame& f) { f.gui[0].text = "Speed 1"; }},
      {"one more drawing", [](Frame& f) { f.gui.push_back(f.gui[0]); }},
      {"a mesh rewritten", [&marks](Frame&) { marks.version = 2; }},
      {"another rewritten mesh", [&otherMarks](Frame& f) { f.scene.items[1].dynamic = &otherMarks; }},
  };
  for (const Case& c : cases) {
    // Two cases raise a shared version to 2 and leave the Frame itself alone. Left at 2, it would
    // make every later case differ from `still` even if its own change went unnoticed.
    pic->version = 1;
    marks.version = 1;
    Frame f = sample(pic, &marks);
    c.change(f);
    EXPECT_NE(f.signature(), still) << c.what;
  }
}

}  // namespace
}  // namespace zb
