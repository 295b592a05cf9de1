#include "tests/driver/touch_driver.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "driving/kontrolmobile.h"
#include "driving/steer_text.h"
#include "platform/overlay/overlay.h"
#include "platform/runtime/object.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/scene.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_physics.h"

namespace zb::driver {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kDecel = 1.3f;         // m/s^2 the driver plans its slowing with
constexpr float kWheelStep = 30;       // degrees the finger turns the wheel at most per frame
constexpr float kFingerRadius = 0.3f;  // of the wheel square's side: where the finger circles
constexpr float kAxisGap = 0.01f;      // degrees short of the vertical where the finger pauses
constexpr float kCommitDistance = 3;   // m before a gate's stop point where setting off commits
constexpr float kAnglePerSteer = -500; // the controller reads the wheel as steering = angle / -500

float clampf(float v, float lo, float hi) { return std::max(lo, std::min(hi, v)); }

TouchDriver::PathGeometry geometry(const std::vector<Spot>& pts) {
  TouchDriver::PathGeometry g;
  g.cumulative.push_back(0);
  for (size_t i = 1; i < pts.size(); ++i) {
    float d = std::hypot(pts[i].x - pts[i - 1].x, pts[i].z - pts[i - 1].z);
    g.total += d;
    g.cumulative.push_back(g.total);
  }
  return g;
}

Vec2 at(const Spot& s) { return {s.x, s.z}; }

InputEvent finger(InputEvent::Type type, int id, Vec2 p) {
  InputEvent e;
  e.type = type;
  e.finger = id;
  e.position = p;
  return e;
}

}  // namespace

TouchDriver::TouchDriver(Runtime& rt, Course course) : rt_(rt), course_(std::move(course)) {
  log_.startFrame = rt.frameCount();
}

const TouchDriver::Parts& TouchDriver::parts() const {
  const Scene* s = rt_.scene();
  const unsigned long structure = s ? s->structureVersion() : 0;
  if (s == parts_.scene && structure == parts_.structure) return parts_;
  Parts p;
  p.scene = s;
  p.structure = structure;
  p.body = s ? s->find("Truck/Body") : nullptr;
  p.truck = p.body ? p.body->get<VehiclePhysics>() : nullptr;
  p.drive = p.body ? p.body->get<Drivetrain>() : nullptr;
  SceneObject* w = s ? s->find("UI/Controls/Wheel") : nullptr;
  p.wheelText = w ? w->get<OverlayText>() : nullptr;
  p.wheel = w ? w->get<kontrolmobile>() : nullptr;
  parts_ = p;
  return parts_;
}

const TouchDriver::PathGeometry& TouchDriver::geometryOf(const std::vector<Spot>& pts) {
  // The course stays as it was given: each leg's lengths are summed once.
  if (geometryFor_ != &pts) {
    geometry_ = geometry(pts);
    geometryFor_ = &pts;
  }
  return geometry_;
}

bool TouchDriver::readPose(Pose* p) const {
  SceneObject* body = parts().body;
  VehiclePhysics* truck = parts().truck;
  Drivetrain* drive = parts().drive;
  if (!body || !truck || !drive) return false;
  // The unsteered axle is where the truck turns about; the driver knows where it sits.
  float rear = 0;
  for (const Axle& a : truck->axles)
    if (a.maxSteeringAngle == 0 && !a.landingGear) rear = a.position;
  Vec3 f = body->forward();
  Vec2 ahead{f.x, f.z};
  float len = ahead.length();
  if (len < 1e-4f) return false;
  ahead = ahead * (1 / len);
  Vec3 pos = body->worldPosition();
  p->rear = Vec2{pos.x, pos.z} + ahead * rear;
  p->ahead = ahead;
  p->speed = drive->velo;  // what the speedometer shows, with its direction
  return true;
}

