#include "driving/ParkingAids.h"

#include <algorithm>
#include <cmath>

#include "layout/hud_layout.h"
#include "platform/audio/audio.h"
#include "platform/gui/gui.h"
#include "platform/physics/colliders.h"
#include "platform/prefs/prefs.h"
#include "platform/render/render_components.h"
#include "platform/runtime/object.h"
#include "platform/runtime/program.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/scene.h"
#include "platform/vehicle/trailer.h"
#include "platform/vehicle/vehicle_physics.h"
#include "settings/settings_apply.h"

namespace zb {

namespace {

constexpr size_t kMaxRigBoxes = 8;
constexpr float kLineLift = 0.03f;     // above the ground, over the marks
constexpr float kReverseSpeed = -0.3f; // m/s: rolling back this fast shows the lines in any gear
// Distances along the path where a bar crosses between the lines: 1 m, 3 m, the end.
constexpr float kBars[3] = {1.0f, 3.0f, -1.0f};

// A short bright chirp with soft ends, so quick repeats do not click.
std::shared_ptr<Sound> makeBeep(int sampleRate) {
  auto s = std::make_shared<Sound>();
  s->sampleRate = sampleRate > 0 ? sampleRate : 48000;
  const double fs = s->sampleRate;
  const size_t n = static_cast<size_t>(0.075 * fs);
  s->samples.resize(n);
  for (size_t i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / fs;
    double edge = std::min({1.0, t / 0.006, (0.075 - t) / 0.012});
    s->samples[i] = static_cast<float>(0.8 * edge * (std::sin(6.283185307 * 1850 * t) + 0.25 * std::sin(6.283185307 * 3700 * t)));
  }
  return s;
}

float axisScale(const Mat4& m, Vec3 axis) { return (m.transformPoint(axis) - m.transformPoint({})).length(); }

Footprint colliderFootprint(const ShapeCollider& c) {
  const Mat4 m = c.object().worldMatrix();
  ColliderShape s = c.shape();
  if (s.kind == ColliderShape::Box) return boxFootprint(m, s.center, s.size);
  // Round shapes stand upright in the yards: a circle seen from above.
  Vec3 mid = m.transformPoint(s.center);
  float sy = axisScale(m, {0, 1, 0});
  float r = s.radius * std::max(axisScale(m, {1, 0, 0}), axisScale(m, {0, 0, 1}));
  float half = s.kind == ColliderShape::Sphere ? r : 0.5f * std::max(s.height, 2 * s.radius) * sy;
  if (s.kind == ColliderShape::Sphere) r = s.radius * std::max({axisScale(m, {1, 0, 0}), sy, axisScale(m, {0, 0, 1})});
  return roundFootprint({mid.x, mid.z}, r, mid.y - half, mid.y + half);
}

void outlineBounds(const Footprint& f, Vec2* lo, Vec2* hi) {
  *lo = {INFINITY, INFINITY};
  *hi = {-INFINITY, -INFINITY};
  for (size_t i = 0; i < f.count; ++i) {
    *lo = {std::min(lo->x, f.corners[i].x), std::min(lo->y, f.corners[i].y)};
    *hi = {std::max(hi->x, f.corners[i].x), std::max(hi->y, f.corners[i].y)};
  }
}

bool under(const SceneObject* o, const SceneObject* root) {
  for (; o; o = o->parent())
    if (o == root) return true;
  return false;
}

// Gear and axle layout of the rig, as the path prediction needs it.
float rearAxleZ(const std::vector<Axle>& axles, bool* any) {
  float sum = 0;
  int n = 0;
  for (const Axle& a : axles)
    if (a.maxSteeringAngle == 0 && !a.landingGear) {
      sum += a.position;
      ++n;
    }
  *any = n > 0;
  return n ? sum / static_cast<float>(n) : 0.0f;
}

const Axle* steeredAxle(const std::vector<Axle>& axles) {
  for (const Axle& a : axles)
    if (a.maxSteeringAngle != 0) return &a;
  return nullptr;
}

BoxCollider* mainBox(SceneObject& o) {
  BoxCollider* best = nullptr;
  for (auto& c : o.components())
    if (auto* b = dynamic_cast<BoxCollider*>(c.get()); b && !b->isTrigger)
      if (!best || b->size.x * b->size.z > best->size.x * best->size.z) best = b;
  return best;
}

}  // namespace

bool parkingAidsOn(Program& program) { return currentSettings(program).aids; }

void ParkingAids::describe(Fields& f) {
  f.field("truck", truck);
  f.field("goal", goal);
  f.field("controls", controls);
  f.field("warnDistance", warnDistance);
  f.field("guideLength", guideLength);
  f.field("guideWidth", guideWidth);
  f.field("glowGain", glowGain);
  f.field("beepVolume", beepVolume);
  f.field("warningPicture", warningPicture);
  f.field("groundNames", groundNames);
}

void ParkingAids::start() {
  guides_ = object().get<DynamicMeshRenderer>();
  if (!guides_) guides_ = object().add<DynamicMeshRenderer>();
  vehicle_ = truck ? truck->get<VehiclePhysics>() : nullptr;
  if (!vehicle_) rt().log("ParkingAids " + object().path() + ": no truck with VehiclePhysics; the aids stay off");
  // The yard's obstacles are known once it is built: everything solid but the ground and the rig.
  std::vector<ShapeCollider*> all;
  object().scene()->root().getAllInChildren<ShapeCollider>(all);
  for (ShapeCollider* c : all) {
    if (c->isTrigger || (truck && under(&c->object(), truck))) continue;
    if (std::find(groundNames.begin(), groundNames.end(), c->object().name()) != groundNames.end()) continue;
    obstacles_.push_back({c, c->object().getInParent<Trailer>()});
  }
  goal_ = goal.empty() ? nullptr : object().scene()->root().findDescendant(goal);
  if (goal_) {
    goalBox_ = goal_->getInChildren<BoxCollider>();
    std::vector<MeshRenderer*> drawn;
    goal_->getAllInChildren<MeshRenderer>(drawn);
    for (MeshRenderer* m : drawn) glows_.push_back({m, m->color, m->emission});
  }
  // Two lines of kPathPoints each, then the bars: sized once.
  DynamicMesh& m = guides_->mesh;
  const size_t lineVerts = kPathPoints * 2, verts = lineVerts * 2 + 4 * std::size(kBars);
  m.vertices.assign(verts, DynamicMesh::Vertex{});
  m.indices.clear();
  m.indices.reserve((kPathPoints - 1) * 12 + 6 * std::size(kBars));
  for (uint32_t line = 0; line < 2; ++line)
    for (uint32_t i = 0; i + 1 < kPathPoints; ++i) {
      uint32_t a = static_cast<uint32_t>(line * lineVerts) + i * 2;
      for (uint32_t k : {a, a + 1, a + 3, a, a + 3, a + 2}) m.indices.push_back(k);
    }
  for (uint32_t b = 0; b < std::size(kBars); ++b) {
    uint32_t a = static_cast<uint32_t>(lineVerts * 2) + b * 4;
    for (uint32_t k : {a, a + 1, a + 2, a, a + 2, a + 3}) m.indices.push_back(k);
  }
  m.indexCount = 0;
  if (program().audio) beep_ = makeBeep(program().audio->sampleRate());
}

std::vector<ParkingAids::RigBox>& ParkingAids::boxesOf(BoxList& list, SceneObject& body) {
  // The boxes a body carries change only when the scene gains components.
  const unsigned long version = body.scene() ? body.scene()->structureVersion() : 0;
  if (list.body != &body || list.version != version) {
    list.body = &body;
    list.version = version;
    list.boxes.clear();
    for (auto& c : body.components())
      if (auto* b = dynamic_cast<BoxCollider*>(c.get())) list.boxes.push_back({b, {}});
  }
  return list.boxes;
}

size_t ParkingAids::rigFootprints(Footprint* out, Vec2* lo, Vec2* hi, size_t max) {
  size_t n = 0;
  auto addBoxes = [&](std::vector<RigBox>& boxes) {
    for (RigBox& b : boxes)
      if (!b.box->isTrigger && b.box->active() && n < max) {
        out[n] = b.kept.of(*b.box);
        out[n].bottom -= 1.5f;  // down to the ground: the wheels are part of the rig
        lo[n] = b.kept.lo;
        hi[n] = b.kept.hi;
        ++n;
      }
  };
  addBoxes(boxesOf(truckBoxes_, vehicle_->object()));
  if (Trailer* t = vehicle_->trailer()) addBoxes(boxesOf(trailerBoxes_, t->object()));
  return n;
}

const Footprint& ParkingAids::KeptOutline::of(const ShapeCollider& c) {
  const unsigned long at = c.object().transformStamp();
  const ColliderShape shape = c.shape();
  if (!known || at != placedAt || !(shape == shapeAt)) {
    known = true;
    placedAt = at;
    shapeAt = shape;
    outline = colliderFootprint(c);
    outlineBounds(outline, &lo, &hi);
  }
  return outline;
}

float ParkingAids::nearestObstacle(const Footprint* rig, const Vec2* rigLo, const Vec2* rigHi, size_t n) {
  const Trailer* pulled = vehicle_->trailer();
  // First how near each obstacle's bounds come (the outlines lie at least that far apart), so
  // that only the few that could be nearest are measured exactly.
  Obstacle* nearest = nullptr;
  for (Obstacle& o : obstacles_) {
    o.bound = INFINITY;
    if (!o.collider->active() || (o.trailer && o.trailer == pulled)) continue;
    const Footprint& outline = o.kept.of(*o.collider);
    for (size_t i = 0; i < n; ++i) {
      if (!heightsMeet(rig[i], outline)) continue;
      float dx = std::max({0.0f, o.kept.lo.x - rigHi[i].x, rigLo[i].x - o.kept.hi.x});
      float dz = std::max({0.0f, o.kept.lo.y - rigHi[i].y, rigLo[i].y - o.kept.hi.y});
      o.bound = std::min(o.bound, std::sqrt(dx * dx + dz * dz));
    }
    if (o.bound < INFINITY && (!nearest || o.bound < nearest->bound)) nearest = &o;
  }
  // One plainly further off than the nearest so far cannot change it (the margin is far above
  // the sums' rounding); the same holds for each of the rig's boxes.
  float best = INFINITY;
  auto near = [&best](float bound) { return bound <= best + 1e-3f + best * 1e-4f; };
  auto measure = [&](const Obstacle& o) {
    const KeptOutline& k = o.kept;
    for (size_t i = 0; i < n; ++i) {
      if (!heightsMeet(rig[i], k.outline)) continue;
      float dx = std::max({0.0f, k.lo.x - rigHi[i].x, rigLo[i].x - k.hi.x});
      float dz = std::max({0.0f, k.lo.y - rigHi[i].y, rigLo[i].y - k.hi.y});
      if (near(std::sqrt(dx * dx + dz * dz))) best = std::min(best, footprintGap(rig[i], k.outline));
    }
  };
  if (nearest) measure(*nearest);
  for (const Obstacle& o : obstacles_)
    if (&o != nearest && near(o.bound)) measure(o);
  return best;
}

bool ParkingAids::truckInGoal() {
  if (!goalBox_ || !goalBox_->object().shown()) return false;
  const Footprint& area = goalArea_.of(*goalBox_);
  bool any = false;
  for (RigBox& b : boxesOf(truckBoxes_, vehicle_->object()))
    if (!b.box->isTrigger) {
      if (!footprintInside(b.kept.of(*b.box), area)) return false;
      any = true;
    }
  return any;
}

void ParkingAids::setGlow(bool on) {
  if (on == glowing_) return;
  glowing_ = on;
  for (const Glow& g : glows_) {
    g.renderer->color = g.color;
    g.renderer->emission = g.emission;
    if (!on) continue;
    auto lift = [this](float v) { return std::min(1.0f, v * glowGain + 0.08f); };
    g.renderer->emission = {lift(g.emission.r), lift(g.emission.g), lift(g.emission.b), g.emission.a};
    g.renderer->color.a = std::min(1.0f, g.color.a * 1.6f);
  }
}

void ParkingAids::layGuides(bool show) {
  DynamicMesh& m = guides_->mesh;
  guidesShown_ = false;
  if (!show) {
    if (m.indexCount) {
      m.indexCount = 0;
      ++m.version;
    }
    return;
  }
  // The rig as the path sees it: the truck's rear axle, its wheelbase and steering; the trailer's
  // axle behind its kingpin when one is coupled. The lines start at the last body's rear end.
  SceneObject& body = vehicle_->object();
  bool rearFound = false;
  float rearZ = rearAxleZ(vehicle_->axles, &rearFound);
  const Axle* front = steeredAxle(vehicle_->axles);
  BoxCollider* truckBox = mainBox(body);
  if (!rearFound || !front || !truckBox) return;
  RigPose rig;
  Vec3 axle = body.worldMatrix().transformPoint({0, 0, rearZ});
  rig.rearAxle = {axle.x, axle.z};
  rig.heading = headingOf(body.forward());
  rig.wheelbase = front->position - rearZ;
  rig.steerRad = vehicle_->appliedSteering() * front->maxSteeringAngle * 0.0174532925f;
  float back = rearZ - (truckBox->center.z - truckBox->size.z * 0.5f);
  float halfWidth = truckBox->size.x * 0.5f;
  if (Trailer* t = vehicle_->trailer()) {
    bool found = false;
    float trailerZ = rearAxleZ(t->axles, &found);
    BoxCollider* deck = mainBox(t->object());
    if (found && deck) {
      rig.trailer = true;
      rig.hitchOffset = vehicle_->hitch.z - rearZ;
      rig.trailerLength = t->kingpin.z - trailerZ;
      rig.trailerHeading = headingOf(t->object().forward());
      back = trailerZ - (deck->center.z - deck->size.z * 0.5f);
      halfWidth = deck->size.x * 0.5f;
    }
  }
  float ground = 0;
  int grounded = 0;
  for (const WheelState& w : vehicle_->wheels())
    if (w.grounded) {
      ground += w.contactPoint.y;
      ++grounded;
    }
  float y = (grounded ? ground / static_cast<float>(grounded) : 0.0f) + kLineLift;
  // A truck standing in reverse keeps its lines as they are (a millimetre or a milliradian of
  // settling moves nothing one could see), so the frame stays still.
  const float laid[] = {rig.rearAxle.x, rig.rearAxle.y, rig.heading, rig.steerRad, rig.trailerHeading, y, back, halfWidth};
  guidesShown_ = true;
  auto same = [](float a, float b) { return std::fabs(a - b) < 1e-3f; };
  if (m.indexCount && std::equal(std::begin(laid), std::end(laid), std::begin(laid_), same)) return;
  std::copy(std::begin(laid), std::end(laid), std::begin(laid_));
  reversePath(rig, back, std::max(guideLength, 1.0f), path_, headings_, kPathPoints);

  // Each line a ribbon along the path; the picture runs red near the truck to green at the end.
  const size_t lineVerts = kPathPoints * 2;
  float length = std::max(guideLength, 1.0f);
  for (int line = 0; line < 2; ++line) {
    float offset = (line == 0 ? -1.0f : 1.0f) * halfWidth;
    for (size_t i = 0; i < kPathPoints; ++i) {
      Vec2 side{std::cos(headings_[i]), -std::sin(headings_[i])};  // the body's right, from above
      Vec2 mid = path_[i] + side * offset;
      float u = 0.02f + 0.96f * static_cast<float>(i) / static_cast<float>(kPathPoints - 1);
      for (int e = 0; e < 2; ++e) {
        Vec2 p = mid + side * ((e == 0 ? -0.5f : 0.5f) * guideWidth);
        DynamicMesh::Vertex& v = m.vertices[static_cast<size_t>(line) * lineVerts + i * 2 + static_cast<size_t>(e)];
        v.position = {p.x, y, p.y};
        v.normal = {0, 1, 0};
        v.uv = {u, static_cast<float>(e)};
      }
    }
  }
  for (size_t b = 0; b < std::size(kBars); ++b) {
    float at = kBars[b] < 0 ? length : std::min(kBars[b], length);
    float f = at / length * static_cast<float>(kPathPoints - 1);
    size_t i = std::min(static_cast<size_t>(f), kPathPoints - 2);
    float t = f - static_cast<float>(i);
    Vec2 mid = path_[i] + (path_[i + 1] - path_[i]) * t;
    float h = headings_[i] + (headings_[i + 1] - headings_[i]) * t;
    Vec2 side{std::cos(h), -std::sin(h)}, ahead{std::sin(h), std::cos(h)};
    float u = 0.02f + 0.96f * at / length;
    // Wound as the lines are (the path runs backwards), so the bar faces up as they do.
    Vec2 half = ahead * (guideWidth * 0.5f);
    const Vec2 corners[4] = {mid - side * halfWidth + half, mid + side * halfWidth + half, mid + side * halfWidth - half,
                             mid - side * halfWidth - half};
    for (size_t k = 0; k < 4; ++k) {
      DynamicMesh::Vertex& v = m.vertices[lineVerts * 2 + b * 4 + k];
      v.position = {corners[k].x, y, corners[k].y};
      v.normal = {0, 1, 0};
      v.uv = {u, k < 2 ? 0.0f : 1.0f};
    }
  }
  Vec3 lo{INFINITY, INFINITY, INFINITY}, hi{-INFINITY, -INFINITY, -INFINITY};
  for (const DynamicMesh::Vertex& v : m.vertices) {
    lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y), std::min(lo.z, v.position.z)};
    hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y), std::max(hi.z, v.position.z)};
  }
  m.boundsMin = lo;
  m.boundsMax = hi;
  m.indexCount = m.indices.size();
  ++m.version;
}

