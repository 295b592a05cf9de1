/*
 * Counts frames against a clock and turns the count into a rounded rate each time a window closes.
 * The constructor adds the counter to the program's screen layers and the destructor removes it,
 * so the Program must outlive it. frame() keeps measuring while the counter is hidden; draw() only
 * reads the last rate.
 */
#include "app/fps_counter.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>

#include "platform/render/graphics.h"
#include "platform/runtime/program.h"

namespace zb {

namespace {

double steadySeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// A dark, half-clear panel behind the figure, so it reads over sky and asphalt alike.
PictureRef panelPicture() {
  // One pixel, built on first use and shared by later draws, which stretch it over the panel's
  // rectangle.
  static const PictureRef p = [] {
    auto pic = std::make_shared<Picture>();
    pic->name = "fps_panel";
    pic->width = 1;
    pic->height = 1;
    pic->rgba = {16, 20, 26, 170};
    return pic;
  }();
  return p;
}

}  // namespace

FpsCounter::FpsCounter(Program& program, bool shown, Typing typing, Clock clock)
    : program_(program), shown_(shown), typing_(std::move(typing)), clock_(clock ? std::move(clock) : steadySeconds) {
  program_.screenLayers.push_back(this);
}

FpsCounter::~FpsCounter() { std::erase(program_.screenLayers, static_cast<ScreenLayer*>(this)); }

std::string FpsCounter::text() const { return (rate_ < 0 ? std::string("--") : std::to_string(rate_)) + " fps"; }

// A thirtieth of the height, at least 14: 720 gives 24, while 300 would give 10 and gets 14.
int FpsCounter::fontSize(int height) { return std::max(14, static_cast<int>(std::lround(height / 30.0))); }

void FpsCounter::frame(const InputState& input, int, int, double, ScreenLayerTake&) {
  // An F typed into the name field is a letter, not a switch.
  if (input.keyDown(kToggleKey) && !(typing_ && typing_())) shown_ = !shown_;
  double now = clock_();
  // The first call has no earlier frame to measure from, so it opens the window without being
  // counted.
  if (!started_) {
    started_ = true;
    windowStart_ = now;
    windowFrames_ = 0;
    return;
  }
  ++windowFrames_;
  double span = now - windowStart_;
  if (span >= kWindow) {
    // span is at least kWindow here, so never zero: 31 frames in 0.52 s give 59.6, shown as 60.
    rate_ = static_cast<int>(std::lround(windowFrames_ / span));
    windowStart_ = now;
    windowFrames_ = 0;
  }
}

void FpsCounter::draw(int width, int height, std::vector<ScreenLayerDraw>& out) {
  if (!shown_) return;
  const int size = fontSize(height);
  const std::string t = text();
  float tw = program_.graphics ? program_.graphics->textWidth(t, size) : 0;
  // Without a measured width, 0.6 of the size per character stands in: "60 fps" at 24 gives 86.4.
  if (tw <= 0) tw = 0.6f * static_cast<float>(size * static_cast<int>(t.size()));
  const float margin = size * 0.4f, pad = size * 0.35f, boxH = size * 1.3f;
  const float boxW = tw + 2 * pad;
  const float right = static_cast<float>(width) - margin, top = static_cast<float>(height) - margin;

  ScreenLayerDraw panel;
  panel.name = "fps";
  panel.draw.kind = OverlayDraw::Image;
  panel.draw.picture = panelPicture();
  panel.draw.rect = {right - boxW, top - boxH, boxW, boxH};
  out.push_back(panel);

  ScreenLayerDraw label;
  label.name = "fps";
  label.draw.kind = OverlayDraw::Text;
  label.draw.text = t;
  label.draw.fontSize = size;
  label.draw.alignment = 2;
  label.draw.position = {right - pad, top - boxH * 0.5f};
  label.draw.color = {0.96f, 0.97f, 0.9f, 1};
  out.push_back(label);
}

}  // namespace zb
