/*
 * Turns the drivetrain's speed, rpm and gear, and the controller's pedal and light states, into
 * screen instruments and into needles and texts on scene objects. start() looks up the drivetrain
 * and the text meshes, and gui() then works out the angles and texts on each call. All screen
 * instruments go through drawInstruments(), which measures when its Gui is null and draws
 * otherwise. With a reference screen set, a measuring pass must come first for each new screen
 * size, because it yields the scale and offset that fitted() applies to later draws.
 */
#include "driving/DashBoard.h"

#include <algorithm>
#include <cmath>

#include "layout/hud_layout.h"

#include "platform/render/render_components.h"
#include "platform/runtime/object.h"
#include "platform/runtime/runtime.h"

namespace zb {

namespace {

const std::vector<EnumName> kDocking{{"Left", 0}, {"Right", 1}};

// A missing picture counts as 0 wide, so layout sums can use it without a null check.
float widthOf(const PictureRef& p) { return p ? static_cast<float>(p->width) : 0.0f; }
float heightOf(const PictureRef& p) { return p ? static_cast<float>(p->height) : 0.0f; }

// Turns only z and keeps the needle's own x and y tilt. A null needle is ignored, so callers need
// not check their optional objects.
void setOnBoardAngle(SceneObject* needle, float degrees) {
  if (!needle) return;
  Vec3 r = needle->localRotation();
  needle->setLocalRotation({r.x, r.y, degrees});
}

}  // namespace

// Ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4, and -2.5 (floor -3, odd) gives -2. NaN
// and infinity fail both comparisons and come out still not finite, which gui() relies on when it
// tests the result.
double roundHalfEven(double v) {
  double lower = std::floor(v);
  double diff = v - lower;
  if (diff > 0.5) return lower + 1;
  if (diff < 0.5) return lower;
  return std::fmod(lower, 2.0) == 0 ? lower : lower + 1;
}

// Gears count from the neutral index: with neutral at 1, gear 0 reads R, 1 reads H and 2 reads
// "1". Any gear below neutral reads R.
std::string gearLabelText(int gear, int neutral) {
  if (gear < neutral) return "R";
  if (gear == neutral) return "H";
  return std::to_string(gear - neutral);
}

void DashBoard::describe(Fields& f) {
  f.field("depth", depth);
  f.field("showGUIDashboard", showGUIDashboard);
  f.field("tachoMeter", tachoMeter);
  f.field("tachoMeterNeedle", tachoMeterNeedle);
  f.field("tachoMeterPosition", tachoMeterPosition);
  f.field("tachoMeterDocking", tachoMeterDocking, kDocking);
  f.field("tachoMeterDimension", tachoMeterDimension);
  // A size of 0, 0 means the needle picture's own size, filled in by drawNeedle() on first use.
  f.field("tachoMeterNeedleSize", tachoMeterNeedleSize);
  f.field("tachoMeterNeedleAngle", tachoMeterNeedleAngle);
  f.field("RPMFactor", RPMFactor);
  f.field("speedoMeter", speedoMeter);
  f.field("speedoMeterNeedle", speedoMeterNeedle);
  f.field("speedoMeterPosition", speedoMeterPosition);
  f.field("speedoMeterDocking", speedoMeterDocking, kDocking);
  f.field("speedoMeterDimension", speedoMeterDimension);
  f.field("speedoMeterNeedleSize", speedoMeterNeedleSize);
  f.field("speedoMeterNeedleAngle", speedoMeterNeedleAngle);
  f.field("speedoMeterFactor", speedoMeterFactor);
  f.field("speedoMeterType", speedoMeterType, {{"RigidBody", 0}, {"Wheel", 1}});
  f.field("digitalSpeedoUnit", digitalSpeedoUnit, {{"Kmh", 0}, {"Mph", 1}});
  f.record("digitalSpeedoStyle", [this](Fields& r) { digitalSpeedoStyle.describe(r); });
  f.field("digitalSpeedoPosition", digitalSpeedoPosition);
  f.field("digitalSpeedoDocking", digitalSpeedoDocking, kDocking);
  f.record("gearMonitorStyle", [this](Fields& r) { gearMonitorStyle.describe(r); });
  f.field("gearMonitorPosition", gearMonitorPosition);
  f.field("gearMonitorDocking", gearMonitorDocking, kDocking);
  f.field("throttleMonitor", throttleMonitor);
  f.field("brakeMonitor", brakeMonitor);
  f.field("clutchMonitor", clutchMonitor);
  f.field("pedalsMonitorPosition", pedalsMonitorPosition);
  f.field("TCS", TCS);
  f.field("ABS", ABS);
  f.field("ESP", ESP);
  f.field("dashboardLightsPosition", dashboardLightsPosition);
  f.field("dashboardLightsDocking", dashboardLightsDocking, kDocking);
  f.field("dashboardLightsDimension", dashboardLightsDimension);
  f.field("digitalSpeedoOnBoard", digitalSpeedoOnBoard);
  f.field("digitalGearOnBoard", digitalGearOnBoard);
  f.field("tachoMeterNeedleOnBoard", tachoMeterNeedleOnBoard);
  f.field("speedoMeterNeedleOnBoard", speedoMeterNeedleOnBoard);
  // Fitting is on only when both sides are above 0; otherwise the instruments are laid out
  // directly in the real screen's pixels.
  f.field("referenceScreen", referenceScreen);
}

void DashBoard::start() {
  drivetrain = object().parent() ? object().parent()->get<Drivetrain>() : nullptr;
  // The flag keeps the message to one per component, even if start() runs again.
  if (!drivetrain && !missingLogged_) {
    rt().log("DashBoard " + object().path() + ": no Drivetrain on the parent object; the dashboard stays blank");
    missingLogged_ = true;
  }
  textMeshSpeed = digitalSpeedoOnBoard ? digitalSpeedoOnBoard->get<TextMesh>() : nullptr;
  textMeshGear = digitalGearOnBoard ? digitalGearOnBoard->get<TextMesh>() : nullptr;
  // Metres per second to the digital unit: 10 m/s shows as 22 mph or 36 km/h. It is worked out
  // here only, so a unit changed later takes effect at the next start().
  factor = digitalSpeedoUnit == Unit::Mph ? 2.237f : 3.6f;
}

void DashBoard::gui(Gui& g) {
  // Every value comes from the drivetrain: without one there is nothing to show.
  if (!drivetrain) return;
  int W = rt().width(), H = rt().height();

  // The sign is dropped, so reversing shows a positive speed and swings the needle the same way as
  // driving forward.
  float v = std::fabs(speedoMeterType == SpeedoMeterType::Wheel ? drivetrain->wheelTireVelo : drivetrain->velo);
  speedoMeterVelo = v * 3.6f;  // the needle works in km/h whatever the digital unit
  digitalSpeedoVelo = v * factor;

  g.depth = depth;

  if (RPMFactor < 0) RPMFactor = 0;
  // At 3000 rpm with a factor of 0.5 the needle turns 150 degrees from its rest angle. The limits
  // on both factors are written back to the fields themselves.
  actualtachoMeterNeedleAngle = tachoMeterNeedleAngle + drivetrain->rpm * RPMFactor / 10;
  if (speedoMeterFactor < 0.5f) speedoMeterFactor = 0.5f;
  actualspeedoMeterNeedleAngle = speedoMeterVelo * speedoMeterFactor + speedoMeterNeedleAngle;

  // A broken truck can report NaN or absurd speeds: the display shows 0 or its widest number
  // rather than casting a value no integer holds.
  double shownSpeed = roundHalfEven(digitalSpeedoVelo);
  // The finite test has to guard the clamp, since clamping NaN leaves it NaN. Infinity therefore
  // shows 0, while a finite 1e9 shows 999999.
  shownSpeed = std::isfinite(shownSpeed) ? std::clamp(shownSpeed, -999999.0, 999999.0) : 0.0;
  std::string speedText = std::to_string(static_cast<long long>(shownSpeed));
  std::string gearText = gearLabelText(drivetrain->gear, drivetrain->neutral);

  if (showGUIDashboard) {
    if (referenceScreen.x > 0 && referenceScreen.y > 0) {
      int RW = static_cast<int>(referenceScreen.x), RH = static_cast<int>(referenceScreen.y);
      if (W != fitW_ || H != fitH_) {
        // Measured once per screen size: where the instruments stand on the reference screen,
        // then scaled and moved clear of the controls on this one.
        hasExtent_ = false;
        // The null Gui makes this a measuring pass: put() grows extent_ and nothing is drawn.
        // hasExtent_ must be cleared first, or the old extent would be merged into the new one.
        drawInstruments(nullptr, RW, RH, speedText, gearText);
        DashPlacement d = placeDashboard(W, H, extent_, referenceScreen);
        fitScale_ = d.scale;
        fitOffset_ = d.offset;
        fitW_ = W;
        fitH_ = H;
      }
      // Laid out in reference screen coordinates; fitted() moves each rect to the real screen as
      // it is drawn.
      drawInstruments(&g, RW, RH, speedText, gearText);
    } else {
      // Scale 1 and offset 0 make fitted() return rects unchanged.
      fitScale_ = 1;
      fitOffset_ = {};
      drawInstruments(&g, W, H, speedText, gearText);
    }
  }

  // The on-board texts and needles are updated even when the GUI dashboard is switched off.
  if (textMeshSpeed) textMeshSpeed->text = speedText;
  setOnBoardAngle(tachoMeterNeedleOnBoard, actualtachoMeterNeedleAngle);
  setOnBoardAngle(speedoMeterNeedleOnBoard, actualspeedoMeterNeedleAngle);
  if (textMeshGear) textMeshGear->text = gearText;
}

// With scale 0.5 and offset (100, 20), the rect 40, 60, 200, 100 becomes 120, 50, 100, 50. A
// negative height stays negative, which the pedal bars need.
Rect DashBoard::fitted(Rect r) const {
  return {fitOffset_.x + r.x * fitScale_, fitOffset_.y + r.y * fitScale_, r.width * fitScale_, r.height * fitScale_};
}

void DashBoard::put(Gui* g, Rect r, const PictureRef& picture, const char* name) {
  if (!g) {
    // Pedal bars come with negative heights, so the rect is turned upright before merging: y 700
    // with height -40 becomes y 660 with height 40.
    Rect n{std::min(r.x, r.x + r.width), std::min(r.y, r.y + r.height), std::fabs(r.width), std::fabs(r.height)};
    if (!hasExtent_) {
      extent_ = n;
      hasExtent_ = true;
    } else {
      // The far edges are taken before x and y change, because they are the old origin plus the
      // old size.
      float x1 = std::max(extent_.x + extent_.width, n.x + n.width), y1 = std::max(extent_.y + extent_.height, n.y + n.height);
      extent_.x = std::min(extent_.x, n.x);
      extent_.y = std::min(extent_.y, n.y);
      extent_.width = x1 - extent_.x;
      extent_.height = y1 - extent_.y;
    }
    return;
  }
  g->name(name);
  g->drawTexture(fitted(r), picture);
}

// When measuring, only the label's box counts, not its text, so the extent does not depend on the
// speed or gear shown.
void DashBoard::putLabel(Gui* g, Rect r, const std::string& text, const GuiStyle& style, const char* name) {
  if (!g) {
    put(nullptr, r, {}, name);
    return;
  }
  // Scales a copy, so the configured style does not shrink again with each draw. A font size of 0
  // is left alone, and a scaled one never falls below 1.
  GuiStyle scaled = style;
  if (fitScale_ != 1 && style.fontSize > 0) scaled.fontSize = std::max(1, static_cast<int>(std::lround(style.fontSize * fitScale_)));
  g->name(name);
  g->label(fitted(r), text, &scaled);
}

void DashBoard::drawNeedle(Gui* g, const PictureRef& needle, Vec2& size, float dimension, Rect dial, float degrees,
                           Rect& out, const char* name) {
  if (!needle) return;
  // size refers to the component's field, so the picture's size is kept for later calls.
  if (size.x == 0 && size.y == 0) size = {widthOf(needle), heightOf(needle)};
  float w = size.x * dimension, h = size.y * dimension;
  Vec2 c = dial.center();
  out = {c.x - w * 0.5f, c.y - h * 0.5f, w, h};
  pivot = out.center();
  if (!g) return;  // inside its dial
  Affine2 saved = g->matrix;
  Rect placed = fitted(out);
  // The turn is about the fitted centre, since the matrix acts on screen coordinates; pivot holds
  // the centre before fitting. The saved matrix is put back afterwards, or later instruments would
  // be drawn turned as well.
  g->rotateAroundPivot(degrees, placed.center());
  g->name(name);
  g->drawTexture(placed, needle);
  g->matrix = saved;
}

void DashBoard::drawInstruments(Gui* g, int W, int H, const std::string& speedText, const std::string& gearText) {
  float fw = static_cast<float>(W), fh = static_cast<float>(H);

  // Both dials dock right by the speedometer picture's width; the dial's own height (unscaled)
  // sets its height above the bottom edge.
  if (tachoMeter) {
    float x0 = tachoMeterDocking == Docking::Right ? fw - widthOf(speedoMeter) : 0;
    // The dimension scales the size but not the top edge: on a 720 high screen, a 200 high picture
    // at position y 10 starts at 514 whatever its dimension.
    tachoMeterRect = {x0 + tachoMeterPosition.x, fh - heightOf(tachoMeter) - tachoMeterPosition.y + 4,
                      widthOf(tachoMeter) * tachoMeterDimension, heightOf(tachoMeter) * tachoMeterDimension};
    put(g, tachoMeterRect, tachoMeter, "tachoMeter");
  }
  drawNeedle(g, tachoMeterNeedle, tachoMeterNeedleSize, tachoMeterDimension, tachoMeterRect,
             actualtachoMeterNeedleAngle, tachoMeterNeedleRect, "tachoMeterNeedle");

  if (speedoMeter) {
    float x0 = speedoMeterDocking == Docking::Right ? fw - widthOf(speedoMeter) : 0;
    speedoMeterRect_ = {x0 + speedoMeterPosition.x, fh - heightOf(speedoMeter) - speedoMeterPosition.y + 4,
                        widthOf(speedoMeter) * speedoMeterDimension, heightOf(speedoMeter) * speedoMeterDimension};
    put(g, speedoMeterRect_, speedoMeter, "speedoMeter");
  }
  drawNeedle(g, speedoMeterNeedle, speedoMeterNeedleSize, speedoMeterDimension, speedoMeterRect_,
             actualspeedoMeterNeedleAngle, speedoMeterNeedleRect, "speedoMeterNeedle");

  // Light row, measured with the TCS picture when docked right.
  sign = 1;
  shift = 0;
  if (dashboardLightsDocking == Docking::Right) {
    sign = -1;
    // Room for three lights of the TCS picture's width: 1280 wide with 32 wide pictures at
    // dimension 1 starts the row at 1184, less the position's x.
    shift = static_cast<float>(roundHalfEven(fw - dashboardLightsDimension * 3 * widthOf(TCS)));
  }
  if (carController) {
    const PictureRef* lights[3] = {&TCS, &ABS, &ESP};
    const char* names[3] = {"TCS", "ABS", "ESP"};
    bool on[3] = {carController->TCSTriggered, carController->ABSTriggered, carController->ESPTriggered};
    float before = 0;  // scaled widths of the lights before this one, drawn or not
    for (int i = 0; i < 3; ++i) {
      const PictureRef& p = *lights[i];
      float w = widthOf(p) * dashboardLightsDimension, h = heightOf(p) * dashboardLightsDimension;
      // Measured whether lit or not, so the dashboard does not move when a light comes on.
      if (p && (on[i] || !g))
        put(g, {sign * dashboardLightsPosition.x + shift + before, fh - h - dashboardLightsPosition.y, w, h}, p, names[i]);
      // Unlit lights keep their slot, so a lit one always stands in the same place.
      before += w;
    }
  }

  // Pedal bars stand on one baseline and grow upward (negative heights), right to left; measured
  // at their full height.
  float baseline = fh - pedalsMonitorPosition.y;
  // Bars are 10 wide with gaps of 2: at 1280 wide and position x 0 they start at 1270, 1258 and
  // 1246.
  float x = pedalsMonitorPosition.x + fw - 10;
  float throttle = carController ? carController->throttle : 0;
  float brake = carController ? carController->brake : 0;
  // The clutch bar is empty at clutchPosition 1 and full at 0; a drivetrain without a clutch shows
  // it full.
  float clutch = drivetrain->hasClutch ? 1 - drivetrain->clutchPosition : 1;
  if (!g) throttle = brake = clutch = 1;
  if (throttleMonitor) put(g, {x, baseline, 10, -(throttle * heightOf(throttleMonitor))}, throttleMonitor, "throttleMonitor");
  if (brakeMonitor) put(g, {x - 12, baseline, 10, -(brake * heightOf(brakeMonitor))}, brakeMonitor, "brakeMonitor");
  if (clutchMonitor) put(g, {x - 24, baseline, 10, -(clutch * heightOf(clutchMonitor))}, clutchMonitor, "clutchMonitor");

  sign = 1;
  shift = 0;
  if (gearMonitorDocking == Docking::Right) {
    sign = -1;
    // 25 is half the box, so when docked right the box's centre stands position x from the right
    // edge: at 1280 wide, x 100 gives a box from 1155 to 1205, centred on 1180. Docked left, x is
    // the box's left edge.
    shift = fw - 25;
  }
  gearRect = {sign * gearMonitorPosition.x + shift, fh - gearMonitorPosition.y - 50, 50, 50};
  putLabel(g, gearRect, gearText, gearMonitorStyle, "gear");

  // sign and shift are members still holding the gear label's values, so they are reset before the
  // speed label is placed by the same rule.
  sign = 1;
  shift = 0;
  if (digitalSpeedoDocking == Docking::Right) {
    sign = -1;
    shift = fw - 25;
  }
  speedoRect = {sign * digitalSpeedoPosition.x + shift, fh - digitalSpeedoPosition.y - 50, 50, 50};
  putLabel(g, speedoRect, speedText, digitalSpeedoStyle, "speed");
}

}  // namespace zb
