#include "driving/TyreDust.h"

#include <algorithm>
#include <cmath>

#include "driving/TyreDustHits.h"
#include "driving/wheel_traces.h"
#include "platform/render/render_components.h"
#include "platform/runtime/object.h"
#include "platform/runtime/runtime.h"

namespace zb {

namespace {

// The pool's picture: a row of dust puffs over a row of sparks, each row in kFrames columns from
// dense to faint; a particle shows the column of its age.
constexpr int kFrames = 8;
constexpr float kGravity = 9.81f;

}  // namespace

void TyreDust::describe(Fields& f) {
  f.field("truck", truck);
  f.field("camera", camera);
  f.field("maxParticles", maxParticles);
  f.field("slipFrom", slipFrom);
  f.field("slipFull", slipFull);
  f.field("puffRate", puffRate);
  f.field("puffLife", puffLife);
  f.field("puffSize", puffSize);
  f.field("sparksPerHit", sparksPerHit);
  f.field("sparkLife", sparkLife);
  f.field("sparkMinImpulse", sparkMinImpulse);
  f.field("sparkFullImpulse", sparkFullImpulse);
  f.field("groundNames", groundNames);
}

void TyreDust::start() {
  vehicle_ = traceTruck(*this, truck, "no dust rises");
  if (truck) truck->add<TyreDustHits>(this);
  size_t n = static_cast<size_t>(std::clamp(maxParticles, 1, 1024));
  pool_.assign(n, Particle{});
  // Each puff's corners run lower-left, lower-right, upper-right, upper-left as the camera sees it.
  renderer_ = &traceQuads(*this, n);
}

float TyreDust::random01() {
  rng_ ^= rng_ << 13;
  rng_ ^= rng_ >> 17;
  rng_ ^= rng_ << 5;
  return static_cast<float>(rng_ & 0xffffff) / static_cast<float>(0x1000000);
}

TyreDust::Particle* TyreDust::freeSlot() {
  // The next slot round the ring: a free one, else the oldest there is taken over.
  for (size_t tries = 0; tries < pool_.size(); ++tries) {
    Particle& p = pool_[cursor_];
    cursor_ = (cursor_ + 1) % pool_.size();
    if (p.life <= 0) return &p;
  }
  Particle& p = pool_[cursor_];
  cursor_ = (cursor_ + 1) % pool_.size();
  return &p;
}

void TyreDust::hit(Vec3 point, Vec3 normal, float impulse, const SceneObject* other) {
  if (pool_.empty() || !(impulse >= sparkMinImpulse)) return;
  if (other && std::find(groundNames.begin(), groundNames.end(), other->name()) != groundNames.end()) return;
  float hard = slipStrength(impulse, sparkMinImpulse, std::max(sparkMinImpulse, sparkFullImpulse));
  int n = static_cast<int>(std::round(static_cast<float>(std::clamp(sparksPerHit, 0, capacity())) * (0.4f + 0.6f * hard)));
  Vec3 away = normal.length() > 0.1f ? normal * (1.0f / normal.length()) : Vec3{0, 1, 0};
  for (int i = 0; i < n; ++i) {
    Particle* p = freeSlot();
    Vec3 scatter{random01() * 2 - 1, random01() * 1.2f + 0.3f, random01() * 2 - 1};
    float speed = 2.5f + 4.0f * random01() * (0.5f + hard);
    *p = Particle{point, (away * 0.6f + scatter) * speed, 0, sparkLife * (0.6f + 0.8f * random01()), 0.09f, true};
  }
}

void TyreDust::frame() {
  if (!renderer_ || pool_.empty()) return;
  float dt = rt().deltaTime();
  if (dt <= 0) return;  // paused: the cloud hangs where it is
  if (vehicle_) {
    forEachRollingWheel(*vehicle_, [&](size_t index, const WheelState& w) {
      if (index >= owed_.size()) return;
      heat_[index] = std::max(slipStrength(tyreSlipSpeed(w), slipFrom, slipFull), heat_[index] - dt / 0.2f);
      float strength = heat_[index];
      if (strength <= 0 || !w.grounded) {
        owed_[index] = 0;
        return;
      }
      // At most a poolful a frame, whatever the scene asks: the pool holds no more anyway.
      owed_[index] = std::min(owed_[index] + strength * std::max(puffRate, 0.0f) * dt, static_cast<float>(pool_.size()));
      while (owed_[index] >= 1) {
        owed_[index] -= 1;
        Particle* p = freeSlot();
        Vec3 drift{(random01() - 0.5f) * 0.8f, 0.35f + 0.5f * random01(), (random01() - 0.5f) * 0.8f};
        *p = Particle{w.contactPoint + Vec3{0, 0.15f, 0}, drift, 0, puffLife * (0.7f + 0.6f * random01()),
                      puffSize * (0.7f + 0.6f * strength), false};
      }
    });
  }
  bool any = false;
  for (Particle& p : pool_) {
    if (p.life <= 0) continue;
    p.age += dt;
    if (p.age >= p.life) {
      p.life = 0;
      continue;
    }
    any = true;
    if (p.spark) {
      p.velocity = p.velocity + Vec3{0, -kGravity * dt, 0};
      p.position = p.position + p.velocity * dt;
      if (p.position.y < 0.02f) {  // sparks skip off the ground, losing most of their speed
        p.position.y = 0.02f;
        p.velocity = {p.velocity.x * 0.5f, -p.velocity.y * 0.3f, p.velocity.z * 0.5f};
      }
    } else {
      p.velocity = p.velocity * std::exp(-1.5f * dt);  // the air holds the dust back
      p.position = p.position + p.velocity * dt;
    }
  }
  if (!any && wasEmpty_) return;  // nothing was shown and nothing is: the mesh stays as it is
  wasEmpty_ = !any;
  writeMesh();
}

void TyreDust::writeMesh() {
  DynamicMesh& m = renderer_->mesh;
  Vec3 right{1, 0, 0}, up{0, 1, 0}, toward{0, 0, -1};
  if (camera) {
    Quat q = camera->worldRotation();
    right = q.rotate({1, 0, 0});
    up = q.rotate({0, 1, 0});
    toward = q.rotate({0, 0, -1});
  }
  size_t drawn = 0;
  Vec3 lo{INFINITY, INFINITY, INFINITY}, hi{-INFINITY, -INFINITY, -INFINITY};
  for (const Particle& p : pool_) {
    if (p.life <= 0) continue;
    float t = std::clamp(p.age / p.life, 0.0f, 0.999f);
    float size = p.spark ? p.size : p.size * (1.0f + 2.0f * t);
    Vec3 r = right * (size * 0.5f), u = up * (size * 0.5f);
    if (p.spark) u = u + p.velocity * 0.02f;  // a streak along its flight
    int frame = static_cast<int>(t * kFrames);
    float u0 = static_cast<float>(frame) / kFrames, u1 = static_cast<float>(frame + 1) / kFrames;
    float v0 = p.spark ? 0.0f : 0.5f, v1 = v0 + 0.5f;
    const Vec3 corners[4] = {p.position - r - u, p.position + r - u, p.position + r + u, p.position - r + u};
    const Vec2 uvs[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
    for (size_t k = 0; k < 4; ++k) {
      DynamicMesh::Vertex& v = m.vertices[drawn * 4 + k];
      v.position = corners[k];
      v.normal = toward;
      // Half a texel in from the cell's edges, so neighbours never bleed in.
      v.uv = {uvs[k].x + (k == 0 || k == 3 ? 0.004f : -0.004f), uvs[k].y + (k < 2 ? 0.008f : -0.008f)};
      lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y), std::min(lo.z, v.position.z)};
      hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y), std::max(hi.z, v.position.z)};
    }
    ++drawn;
  }
  m.indexCount = drawn * 6;
  if (drawn) {
    m.boundsMin = lo;
    m.boundsMax = hi;
  }
  ++m.version;
}

int TyreDust::liveParticles() const {
  int n = 0;
  for (const Particle& p : pool_) n += p.life > 0 ? 1 : 0;
  return n;
}

int TyreDust::sparksAlive() const {
  int n = 0;
  for (const Particle& p : pool_) n += p.life > 0 && p.spark ? 1 : 0;
  return n;
}

}  // namespace zb