float TouchDriver::pursuitSteer(const Leg& leg, const Pose& p, float* remaining) {
  const std::vector<Spot>& pts = leg.points;
  const PathGeometry& g = geometryOf(pts);
  if (pts.size() < 2) {
    *remaining = 0;
    return 0;
  }
  // Nearest point on the path, searching forward from the last segment so a path that doubles
  // back never jumps ahead.
  size_t best = segment_;
  float bestDist = 1e9f, bestS = 0;
  for (size_t i = segment_; i + 1 < pts.size() && i <= segment_ + 3; ++i) {
    Vec2 a = at(pts[i]), b = at(pts[i + 1]);
    Vec2 ab = b - a;
    float l2 = ab.x * ab.x + ab.y * ab.y;
    float t = l2 > 0 ? ((p.rear.x - a.x) * ab.x + (p.rear.y - a.y) * ab.y) / l2 : 0;
    bool last = i + 2 == pts.size();
    float tc = last ? std::max(t, 0.0f) : clampf(t, 0, 1);
    Vec2 q = a + ab * tc;
    float d = (p.rear - q).length();
    if (d < bestDist - 1e-3f) {
      bestDist = d;
      best = i;
      bestS = g.cumulative[i] + tc * std::sqrt(l2);
    }
  }
  segment_ = best;
  *remaining = g.total - bestS;

  // The point one lookahead further along, past the end straight on.
  float s = bestS + leg.lookahead;
  Vec2 target;
  if (s >= g.total) {
    Vec2 a = at(pts[pts.size() - 2]), b = at(pts.back());
    Vec2 dir = b - a;
    float l = dir.length();
    dir = l > 0 ? dir * (1 / l) : Vec2{0, 0};
    target = b + dir * (s - g.total);
  } else {
    size_t i = best;
    while (i + 2 < pts.size() && g.cumulative[i + 1] < s) ++i;
    float segLen = g.cumulative[i + 1] - g.cumulative[i];
    float t = segLen > 0 ? (s - g.cumulative[i]) / segLen : 0;
    target = at(pts[i]) + (at(pts[i + 1]) - at(pts[i])) * clampf(t, 0, 1);
  }

  Vec2 d = target - p.rear;
  Vec2 right{p.ahead.y, -p.ahead.x};
  float fwd = d.x * p.ahead.x + d.y * p.ahead.y;
  float side = d.x * right.x + d.y * right.y;
  // Backing, the truck is a car facing the other way whose steering works mirrored.
  if (leg.reverse) {
    fwd = -fwd;
    side = -side;
  }
  float dist = std::max(std::hypot(fwd, side), 0.5f);
  float alpha = std::atan2(side, fwd);
  const VehiclePhysics* truck = parts().truck;
  float front = 0, rear = 0, maxSteer = 35;
  for (const Axle& a : truck->axles) {
    if (a.landingGear) continue;
    if (a.maxSteeringAngle != 0) {
      front = a.position;
      maxSteer = std::fabs(a.maxSteeringAngle);
    } else {
      rear = a.position;
    }
  }
  float wheelbase = std::max(front - rear, 0.5f);
  float delta = std::atan(wheelbase * 2 * std::sin(alpha) / dist);
  float steer = clampf(delta / (maxSteer * kPi / 180), -1, 1);
  return leg.reverse ? -steer : steer;
}

bool TouchDriver::gateLetsGo(const GateWait& gw) {
  Scene* s = rt_.scene();
  SceneObject* pole = s ? s->find(gw.pole) : nullptr;
  if (!pole) return true;
  bool up = pole->localRotation().z >= 75;
  auto it = std::find_if(upSince_.begin(), upSince_.end(), [&](auto& e) { return e.first == gw.pole; });
  if (it == upSince_.end()) {
    upSince_.push_back({gw.pole, -1});
    it = upSince_.end() - 1;
  }
  if (!up) {
    it->second = -1;
    return false;
  }
  if (it->second < 0) it->second = rt_.time();
  return rt_.time() - it->second <= gw.goWindow;
}

