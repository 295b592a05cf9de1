#include "driving/KeyboardDriver.h"

#include <algorithm>
#include <cmath>

#include "driving/MobileCarController.h"
#include "driving/SteerButtons.h"
#include "driving/kontrolmobile.h"
#include "driving/steering.h"
#include "platform/overlay/overlay.h"
#include "platform/runtime/runtime.h"

namespace zb {

namespace {

InputEvent fingerEvent(InputEvent::Type type, int finger, Vec2 at) {
  InputEvent e;
  e.type = type;
  e.finger = finger;
  e.position = at;
  return e;
}

// The finger as the touch list last showed it, while it is still down.
const Touch* liveTouch(const InputState& s, int finger) {
  for (const Touch& t : s.touches)
    if (t.fingerId == finger && t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) return &t;
  return nullptr;
}

}  // namespace

void KeyboardDriver::describe(Fields& f) {
  f.field("controller", controller);
  f.field("wheel", wheel);
  f.field("steerButtons", steerButtons);
  f.field("steerSpeed", steerSpeed);
}

bool KeyboardDriver::onOtherControl(Vec2 p, const OverlayImage* target) const {
  if (controller) {
    const MobileCarController::TouchButton* buttons[] = {&controller->throttleButton, &controller->brakeButton,
                                                         &controller->handbrakeButton, &controller->gearUpButton,
                                                         &controller->gearDownButton};
    for (const auto* b : buttons)
      if (b->texture && b->texture != target && b->texture->hitTest(p)) return true;
  }
  if (steerButtons && steerButtons->active())
    for (const OverlayImage* b : {steerButtons->left, steerButtons->right})
      if (b && b != target && b->hitTest(p)) return true;
  if (wheel && wheel->active() && wheel->started()) {
    float H = static_cast<float>(rt().height());
    if (wheel->wheelPosition.contains({p.x, H - p.y})) return true;
  }
  return false;
}

std::optional<Vec2> KeyboardDriver::touchPoint(const OverlayImage* target) const {
  if (!target || !target->drawn()) return std::nullopt;
  Rect r = target->drawnRect();
  static const float kSpots[] = {0.5f, 0.1f, 0.3f, 0.7f, 0.9f};
  for (float fy : kSpots)
    for (float fx : kSpots) {
      Vec2 p{r.x + r.width * fx, r.y + r.height * fy};
      if (target->hitTest(p) && !onOtherControl(p, target)) return p;
    }
  return r.center();
}

void KeyboardDriver::hold(int finger, bool want, const OverlayImage* target, const InputState& previous,
                          std::vector<InputEvent>& events) {
  // Read from the touch list, not kept here: a finger left down by the previous scene's keys is
  // still found and lifted.
  const Touch* live = liveTouch(previous, finger);
  std::optional<Vec2> at = want ? touchPoint(target) : std::nullopt;
  if (at) {
    if (!live) events.push_back(fingerEvent(InputEvent::FingerDown, finger, *at));
    else if (!(live->position == *at)) events.push_back(fingerEvent(InputEvent::FingerMove, finger, *at));
  } else if (live) {
    events.push_back(fingerEvent(InputEvent::FingerUp, finger, live->position));
  }
}

void KeyboardDriver::steer(int direction, float stick, const InputState& previous, std::vector<InputEvent>& events) {
  const Touch* live = liveTouch(previous, kWheelFinger);
  bool wheelThere = wheel && wheel->active() && wheel->started();
  if ((direction == 0 && stick == 0) || !wheelThere || (live && !steering_)) {
    // Let go, and the wheel springs back by itself.
    if (live) events.push_back(fingerEvent(InputEvent::FingerUp, kWheelFinger, live->position));
    steering_ = false;
    return;
  }
  Vec2 c = wheel->wheelCenter;
  float radius = wheel->wheelPosition.width * 0.35f;  // inside the square, well outside the dead zone
  if (!live) {
    fingerAngle_ = 0;
    steering_ = true;
    events.push_back(fingerEvent(InputEvent::FingerDown, kWheelFinger, {c.x, c.y + radius}));
    return;
  }
  double dt = rt().unscaledDeltaTime();
  if (dt <= 0) dt = 1.0 / 60.0;
  const float most = static_cast<float>(steerSpeed * dt);
  float turn = static_cast<float>(direction) * most;
  if (direction == 0) {
    // The wheel turns by the finger's turn times the sensitivity's rate: circle just far enough
    // to reach the stick's angle (right leans turn the wheel clockwise), at most the keys' speed.
    const float target = -stick * wheel->maximumAngle;
    const float rate = steeringRate(steeringChoice(program()).sensitivity);
    turn = std::clamp((target - wheel->angle) / rate, -most, most);
  }
  fingerAngle_ += turn;
  fingerAngle_ = std::remainder(fingerAngle_, 360.0f);
  float a = fingerAngle_ * kDegToRad;
  events.push_back(fingerEvent(InputEvent::FingerMove, kWheelFinger,
                               {c.x - radius * std::sin(a), c.y + radius * std::cos(a)}));
}

void KeyboardDriver::feedInput(const InputState& previous, std::vector<InputEvent>& events) {
  // Which keys are down after this frame's events, and which went down in them.
  std::set<std::string>& held = held_;
  std::set<std::string>& pressed = pressed_;
  held = previous.keysHeld;  // reuses the set's nodes
  pressed.clear();
  float stick = previous.stick;
  for (const InputEvent& e : events) {
    if (e.type == InputEvent::Stick) {
      stick = std::clamp(e.amount, -1.0f, 1.0f);
    } else if (e.type == InputEvent::KeyDown) {
      if (!held.count(e.key)) pressed.insert(e.key);
      held.insert(e.key);
    } else if (e.type == InputEvent::KeyUp) {
      held.erase(e.key);
    }
  }
  if (rt().keyboardWanted()) {  // typing into a text field drives nothing
    held.clear();
    pressed.clear();
    stick = 0;
  }
  auto any = [](const std::set<std::string>& s, const char* a, const char* b) { return s.count(a) || s.count(b); };

  const OverlayImage* throttle = controller ? controller->throttleButton.texture : nullptr;
  const OverlayImage* brake = controller ? controller->brakeButton.texture : nullptr;
  const OverlayImage* handbrake = controller ? controller->handbrakeButton.texture : nullptr;
  const OverlayImage* gearUp = controller ? controller->gearUpButton.texture : nullptr;
  const OverlayImage* gearDown = controller ? controller->gearDownButton.texture : nullptr;

  hold(kThrottleFinger, any(held, "Up", "W"), throttle, previous, events);
  hold(kBrakeFinger, any(held, "Down", "S"), brake, previous, events);
  hold(kHandbrakeFinger, held.count("Space") != 0, handbrake, previous, events);

  // A tap: down and up in one frame show as a touch that begins, then ends on the next frame.
  auto tap = [&](int finger, const OverlayImage* target) {
    if (std::optional<Vec2> at = touchPoint(target)) {
      events.push_back(fingerEvent(InputEvent::FingerDown, finger, *at));
      events.push_back(fingerEvent(InputEvent::FingerUp, finger, *at));
    }
  };
  if (any(pressed, "E", "PageUp")) tap(kGearUpFinger, gearUp);
  if (any(pressed, "Q", "PageDown")) tap(kGearDownFinger, gearDown);

  bool left = any(held, "Left", "A"), right = any(held, "Right", "D");
  bool buttons = steerButtons && steerButtons->active();
  const OverlayImage* leftButton = buttons ? steerButtons->left : nullptr;
  const OverlayImage* rightButton = buttons ? steerButtons->right : nullptr;
  // The stick holds a button past half its lean, and keeps it until back inside kStickRelease.
  auto leans = [&](int finger, float lean) {
    return lean > (liveTouch(previous, finger) ? kStickRelease : kStickPress);
  };
  hold(kSteerLeftFinger, buttons && (left || leans(kSteerLeftFinger, -stick)), leftButton, previous, events);
  hold(kSteerRightFinger, buttons && (right || leans(kSteerRightFinger, stick)), rightButton, previous, events);
  const int direction = (left ? 1 : 0) - (right ? 1 : 0);
  steer(buttons ? 0 : direction, buttons || direction != 0 ? 0 : stick, previous, events);
}

}  // namespace zb
