#include "driving/TyreMarks.h"

#include <algorithm>
#include <cmath>

#include "driving/wheel_traces.h"
#include "platform/render/render_components.h"
#include "platform/runtime/object.h"
#include "platform/runtime/runtime.h"

namespace zb {

namespace {

// The mark picture holds its darkness along u: the shade picks a column, 0 clear .. kShades dark.
constexpr int kShades = 32;
// Just above the ground and the painted lines, below the goal's floor glow.
constexpr float kLift = 0.022f;

}  // namespace

void TyreMarks::describe(Fields& f) {
  f.field("truck", truck);
  f.field("maxMarks", maxMarks);
  f.field("markWidth", markWidth);
  f.field("segmentLength", segmentLength);
  f.field("slipFrom", slipFrom);
  f.field("slipFull", slipFull);
  f.field("lifetime", lifetime);
  f.field("fadeTime", fadeTime);
}

void TyreMarks::start() {
  vehicle_ = traceTruck(*this, truck, "no marks are left");
  segmentLength = std::max(segmentLength, 0.05f);
  // Everything the ring will ever need, made now: laying marks allocates nothing. Each piece's
  // corners run back-left, back-right, front-right, front-left, seen from above.
  size_t n = static_cast<size_t>(std::clamp(maxMarks, 1, 4096));
  pieces_.assign(n, Piece{});
  renderer_ = &traceQuads(*this, n);
}

int TyreMarks::shadeOf(const Piece& p, double now) const {
  if (p.born < 0) return 0;
  float age = static_cast<float>(now - p.born);
  float fade = age <= lifetime ? 1.0f : 1.0f - (age - lifetime) / std::max(fadeTime, 0.01f);
  return static_cast<int>(std::ceil(std::clamp(fade, 0.0f, 1.0f) * p.strength * kShades));
}

void TyreMarks::writeShade(size_t i, int shade) {
  DynamicMesh& m = renderer_->mesh;
  pieces_[i].shade = shade;
  if (shade <= 0) {
    // Gone: the piece folds to a point, so it costs nothing to draw until it is reused.
    pieces_[i].born = -1;
    for (size_t k = 1; k < 4; ++k) m.vertices[i * 4 + k].position = m.vertices[i * 4].position;
    return;
  }
  float u = (static_cast<float>(shade) - 0.5f) / kShades;
  for (size_t k = 0; k < 4; ++k) m.vertices[i * 4 + k].uv.x = u;
}

void TyreMarks::layPiece(Track& t, Vec3 to, float strength) {
  Vec3 d = to - t.last;
  float len = std::sqrt(d.x * d.x + d.z * d.z);
  if (len < 1e-4f) return;
  Vec3 side{d.z / len * markWidth * 0.5f, 0, -d.x / len * markWidth * 0.5f};
  if (!t.edgesKnown) {
    t.edgeL = t.last - side;
    t.edgeR = t.last + side;
  }
  Vec3 l = to - side, r = to + side;
  size_t i = next_;
  next_ = (next_ + 1) % pieces_.size();
  used_ = std::max(used_, i + 1);
  DynamicMesh& m = renderer_->mesh;
  const Vec3 corners[4] = {t.edgeL, t.edgeR, r, l};
  const float across[4] = {0, 1, 1, 0};
  for (size_t k = 0; k < 4; ++k) {
    DynamicMesh::Vertex& v = m.vertices[i * 4 + k];
    v.position = corners[k] + Vec3{0, kLift, 0};
    v.normal = {0, 1, 0};
    v.uv.y = across[k];
    if (!boundsSet_) {
      m.boundsMin = m.boundsMax = v.position;
      boundsSet_ = true;
    }
    m.boundsMin = {std::min(m.boundsMin.x, v.position.x), std::min(m.boundsMin.y, v.position.y),
                   std::min(m.boundsMin.z, v.position.z)};
    m.boundsMax = {std::max(m.boundsMax.x, v.position.x), std::max(m.boundsMax.y, v.position.y),
                   std::max(m.boundsMax.z, v.position.z)};
  }
  pieces_[i].born = rt().time();
  pieces_[i].strength = strength;
  writeShade(i, shadeOf(pieces_[i], rt().time()));
  m.indexCount = used_ * 6;
  t.edgeL = l;
  t.edgeR = r;
  t.edgesKnown = true;
  t.last = to;
}

void TyreMarks::frame() {
  if (!renderer_ || pieces_.empty()) return;
  DynamicMesh& m = renderer_->mesh;
  bool changed = false;
  if (vehicle_ && rt().deltaTime() > 0) {
    forEachRollingWheel(*vehicle_, [&](size_t index, const WheelState& w) {
      if (index >= tracks_.size()) return;
      Track& t = tracks_[index];
      // The anti-lock brakes let a wheel go and grab it again many times a second: the mark runs
      // on through those pulses, as the rubber on a real stop does.
      t.heat = std::max(slipStrength(tyreSlipSpeed(w), slipFrom, slipFull), t.heat - rt().deltaTime() / 0.2f);
      float strength = t.heat;
      if (strength <= 0 || !w.grounded) {
        t.open = false;  // the strip ends; the next slide starts a new one
        return;
      }
      Vec3 at = w.contactPoint;
      if (!t.open) {
        t = Track{true, at, {}, {}, false, strength};
        return;
      }
      Vec3 d = at - t.last;
      float moved = std::sqrt(d.x * d.x + d.z * d.z);
      if (moved > segmentLength * 6) {
        t = Track{true, at, {}, {}, false, strength};  // jumped (a reset truck): no strip across the gap
        return;
      }
      if (moved >= segmentLength) {
        // A light slide leaves a faint mark, a hard one a dark mark.
        layPiece(t, at, 0.55f + 0.45f * strength);
        changed = true;
      }
    });
  }
  // Fading: a piece's vertices change only when its shade steps, a few times a second at most.
  double now = rt().time();
  for (size_t i = 0; i < used_; ++i) {
    Piece& p = pieces_[i];
    if (p.born < 0) continue;
    int shade = shadeOf(p, now);
    if (shade != p.shade) {
      writeShade(i, shade);
      changed = true;
    }
  }
  if (changed) ++m.version;
}

int TyreMarks::liveMarks() const {
  int n = 0;
  for (const Piece& p : pieces_) n += p.born >= 0 ? 1 : 0;
  return n;
}

}  // namespace zb