float TouchDriver::targetSpeed(const Leg& leg, float remaining, float* holdDistance) {
  float v = leg.speed;
  if (leg.endSpeed <= 0) {
    // Creep the last stretch rather than stall short of the end.
    v = std::min(v, std::max(0.6f, std::sqrt(2 * kDecel * std::max(remaining - 0.3f, 0.0f))));
  } else {
    v = std::min(v, std::sqrt(leg.endSpeed * leg.endSpeed + 2 * kDecel * std::max(remaining, 0.0f)));
  }
  *holdDistance = -1;
  const PathGeometry& g = geometryOf(leg.points);
  float done = g.total - remaining;
  for (const GateWait& gw : leg.gates) {
    if (gw.stopAt < 0 || static_cast<size_t>(gw.stopAt) >= leg.points.size()) continue;
    auto passed = std::find(committed_.begin(), committed_.end(), gw.pole) != committed_.end();
    if (passed) continue;
    float hold = g.cumulative[static_cast<size_t>(gw.stopAt)] - done;
    if (hold < -0.5f) continue;  // already beyond it
    // The pole is watched all the way up to it; close to it, a fresh opening sends the truck on.
    bool go = gateLetsGo(gw);
    if (hold < kCommitDistance && go) {
      committed_.push_back(gw.pole);
      continue;
    }
    *holdDistance = hold;
    v = std::min(v, std::sqrt(2 * kDecel * std::max(hold - 0.2f, 0.0f)));
  }
  return v;
}

Vec2 TouchDriver::padCentre(const char* path) const {
  Scene* s = rt_.scene();
  SceneObject* o = s ? s->find(path) : nullptr;
  auto* img = o ? o->get<OverlayImage>() : nullptr;
  return img ? img->drawnRect().center() : Vec2{-1, -1};
}

void TouchDriver::setPedals(bool gas, bool brake, std::vector<InputEvent>& out) {
  if (gas && !gasHeld_) {
    gasAt_ = padCentre("UI/Controls/Gas");
    out.push_back(finger(InputEvent::FingerDown, kGasFinger, gasAt_));
  } else if (!gas && gasHeld_) {
    out.push_back(finger(InputEvent::FingerUp, kGasFinger, gasAt_));
  }
  if (brake && !brakeHeld_) {
    brakeAt_ = padCentre("UI/Controls/Brake");
    out.push_back(finger(InputEvent::FingerDown, kBrakeFinger, brakeAt_));
  } else if (!brake && brakeHeld_) {
    out.push_back(finger(InputEvent::FingerUp, kBrakeFinger, brakeAt_));
  }
  gasHeld_ = gas;
  brakeHeld_ = brake;
}

float TouchDriver::wheelAngleShown() const {
  OverlayText* text = parts().wheelText;
  float a = 0;
  if (!text || !parseAngleText(text->text, &a)) return wheelPredicted_;
  return a;
}

void TouchDriver::turnWheelTo(float angle, std::vector<InputEvent>& out) {
  kontrolmobile* wheel = parts().wheel;
  if (!wheel || !wheel->started()) return;
  Vec2 c = wheel->wheelCenter;
  float r = wheel->wheelPosition.width * kFingerRadius;
  auto place = [&](float deg) {
    float a = deg * kPi / 180;
    return Vec2{c.x + r * std::sin(a), c.y + r * std::cos(a)};
  };
  if (!wheelHeld_) {
    // Take hold at the top of the wheel; the wheel follows from the next frame on.
    fingerDeg_ = 0;
    wheelHeld_ = true;
    lastCommandDelta_ = 0;
    out.push_back(finger(InputEvent::FingerDown, kWheelFinger, place(fingerDeg_)));
    return;
  }
  // The shown text is one frame old: add what the last move turned.
  float now = wheelAngleShown() + lastCommandDelta_;
  float want = clampf(angle, -wheel->maximumAngle, wheel->maximumAngle) - now;
  want = clampf(want, -kWheelStep, kWheelStep);
  // Circling clockwise lowers the angle.
  float move = -want;
  float from = fingerDeg_, to = from + move;
  // The wheel reads the finger's side of the vertical through its centre; crossing that line
  // in one frame would be misread, so the finger pauses just short of it and crosses next frame.
  if (std::fabs(move) > 1e-4f) {
    float dir = move > 0 ? 1.0f : -1.0f;
    float k = dir > 0 ? std::floor(from / 180) + 1 : std::ceil(from / 180) - 1;
    // An axis the finger is paused at does not count as one to cross.
    if (std::fabs(from - std::round(from / 180) * 180) < 2 * kAxisGap) {
      float here = std::round(from / 180);
      k = here + dir;
    }
    float axis = k * 180;
    if ((dir > 0 && to >= axis) || (dir < 0 && to <= axis)) to = axis - dir * kAxisGap;
  }
  fingerDeg_ = to;
  lastCommandDelta_ = -(to - from);
  wheelPredicted_ = now + lastCommandDelta_;
  if (std::fabs(to - from) > 1e-5f) out.push_back(finger(InputEvent::FingerMove, kWheelFinger, place(fingerDeg_)));
}

