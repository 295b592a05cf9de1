/*
 * Writes one CSV line per frame about the first active truck and the rendering camera.
 * TelemetryWriter::frame has telemetryRowOf fill a row from the scene, telemetryLine turn it into
 * text, and then appends that to the open file. Frames without a scene or an active truck leave no
 * line, so frame numbers in the file can have gaps.
 */
#include "platform/vehicle/telemetry.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/render/render_components.h"
#include "platform/runtime/object.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/scene.h"
#include "platform/vehicle/trailer.h"
#include "platform/vehicle/vehicle_physics.h"

namespace zb {

namespace {

// Rounding can leave a unit vector's component slightly over 1, where asin would return NaN.
float degreesAsin(float v) { return std::asin(std::clamp(v, -1.0f, 1.0f)) * kRadToDeg; }

// The camera the runtime renders with: the first active one in scene order.
const Camera* renderingCamera(Scene& s) {
  std::vector<Camera*> cameras;
  s.root().getAllInChildren(cameras);
  for (Camera* c : cameras)
    if (c->active()) return c;
  return nullptr;
}

}  // namespace

const char* telemetryHeader() {
  return "frame,time,x,y,z,heading,pitch,roll,speed_kmh,rpm,gear,throttle,brake,steer,coupled,cam_x,cam_y,cam_z";
}

std::string telemetryLine(const TelemetryRow& r) {
  // Rounded to the digits written, so a value a hair below zero reads 0, not -0.000.
  auto at = [](double v, double scale) {
    double q = std::round(v * scale) / scale;
    // With scale 1e3, -0.0003 rounds to -0, which equals 0 and is returned as plain 0.0.
    // Infinities and NaN are written as 0 as well.
    return q == 0 || !std::isfinite(q) ? 0.0 : q;
  };
  char buf[512];
  // The order of the values must match the column names in telemetryHeader.
  std::snprintf(buf, sizeof buf, "%llu,%.4f,%.4f,%.4f,%.4f,%.3f,%.3f,%.3f,%.3f,%.1f,%d,%.3f,%.3f,%.3f,%d,%.4f,%.4f,%.4f",
                r.frame, at(r.time, 1e4), at(r.x, 1e4), at(r.y, 1e4), at(r.z, 1e4), at(r.heading, 1e3),
                at(r.pitch, 1e3), at(r.roll, 1e3), at(r.speedKmh, 1e3), at(r.rpm, 10), r.gear, at(r.throttle, 1e3),
                at(r.brake, 1e3), at(r.steer, 1e3), r.coupled ? 1 : 0, at(r.camX, 1e4), at(r.camY, 1e4), at(r.camZ, 1e4));
  return buf;
}

bool telemetryRowOf(Runtime& rt, TelemetryRow* row) {
  Scene* s = rt.scene();
  if (!s) return false;
  std::vector<VehiclePhysics*> trucks;
  s->root().getAllInChildren(trucks);
  VehiclePhysics* truck = nullptr;
  for (VehiclePhysics* t : trucks)
    if (t->active()) {
      truck = t;
      break;
    }
  if (!truck) return false;
  // Filled locally and copied out at the end, so `row` stays untouched when the function returns
  // false.
  TelemetryRow r;
  r.frame = rt.frameCount();
  r.time = rt.time();
  const SceneObject& body = truck->object();
  Vec3 p = body.worldPosition();
  Quat q = body.worldRotation();
  Vec3 fwd = q.rotate({0, 0, 1}), right = q.rotate({1, 0, 0}), up = q.rotate({0, 1, 0});
  r.x = p.x;
  r.y = p.y;
  r.z = p.z;
  // Heading is 0 along +z and 90 along +x.
  r.heading = std::atan2(fwd.x, fwd.z) * kRadToDeg;
  r.pitch = degreesAsin(fwd.y);
  // Positive when the truck's right side is the lower one.
  r.roll = std::atan2(-right.y, up.y) * kRadToDeg;
  if (const Drivetrain* d = truck->drivetrain()) {
    r.speedKmh = d->velo * 3.6f;
    r.rpm = d->rpm;
    // Every reverse gear is written as -1, neutral as 0. With neutral at index 1, gear index 3 is
    // written as 2.
    r.gear = d->isReverse(d->gear) ? -1 : d->gear - d->neutral;
  }
  r.throttle = truck->appliedThrottle();
  r.brake = truck->appliedBrake();
  r.steer = truck->appliedSteering();
  r.coupled = truck->trailer() != nullptr;
  if (const Camera* cam = renderingCamera(*s)) {
    Vec3 c = cam->object().worldPosition();
    r.camX = c.x;
    r.camY = c.y;
    r.camZ = c.z;
  }
  *row = r;
  return true;
}

TelemetryWriter::~TelemetryWriter() { close(); }

bool TelemetryWriter::open(const std::string& path, std::string* error) {
  // Closes the previous file first, so a writer can be reopened without leaking its handle.
  close();
  file_ = std::fopen(path.c_str(), "w");
  if (!file_) {
    *error = "cannot write the telemetry file '" + path + "': " + std::strerror(errno);
    // file_ is null here, so later calls to frame do nothing.
    return false;
  }
  std::fprintf(file_, "%s\n", telemetryHeader());
  return true;
}

void TelemetryWriter::frame(Runtime& rt) {
  if (!file_) return;
  TelemetryRow r;
  if (telemetryRowOf(rt, &r)) std::fprintf(file_, "%s\n", telemetryLine(r).c_str());
}

void TelemetryWriter::close() {
  if (file_) std::fclose(file_);
  // Clearing the pointer lets close run again, as the destructor does after an explicit close.
  file_ = nullptr;
}

}  // namespace zb