void ParkingAids::frame() {
  on_ = vehicle_ && parkingAidsOn(program());
  bool driving = on_ && (!controls || controls->shown());
  gap_ = INFINITY;
  period_ = 0;
  if (!on_) {
    layGuides(false);
    setGlow(false);
    return;
  }
  setGlow(truckInGoal());
  if (!driving) {
    layGuides(false);
    return;
  }
  Drivetrain* d = vehicle_->drivetrain();
  bool reversing = d && (d->isReverse(d->gear) || d->velo < kReverseSpeed);
  layGuides(reversing);

  Footprint rig[kMaxRigBoxes];
  Vec2 lo[kMaxRigBoxes], hi[kMaxRigBoxes];
  size_t n = rigFootprints(rig, lo, hi, kMaxRigBoxes);
  gap_ = nearestObstacle(rig, lo, hi, n);
  period_ = beepPeriod(gap_, warnDistance);
  float dt = rt().deltaTime();
  if (period_ <= 0) {
    sinceBeep_ = 1e9f;  // the first beep of the next approach sounds at once
    return;
  }
  if (dt <= 0) return;  // paused: silent, and the rhythm picks up where it was
  sinceBeep_ += dt;
  if (sinceBeep_ >= period_) {
    sinceBeep_ = 0;
    ++beeps_;
    if (beep_ && program().audio) {
      PlayParams p;
      p.volume = std::clamp(beepVolume, 0.0f, 1.0f);
      program().audio->play(beep_, p);
    }
  }
}

void ParkingAids::gui(Gui& g) {
  if (!warning() || (controls && !controls->shown())) return;
  int W = g.width(), H = g.height();
  if (W <= 0 || H <= 0) return;
  Rect r = hudLayout(W, H).proximity;
  // Amber at a metre, red near contact; it flashes with the beep.
  float t = std::clamp(gap_ / std::max(warnDistance, 0.01f), 0.0f, 1.0f);
  bool lit = period_ <= 0 || sinceBeep_ < period_ * 0.6f;
  Color c{1.0f, 0.25f + 0.55f * t, 0.15f * t, lit ? 1.0f : 0.55f};
  Color keep = g.color;
  g.color = c;
  g.name("proximity");
  g.drawTexture({r.x, static_cast<float>(H) - r.y - r.height, r.width, r.height}, warningPicture);
  g.color = keep;
}

void ParkingAids::disabled() { setGlow(false); }

}  // namespace zb