void TouchDriver::nextLeg() {
  ++leg_;
  ++log_.legsDone;
  segment_ = 0;
  phase_ = Phase::Settle;
  settleFrames_ = 0;
}

std::vector<InputEvent> TouchDriver::nextEvents() {
  std::vector<InputEvent> out;
  ++log_.frames;
  Pose p;
  if (finished() || !readPose(&p)) {
    setPedals(false, false, out);
    for (const InputEvent& e : out) log_.events.push_back({rt_.frameCount() + 1, e});
    return out;
  }
  const Leg& leg = course_.legs[leg_];
  bool lastLeg = leg_ + 1 == course_.legs.size();
  float remaining = 0;
  float steer = pursuitSteer(leg, p, &remaining);
  float along = leg.reverse ? -p.speed : p.speed;

  bool drive = false, stop = false;
  switch (phase_) {
    case Phase::Settle: {
      // Standing, turn the wheel to where the leg starts before setting off.
      float err = std::fabs(kAnglePerSteer * steer - (wheelAngleShown() + lastCommandDelta_));
      if ((err < 25 && wheelHeld_) || ++settleFrames_ > 45) phase_ = Phase::Drive;
      break;
    }
    case Phase::Drive: {
      float hold = -1;
      float vt = targetSpeed(leg, remaining, &hold);
      if (hold >= 0 && hold < 0.3f) vt = 0;
      if (hold >= 0) log_.gateWaitSeconds += along < 0.2f ? rt_.deltaTime() : 0;
      if (!lastLeg && leg.endSpeed <= 0 && remaining < 0.25f) {
        phase_ = Phase::Stop;
        settleFrames_ = 0;
        stop = along > 0.45f;
        break;
      }
      if (leg.endSpeed > 0 && remaining <= 0 && !lastLeg) {
        nextLeg();
        break;
      }
      if (vt < 0.05f) {
        stop = along > 0.55f;
      } else if (vt - along > 0.15f) {
        drive = true;
      } else if (along - vt > 0.6f && along > 0.7f) {
        stop = true;
      }
      break;
    }
    case Phase::Stop: {
      stop = along > 0.45f;
      if (std::fabs(p.speed) < 0.12f && ++settleFrames_ > 3) nextLeg();
      break;
    }
  }
  // Forwards the gas drives and the brake slows; backing, the box swaps them.
  bool gas = leg.reverse ? stop : drive;
  bool brake = leg.reverse ? drive : stop;
  setPedals(gas, brake, out);
  turnWheelTo(kAnglePerSteer * steer, out);
  for (const InputEvent& e : out) log_.events.push_back({rt_.frameCount() + 1, e});
  return out;
}

std::string inputScriptText(const DriveLog& log) {
  std::ostringstream s;
  s << "# The level driver's touches: pedals and the steering wheel.\n";
  for (const auto& [frame, e] : log.events) {
    const char* what = e.type == InputEvent::FingerDown ? "down" : e.type == InputEvent::FingerUp ? "up" : "move";
    s << frame - log.startFrame << " " << what << " " << e.finger << " " << e.position.x << " " << e.position.y << "\n";
  }
  return s.str();
}

}  // namespace zb::driver
