#include "driving/kontrolmobile.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "driving/steer_text.h"
#include "driving/steering.h"
#include "layout/hud_layout.h"
#include "platform/gui/gui.h"
#include "platform/overlay/overlay.h"
#include "platform/runtime/runtime.h"

namespace zb {

float angleFromUp(Vec2 center, Vec2 point) {
  Vec2 v = point - center;
  float len = v.length();
  if (len < 1e-6f) return 0;
  float c = std::clamp(v.y / len, -1.0f, 1.0f);  // dot with (0, 1)
  return std::acos(c) * kRadToDeg;
}

void kontrolmobile::describe(Fields& f) {
  f.field("maximumAngle", maximumAngle);
  f.field("deltaPivot", deltaPivot);
  f.field("wheelTexture", wheelTexture);
  f.field("kol", kol);
}

void kontrolmobile::place() {
  int W = rt().width(), H = rt().height();
  placedW_ = W;
  placedH_ = H;
  // Half the screen height, 8 pixels from the left and the bottom edge, unless a control stands
  // there; the layout gives it in screen pixels (origin bottom-left).
  Rect r = hudLayout(W, H).wheel;
  float fh = static_cast<float>(H);
  wheelPosition = {r.x, fh - r.y - r.height, r.width, r.height};
  wheelCenter = {wheelPosition.x + wheelPosition.width * 0.5f, fh - wheelPosition.y - wheelPosition.height * 0.5f};
}

void kontrolmobile::start() {
  wheelFreeSpeed = 550;
  wheelBeingHeld = false;
  place();
  angle = 0;
}

void kontrolmobile::frame() {
  // A resized or turned screen moves the wheel; its angle and a holding finger stay.
  if (rt().width() != placedW_ || rt().height() != placedH_) place();
  // Written before the update, so the text carries last frame's angle.
  if (kol) kol->text = angleText(angle);

  const auto& touches = rt().input().touches;
  if (wheelBeingHeld) {
    const Touch* held = nullptr;
    for (const Touch& t : touches)
      if (t.fingerId == touchId) held = &t;
    if (!held) {
      // The holding finger vanished without ending (it lifted while the wheel was hidden): let
      // go rather than follow a point that is not there.
      wheelBeingHeld = false;
      return;
    }
    // A finger that ends this frame still turns the wheel this frame.
    if (held->phase == TouchPhase::Ended || held->phase == TouchPhase::Canceled) wheelBeingHeld = false;
    Vec2 p = held->position;
    float d = angleFromUp(wheelCenter, p);
    if ((p - wheelCenter).length() > kDeadZone) {
      // The sensitivity gears the wheel to the finger: at the middle one a full circle of the
      // finger is a full turn of the wheel.
      float change = (d - wheelTempAngle) * steeringRate(steeringChoice(program()).sensitivity);
      // Left of the centre the finger's direction grows counter-clockwise, right of it clockwise.
      if (p.x <= wheelCenter.x) angle += change;
      else angle -= change;
    }
    if (angle > maximumAngle) angle = maximumAngle;
    if (angle < -maximumAngle) angle = -maximumAngle;
    wheelTempAngle = d;  // also inside the dead zone, so leaving it does not jump
  } else {
    float H = static_cast<float>(rt().height());
    for (const Touch& t : touches) {
      if (t.phase != TouchPhase::Began) continue;
      if (wheelPosition.contains({t.position.x, H - t.position.y})) {
        wheelBeingHeld = true;
        wheelTempAngle = angleFromUp(wheelCenter, t.position);
        touchId = t.fingerId;
      }
    }
    // The return runs on the grabbing frame too, and stands still while game time is stopped.
    if (angle != 0) {
      float step = wheelFreeSpeed * rt().deltaTime();
      if (std::fabs(step) > std::fabs(angle)) angle = 0;
      else if (angle > 0) angle -= step;
      else angle += step;
    }
  }
}

void kontrolmobile::gui(Gui& g) {
  Affine2 saved = g.matrix;
  // A positive GUI rotation turns clockwise, so the picture turns the way the finger did.
  g.rotateAroundPivot(-angle, wheelPosition.center() + deltaPivot);
  g.name("wheel");
  g.drawTexture(wheelPosition, wheelTexture);
  g.matrix = saved;
  // Past a full turn the picture alone looks straight again: the hub shows how far and which
  // way the wheel stands.
  std::string text = wheelAngleText(angle);
  if (!text.empty()) {
    GuiStyle style{std::max(8, static_cast<int>(wheelPosition.height * 0.085f)), {1, 1, 1, 1}, 1};
    float h = wheelPosition.height * 0.14f;
    Vec2 c = wheelPosition.center();
    c.y -= wheelPosition.height * 0.24f;  // in the open space above the hub, upright
    g.name("angle");
    g.label({c.x - wheelPosition.width * 0.25f, c.y - h * 0.5f, wheelPosition.width * 0.5f, h}, text, &style);
  }
}

std::string wheelAngleText(float angle) {
  long degrees = std::lround(std::fabs(angle));
  if (degrees == 0) return "";
  // The wheel's angle grows counter-clockwise: a positive angle steers left.
  std::string n = std::to_string(degrees) + "\u00B0";
  return angle > 0 ? "\u25C0 " + n : n + " \u25B6";
}

}  // namespace zb
