#include "platform/runtime/object.h"

#include <cmath>

#include "platform/runtime/runtime.h"

namespace zb {

SceneObject::~SceneObject() {
  // Components go before children so a component never sees a half-destroyed subtree.
  components_.clear();
  children_.clear();
}

std::string SceneObject::path() const {
  std::string p;
  appendPath(p);
  return p;
}

void SceneObject::appendPath(std::string& out) const {
  // Children of the root have no prefix.
  if (parent_ && parent_->parent_) {
    parent_->appendPath(out);
    out += '/';
  }
  out += name_;
}

bool SceneObject::shown() const {
  // Asked of every component several times a frame; the answer holds until the scene shows or
  // hides something.
  if (scene_ && shownKeptAt_ == scene_->shownVersion()) return shownKept_;
  bool on = true;
  for (const SceneObject* o = this; o && on; o = o->parent_) on = o->shown_;
  if (scene_) {
    shownKept_ = on;
    shownKeptAt_ = scene_->shownVersion();
  }
  return on;
}

void SceneObject::setShown(bool on) {
  if (shown_ == on) return;
  shown_ = on;
  if (scene_) scene_->noteShownChanged();
  // Either way the loop looks again: switched on starts, switched off hears disabled().
  if (runtime_) runtime_->noteShown(*this);
}

SceneObject* SceneObject::addChild(std::unique_ptr<SceneObject> child) {
  child->parent_ = this;
  child->forgetWorld();  // worked out under no parent
  SceneObject* raw = child.get();
  children_.push_back(std::move(child));
  if (scene_) {
    raw->attach(scene_, runtime_);
    if (runtime_) runtime_->noteJoined(*raw);
  }
  return raw;
}

SceneObject* SceneObject::find(std::string_view path) const {
  const SceneObject* cur = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const SceneObject* next = nullptr;
    for (auto& c : cur->children_)
      if (c->name_ == part) {
        next = c.get();
        break;
      }
    if (!next) return nullptr;
    cur = next;
    if (slash == std::string_view::npos) break;
    path = path.substr(slash + 1);
  }
  return const_cast<SceneObject*>(cur);
}

SceneObject* SceneObject::findDescendant(std::string_view name) const {
  for (auto& c : children_) {
    if (c->name_ == name) return c.get();
    if (SceneObject* d = c->findDescendant(name)) return d;
  }
  return nullptr;
}

Component* SceneObject::addComponent(std::unique_ptr<Component> c) {
  c->object_ = this;
  c->runtime_ = runtime_;
  Component* raw = c.get();
  components_.push_back(std::move(c));
  if (runtime_ && scene_) runtime_->noteAttached(*raw);
  return raw;
}

void SceneObject::attach(Scene* scene, Runtime* rt) {
  scene_ = scene;
  shownKeptAt_ = 0;  // kept against another scene's count, or under another parent
  runtime_ = rt;
  for (auto& c : components_) c->runtime_ = rt;
  for (auto& ch : children_) ch->attach(scene, rt);
}

Runtime* SceneObject::runtime() const { return runtime_; }

// Euler angles (degrees) of a quaternion, for the order z, then x, then y.
static Vec3 eulerFromQuat(Quat q) {
  // Rotation matrix elements of q.
  float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  float m01 = 2 * (xy - wz), m02 = 2 * (xz + wy);
  float m10 = 2 * (xy + wz), m11 = 1 - 2 * (xx + zz), m12 = 2 * (yz - wx);
  float m20 = 2 * (xz - wy), m22 = 1 - 2 * (xx + yy);
  (void)m01;
  (void)m10;
  (void)m20;
  float sx = -m12;
  if (sx > 1) sx = 1;
  if (sx < -1) sx = -1;
  float x = std::asin(sx);
  float y, z;
  if (std::fabs(sx) < 0.9999f) {
    y = std::atan2(m02, m22);
    z = std::atan2(2 * (xy + wz), m11);
  } else {
    y = std::atan2(-(2 * (xz - wy)), 1 - 2 * (yy + zz));
    z = 0;
  }
  auto wrap = [](float deg) {
    while (deg < 0) deg += 360;
    while (deg >= 360) deg -= 360;
    return deg;
  };
  return {wrap(x * kRadToDeg), wrap(y * kRadToDeg), wrap(z * kRadToDeg)};
}

void SceneObject::setLocalRotationQuat(Quat q) {
  quat_ = q;
  hasQuat_ = true;
  hasEuler_ = false;
  ++transformVersion_;
}

Vec3 SceneObject::localRotation() const {
  if (!hasEuler_) {
    rotation_ = eulerFromQuat(quat_);
    hasEuler_ = true;
  }
  return rotation_;
}

Quat SceneObject::localRotationQuat() const {
  if (!hasQuat_) {
    quat_ = Quat::fromEulerDeg(rotation_);
    hasQuat_ = true;
  }
  return quat_;
}

Mat4 SceneObject::localMatrix() const { return Mat4::trs(position_, localRotationQuat(), scale_); }

unsigned long SceneObject::transformStamp() const {
  unsigned long sum = 1;
  for (const SceneObject* o = this; o; o = o->parent_) sum += o->transformVersion_;
  return sum;
}

void SceneObject::forgetWorld() {
  worldAt_ = worldRotationAt_ = 0;
  for (auto& ch : children_) ch->forgetWorld();
}

// Asked for many times a step (colliders, cameras, the renderer) of objects that mostly stand
// still: worked out again only after a change on the way up. Worked out as before, from the top
// down in the same order, so the numbers are the same.
Mat4 SceneObject::worldMatrix() const {
  const unsigned long at = transformStamp();
  if (worldAt_ == at) return world_;
  Mat4 m = localMatrix();
  for (const SceneObject* p = parent_; p; p = p->parent_) m = p->localMatrix() * m;
  world_ = m;
  worldAt_ = at;
  return m;
}

Vec3 SceneObject::worldPosition() const { return worldMatrix().transformPoint({0, 0, 0}); }

Quat SceneObject::worldRotation() const {
  const unsigned long at = transformStamp();
  if (worldRotationAt_ == at) return worldRotation_;
  Quat q = localRotationQuat();
  for (const SceneObject* p = parent_; p; p = p->parent_) q = p->localRotationQuat() * q;
  worldRotation_ = q;
  worldRotationAt_ = at;
  return q;
}

void SceneObject::setWorldPose(Vec3 position, Quat rotation) {
  if (!parent_) {
    position_ = position;
    setLocalRotationQuat(rotation);
    return;
  }
  // Parents are taken as unscaled for the rotation part; scaled parents only scale positions.
  Mat4 pw = parent_->worldMatrix();
  Quat pr = parent_->worldRotation();
  Vec3 d = position - pw.transformPoint({0, 0, 0});
  Vec3 local = pr.conjugate().rotate(d);
  Vec3 ps = parent_->localScale();
  for (const SceneObject* p = parent_->parent_; p; p = p->parent_) {
    Vec3 s = p->localScale();
    ps = {ps.x * s.x, ps.y * s.y, ps.z * s.z};
  }
  position_ = {ps.x != 0 ? local.x / ps.x : 0, ps.y != 0 ? local.y / ps.y : 0, ps.z != 0 ? local.z / ps.z : 0};
  setLocalRotationQuat(pr.conjugate() * rotation);
}

}  // namespace zb
