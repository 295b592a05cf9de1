#include "platform/physics/bullet_physics_system.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include <BulletCollision/CollisionDispatch/btConvexConvexAlgorithm.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>

#include "platform/core/log.h"
#include "platform/physics/rigidbody.h"
#include "platform/runtime/object.h"
#include "platform/runtime/scene.h"

namespace zb {

namespace {

constexpr int kAll = btBroadphaseProxy::AllFilter;
constexpr int kDynamicMask = kAll;
constexpr int kStaticMask = kAll ^ BulletPhysicsSystem::kStaticGroup ^ BulletPhysicsSystem::kSceneTriggerGroup;
constexpr int kKinematicMask = kAll ^ BulletPhysicsSystem::kStaticGroup ^ BulletPhysicsSystem::kKinematicGroup;
constexpr int kSceneTriggerMask = BulletPhysicsSystem::kDynamicGroup | BulletPhysicsSystem::kKinematicGroup;
constexpr int kBodyTriggerMask =
    BulletPhysicsSystem::kDynamicGroup | BulletPhysicsSystem::kStaticGroup | BulletPhysicsSystem::kKinematicGroup;

constexpr float kMinHalfExtent = 0.0005f;
constexpr float kMaxMargin = 0.04f;

btVector3 toBt(Vec3 v) { return {v.x, v.y, v.z}; }
Vec3 fromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion toBt(Quat q) {
  btQuaternion r(q.x, q.y, q.z, q.w);
  btScalar l = r.length();
  return l > btScalar(1e-6) ? r / l : btQuaternion::getIdentity();
}
Quat fromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }

// A number that grows whenever the transform of `o` or of a parent up to (not including) `stop`
// changes: every object's version only ever grows.
unsigned long chainVersion(const SceneObject* o, const SceneObject* stop) {
  unsigned long v = 0;
  for (; o && o != stop; o = o->parent()) v += o->transformVersion();
  return v;
}

Vec3 lossyScale(const SceneObject& o) {
  Vec3 s{1, 1, 1};
  for (const SceneObject* p = &o; p; p = p->parent()) {
    Vec3 l = p->localScale();
    s = {s.x * std::fabs(l.x), s.y * std::fabs(l.y), s.z * std::fabs(l.z)};
  }
  return s;
}

// The object's world pose without its scale.
btTransform poseOf(const SceneObject& o) { return btTransform(toBt(o.worldRotation()), toBt(o.worldPosition())); }

struct Built {
  std::unique_ptr<btCollisionShape> shape;
  float volume = 0;
  float minHalf = 0;  // the smallest half size, for the motion sweep
};

Built buildShape(const ColliderShape& d, Vec3 s) {
  Built b;
  auto clampHalf = [](float v) { return std::max(v, kMinHalfExtent); };
  float rScale = std::max(s.x, s.z);
  switch (d.kind) {
    case ColliderShape::Box: {
      btVector3 half(clampHalf(std::fabs(d.size.x) * s.x * 0.5f), clampHalf(std::fabs(d.size.y) * s.y * 0.5f),
                     clampHalf(std::fabs(d.size.z) * s.z * 0.5f));
      auto box = std::make_unique<btBoxShape>(half);
      b.minHalf = half[half.minAxis()];
      // Bullet keeps the margin inside the box; a thin box needs a thinner margin.
      box->setMargin(std::min(kMaxMargin, 0.25f * b.minHalf));
      b.volume = 8 * half.x() * half.y() * half.z();
      b.shape = std::move(box);
      break;
    }
    case ColliderShape::Sphere: {
      float r = clampHalf(std::fabs(d.radius) * std::max(rScale, s.y));
      b.shape = std::make_unique<btSphereShape>(r);
      b.minHalf = r;
      b.volume = 4.0f / 3.0f * kPi * r * r * r;
      break;
    }
    case ColliderShape::Capsule: {
      float r = clampHalf(std::fabs(d.radius) * rScale);
      float straight = std::max(0.0f, std::fabs(d.height) * s.y - 2 * r);
      b.shape = std::make_unique<btCapsuleShape>(r, straight);
      b.minHalf = r;
      b.volume = kPi * r * r * straight + 4.0f / 3.0f * kPi * r * r * r;
      break;
    }
    case ColliderShape::Cylinder: {
      float r = clampHalf(std::fabs(d.radius) * rScale);
      float h = clampHalf(std::fabs(d.height) * s.y * 0.5f);
      auto cyl = std::make_unique<btCylinderShape>(btVector3(r, h, r));
      b.minHalf = std::min(r, h);
      cyl->setMargin(std::min(kMaxMargin, 0.25f * b.minHalf));
      b.volume = kPi * r * r * 2 * h;
      b.shape = std::move(cyl);
      break;
    }
  }
  return b;
}

uint64_t pairKey(uint32_t a, uint32_t b) {
  if (a > b) std::swap(a, b);
  return (static_cast<uint64_t>(a) << 32) | b;
}

}  // namespace

struct BulletPhysicsSystem::BodyRec {
  size_t slot = 0;  // index in bodies_
  Rigidbody* rb = nullptr;       // null: the body of one static collider
  ColliderRec* single = nullptr;  // that collider
  SceneObject* object = nullptr;
  uint64_t seen = 0;
  bool active = false;
  std::vector<ColliderRec*> children;  // compound child index -> collider
  std::vector<ColliderRec*> scanned;   // this scan's active solid colliders
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btEmptyShape> empty;
  std::unique_ptr<btRigidBody> body;
  bool inWorld = false;
  bool stepped = false;       // took part in a step since it was (re)placed
  bool movedStatic = false;   // a static collider that has moved: now a kinematic body
  bool awakeBefore = false;
  bool built = false;
  btVector3 com{0, 0, 0};
  unsigned long version = 0;
  Config config;
};

struct BulletPhysicsSystem::ColliderRec {
  size_t slot = 0;  // index in colliders_
  Collider* collider = nullptr;
  ShapeCollider* shaped = nullptr;  // null: a collider kind this backend builds no shape for
  SceneObject* object = nullptr;
  const char* type = nullptr;
  uint32_t id = 0;
  uint64_t seen = 0;
  Rigidbody* owner = nullptr;  // the nearest Rigidbody at or above the object
  bool trigger = false;
  bool active = false;

  // The shape as last built, and where it sits in its frame: the owner's object for colliders
  // of a Rigidbody, else the collider's own object.
  bool measured = false;
  ColliderShape desc;
  Vec3 scale;
  btTransform local = btTransform::getIdentity();
  unsigned long version = 0;
  Built built;

  std::unique_ptr<BodyRec> staticBody;  // a solid collider with no Rigidbody above it
  std::unique_ptr<btPairCachingGhostObject> ghost;
  bool ghostInWorld = false;
};

BulletPhysicsSystem::BulletPhysicsSystem(Scene& scene, Log* log) : scene_(scene), log_(log) { sync(); }

btDiscreteDynamicsWorld& BulletPhysicsSystem::world() {
  if (world_) return *world_;
  // Made with the first body or trigger, so the menus never pay for a world they do not use.
  // The pools are sized for a level (see kManifoldPool); past them Bullet falls back to the
  // heap, and the defaults would hold several MiB for nothing.
  btDefaultCollisionConstructionInfo pools;
  pools.m_defaultMaxPersistentManifoldPoolSize = kManifoldPool;
  pools.m_defaultMaxCollisionAlgorithmPoolSize = kManifoldPool;
  config_ = std::make_unique<btDefaultCollisionConfiguration>(pools);
  dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
  // A cylinder's flat end landing on a face gets several contact points at once, so barrels
  // stand still instead of rocking and creeping. Round shapes keep one point: extra points
  // would set them rolling.
  penetration_ = std::make_unique<btGjkEpaPenetrationDepthSolver>();
  auto flat = std::make_unique<btConvexConvexAlgorithm::CreateFunc>(penetration_.get());
  flat->m_numPerturbationIterations = 3;
  flat->m_minimumPointsPerturbationThreshold = 3;
  for (int other : {BOX_SHAPE_PROXYTYPE, CYLINDER_SHAPE_PROXYTYPE}) {
    dispatcher_->registerCollisionCreateFunc(CYLINDER_SHAPE_PROXYTYPE, other, flat.get());
    dispatcher_->registerCollisionCreateFunc(other, CYLINDER_SHAPE_PROXYTYPE, flat.get());
  }
  flatFaces_ = std::move(flat);
  broadphase_ = std::make_unique<NearLeavesBroadphase>();
  ghostPairs_ = std::make_unique<btGhostPairCallback>();
  broadphase_->getOverlappingPairCache()->setInternalGhostPairCallback(ghostPairs_.get());
  solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
  world_ = std::make_unique<StandingWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get());
  world_->setGravity(kGravity);
  return *world_;
}

bool NearLeavesBroadphase::covers(const btVector3& lo, const btVector3& hi) const {
  return gathered_ && lo.x() >= lo_.x() && lo.y() >= lo_.y() && lo.z() >= lo_.z() && hi.x() <= hi_.x() &&
         hi.y() <= hi_.y() && hi.z() <= hi_.z();
}

void NearLeavesBroadphase::gather(const btVector3& lo, const btVector3& hi) {
  // Bullet walks the moving set, then the fixed one, each depth first from the second child; an
  // overlap walk of a box holding the rays meets every leaf a ray can reach, in that same order.
  struct Collect : btDbvt::ICollide {
    std::vector<const btDbvtNode*>* out;
    void Process(const btDbvtNode* leaf) override { out->push_back(leaf); }
  } collect;
  collect.out = &leaves_;
  leaves_.clear();
  // A margin round the spot: a ray grazing a leaf's box within rounding is still within it.
  const btVector3 margin(1, 1, 1);
  const btDbvtVolume volume = btDbvtVolume::FromMM(lo - margin, hi + margin);
  for (const btDbvt& set : m_sets) set.collideTV(set.m_root, volume, collect);
  lo_ = lo;
  hi_ = hi;
  gathered_ = true;
}

void NearLeavesBroadphase::rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& rayCallback,
                                   const btVector3& aabbMin, const btVector3& aabbMax) {
  btVector3 lo = rayFrom, hi = rayFrom;
  lo.setMin(rayTo);
  hi.setMax(rayTo);
  if (!covers(lo + aabbMin, hi + aabbMax)) {
    btDbvtBroadphase::rayTest(rayFrom, rayTo, rayCallback, aabbMin, aabbMax);
    return;
  }
  // The leaf test of Bullet's walk, on the same values; a leaf it passes is handed on as there.
  btVector3 bounds[2];
  for (const btDbvtNode* leaf : leaves_) {
    bounds[0] = leaf->volume.Mins() - aabbMax;
    bounds[1] = leaf->volume.Maxs() - aabbMin;
    btScalar tmin = 1.f, lambdaMin = 0.f;
    if (btRayAabb2(rayFrom, rayCallback.m_rayDirectionInverse, rayCallback.m_signs, bounds, tmin, lambdaMin,
                   rayCallback.m_lambda_max))
      rayCallback.process(static_cast<const btBroadphaseProxy*>(leaf->data));
  }
}

void NearLeavesBroadphase::keepBox(btBroadphaseProxy* absproxy) {
  auto* proxy = static_cast<btDbvtProxy*>(absproxy);
  if (proxy->stage == STAGECOUNT) {
    // In the fixed set: Bullet would move it back into the moving one.
    setAabb(proxy, proxy->m_aabbMin, proxy->m_aabbMax, nullptr);
    return;
  }
  // The leaf holds the box already, so Bullet's update changes no volume and finds no new pair;
  // it counts the call and moves the proxy to the head of the current stage's list.
  ++m_updates_call;
  btDbvtProxy*& from = m_stageRoots[proxy->stage];
  if (proxy->links[0]) proxy->links[0]->links[1] = proxy->links[1];
  else from = proxy->links[1];
  if (proxy->links[1]) proxy->links[1]->links[0] = proxy->links[0];
  btDbvtProxy*& to = m_stageRoots[m_stageCurrent];
  proxy->links[0] = nullptr;
  proxy->links[1] = to;
  if (to) to->links[0] = proxy;
  to = proxy;
  proxy->stage = m_stageCurrent;
}

void StandingWorld::updateAabbs() {
  auto* broadphase = static_cast<NearLeavesBroadphase*>(getBroadphase());
  for (int i = 0; i < m_collisionObjects.size(); ++i) {
    btCollisionObject* o = m_collisionObjects[i];
    if (!m_forceUpdateAllAabbs && !o->isActive()) continue;
    btBroadphaseProxy* proxy = o->getBroadphaseHandle();
    if (!o->isStaticObject() || o->isKinematicObject() || !proxy) {
      updateSingleAabb(o);
      continue;
    }
    // A fixed collider: its box follows only its pose and shape, which bump its revision.
    if (o->getUserIndex3() < 0 || static_cast<size_t>(o->getUserIndex3()) >= kept_.size()) {
      o->setUserIndex3(static_cast<int>(kept_.size()));
      kept_.emplace_back();
    }
    Kept& k = kept_[static_cast<size_t>(o->getUserIndex3())];
    if (k.revision == o->getUpdateRevisionInternal() && k.proxy == proxy && k.lo == proxy->m_aabbMin &&
        k.hi == proxy->m_aabbMax) {
      broadphase->keepBox(proxy);
      continue;
    }
    updateSingleAabb(o);
    k.revision = o->getUpdateRevisionInternal();
    k.proxy = proxy;
    k.lo = proxy->m_aabbMin;
    k.hi = proxy->m_aabbMax;
  }
}

BulletPhysicsSystem::~BulletPhysicsSystem() {
  // The world touches its objects when it goes: take them out first. Components are not touched.
  for (auto& c : colliders_) {
    setGhostInWorld(*c, false);
    if (c->staticBody) removeFromWorld(*c->staticBody);
  }
  for (auto& b : bodies_) removeFromWorld(*b);
  world_.reset();
}

void BulletPhysicsSystem::logOnce(const std::string& key, const std::string& line) {
  if (log_ && logged_.insert(key).second) log_->line(line);
}

// ---- Finding colliders and bodies ----------------------------------------------------------

void BulletPhysicsSystem::sync() {
  ++scans_;
  ++epoch_;
  colliderCursor_ = bodyCursor_ = 0;
  scanObject(scene_.root(), true, nullptr);

  // Bodies whose collider set changed leave the world before the colliders they held go away.
  for (auto& b : bodies_) {
    if (b->seen != epoch_ || b->scanned != b->children) {
      removeFromWorld(*b);
      b->built = false;
    }
  }
  size_t collidersBefore = colliders_.size();
  std::erase_if(colliders_, [this](std::unique_ptr<ColliderRec>& c) {
    if (c->seen == epoch_) return false;
    dropCollider(*c);
    colliderIndex_.erase(c->collider);
    return true;
  });
  size_t before = collidersBefore + bodies_.size();
  std::erase_if(bodies_, [this](std::unique_ptr<BodyRec>& b) {
    if (b->seen == epoch_) return false;
    bodyIndex_.erase(b->rb);
    return true;
  });
  if (colliders_.size() + bodies_.size() != before) renumber();
  updateAll();
  // A scene in a runtime tells its world what changes; until it does, the records stand.
  rescan_ = !scene_.hasRuntime();
}

void BulletPhysicsSystem::updateAll() {
  for (auto& c : colliders_) {
    if (!c->shaped) continue;
    if (c->trigger)
      updateTrigger(*c);
    else if (!c->owner)
      updateStatic(*c);
  }
  for (auto& b : bodies_) updateBody(*b);
}

void BulletPhysicsSystem::keepUp() {
  if (rescan_)
    sync();
  else
    updateAll();  // moved objects, changed shapes and Rigidbody fields
}

void BulletPhysicsSystem::attached(Component& c) {
  if (roleOf(c) != Role::None) rescan_ = true;
}

void BulletPhysicsSystem::switched(Component& c) {
  if (roleOf(c) != Role::None) rescan_ = true;
}

void BulletPhysicsSystem::shownChanged(SceneObject& o) {
  if (rescan_) return;
  // Only a subtree that holds colliders or Rigidbodies changes the world.
  std::vector<const SceneObject*> todo{&o};
  while (!todo.empty()) {
    const SceneObject* cur = todo.back();
    todo.pop_back();
    for (auto& c : cur->components())
      if (roleOf(*c) != Role::None) {
        rescan_ = true;
        return;
      }
    for (auto& ch : cur->children()) todo.push_back(ch.get());
  }
}

BulletPhysicsSystem::Role BulletPhysicsSystem::roleOf(Component& c) {
  // Casting every component of every object each step is slow; the answer per type is not.
  const std::type_info* type = &typeid(c);
  for (const auto& [t, role] : roles_)
    if (t == type) return role;
  Role role = dynamic_cast<Rigidbody*>(&c) ? Role::Body : dynamic_cast<Collider*>(&c) ? Role::Shape : Role::None;
  roles_.emplace_back(type, role);
  return role;
}

void BulletPhysicsSystem::scanObject(SceneObject& o, bool shown, Rigidbody* owner) {
  shown = shown && o.shownSelf();
  bool colliders = false;
  Rigidbody* here = nullptr;  // the first Rigidbody on the object counts
  for (auto& comp : o.components()) {
    Role role = roleOf(*comp);
    colliders = colliders || role == Role::Shape;
    if (role == Role::Body && !here) {
      here = static_cast<Rigidbody*>(comp.get());
      visitBody(*here, o, shown);
    }
  }
  if (here) owner = here;
  if (colliders)
    for (auto& comp : o.components())
      if (roleOf(*comp) == Role::Shape) visitCollider(*static_cast<Collider*>(comp.get()), o, shown, owner);
  for (auto& child : o.children()) scanObject(*child, shown, owner);
}

void BulletPhysicsSystem::renumber() {
  for (size_t i = 0; i < colliders_.size(); ++i) colliders_[i]->slot = i;
  for (size_t i = 0; i < bodies_.size(); ++i) bodies_[i]->slot = i;
}

void BulletPhysicsSystem::visitBody(Rigidbody& rb, SceneObject& o, bool shown) {
  BodyRec* b = nullptr;
  // Records follow scene order, so the next one is almost always the one wanted.
  if (bodyCursor_ < bodies_.size() && bodies_[bodyCursor_]->rb == &rb) {
    b = bodies_[bodyCursor_].get();
  } else if (auto it = bodyIndex_.find(&rb); it != bodyIndex_.end()) {
    b = it->second;
  }
  if (b && b->object != &o) {  // the address now holds another Rigidbody: start afresh
    removeFromWorld(*b);
    bodyIndex_.erase(&rb);
    std::erase_if(bodies_, [b](auto& p) { return p.get() == b; });
    renumber();
    b = nullptr;
  }
  if (!b) {
    auto rec = std::make_unique<BodyRec>();
    rec->rb = &rb;
    rec->object = &o;
    rec->empty = std::make_unique<btEmptyShape>();
    btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, rec->empty.get(), btVector3(1, 1, 1));
    rec->body = std::make_unique<btRigidBody>(info);
    rec->body->setUserPointer(rec.get());
    rec->body->setUserIndex(kBodyTag);
    rec->version = chainVersion(&o, nullptr) + 1;  // differs: placed on first update
    b = rec.get();
    b->slot = bodies_.size();
    bodyIndex_[&rb] = b;
    bodies_.push_back(std::move(rec));
  }
  bodyCursor_ = b->slot + 1;
  b->seen = epoch_;
  b->active = shown && rb.enabled();
  b->scanned.clear();
}

void BulletPhysicsSystem::visitCollider(Collider& c, SceneObject& o, bool shown, Rigidbody* owner) {
  ColliderRec* r = nullptr;
  if (colliderCursor_ < colliders_.size() && colliders_[colliderCursor_]->collider == &c) {
    r = colliders_[colliderCursor_].get();
  } else if (auto it = colliderIndex_.find(&c); it != colliderIndex_.end()) {
    r = it->second;
  }
  if (r && (r->object != &o || r->type != c.typeName() || r->owner != owner || r->trigger != c.isTrigger)) {
    // Another collider at the same address, or it changed role: rebuild it from scratch.
    dropCollider(*r);
    colliderIndex_.erase(&c);
    std::erase_if(colliders_, [r](auto& p) { return p.get() == r; });
    renumber();
    r = nullptr;
  }
  if (!r) {
    auto rec = std::make_unique<ColliderRec>();
    rec->collider = &c;
    rec->shaped = dynamic_cast<ShapeCollider*>(&c);
    rec->object = &o;
    rec->type = c.typeName();
    rec->id = nextId_++;
    rec->owner = owner;
    rec->trigger = c.isTrigger;
    if (!rec->shaped)
      logOnce(std::string("shape:") + c.typeName(),
              std::string("physics: ") + c.typeName() + " has no shape in this world; ignored (" + o.path() + ")");
    r = rec.get();
    r->slot = colliders_.size();
    colliderIndex_[&c] = r;
    colliders_.push_back(std::move(rec));
  }
  colliderCursor_ = r->slot + 1;
  r->seen = epoch_;
  r->active = r->shaped && shown && c.enabled() && (!owner || owner->enabled());
  if (r->active && owner && !r->trigger) bodyIndex_[owner]->scanned.push_back(r);
}

// Measures a collider in its frame; returns true when its shape has to be built again.
static bool measure(const ShapeCollider& c, const SceneObject& o, const SceneObject& frame, ColliderShape* desc,
                    Vec3* scale, btTransform* local) {
  ColliderShape d = c.shape();
  Vec3 s = lossyScale(o);
  Vec3 worldCenter = o.worldMatrix().transformPoint(d.center);
  Quat frameRot = frame.worldRotation();
  Quat inv = frameRot.conjugate();
  Vec3 offset = inv.rotate(worldCenter - frame.worldPosition());
  btQuaternion rot = &o == &frame ? btQuaternion::getIdentity() : toBt(inv * o.worldRotation());
  *local = btTransform(rot, toBt(offset));
  bool reshape = !(d == *desc) || !(s == *scale);
  *desc = d;
  *scale = s;
  return reshape;
}

void BulletPhysicsSystem::dropCollider(ColliderRec& c) {
  setGhostInWorld(c, false);
  if (c.staticBody) removeFromWorld(*c.staticBody);
  // A Rigidbody holding this collider's shape rebuilds without it before its next step.
  for (auto& b : bodies_) {
    if (std::find(b->children.begin(), b->children.end(), &c) != b->children.end()) {
      removeFromWorld(*b);
      b->children.clear();
      b->built = false;
    }
  }
}

// ---- Keeping the world in step ---------------------------------------------------------------

void BulletPhysicsSystem::setGhostInWorld(ColliderRec& c, bool on) {
  if (!c.ghost || c.ghostInWorld == on) return;
  if (on) {
    bool onBody = c.owner != nullptr;
    world().addCollisionObject(c.ghost.get(), onBody ? kBodyTriggerGroup : kSceneTriggerGroup,
                               onBody ? kBodyTriggerMask : kSceneTriggerMask);
  } else {
    world_->removeCollisionObject(c.ghost.get());
  }
  c.ghostInWorld = on;
}

void BulletPhysicsSystem::updateTrigger(ColliderRec& c) {
  if (!c.active) {
    setGhostInWorld(c, false);
    return;
  }
  unsigned long v = chainVersion(c.object, nullptr);
  bool descChanged = !(c.shaped->shape() == c.desc);
  if (c.measured && v == c.version && !descChanged && c.ghostInWorld) return;
  bool reshape = measure(*c.shaped, *c.object, *c.object, &c.desc, &c.scale, &c.local) || !c.measured;
  c.measured = true;
  c.version = v;
  if (!c.ghost) {
    c.ghost = std::make_unique<btPairCachingGhostObject>();
    c.ghost->setCollisionFlags(c.ghost->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    c.ghost->setActivationState(DISABLE_DEACTIVATION);
    c.ghost->setUserPointer(&c);
    c.ghost->setUserIndex(kTriggerTag);
  }
  if (reshape) {
    setGhostInWorld(c, false);
    c.built = buildShape(c.desc, c.scale);
    c.ghost->setCollisionShape(c.built.shape.get());
  }
  c.ghost->setWorldTransform(poseOf(*c.object) * c.local);
  setGhostInWorld(c, true);
  world().updateSingleAabb(c.ghost.get());
}

void BulletPhysicsSystem::updateStatic(ColliderRec& c) {
  if (!c.staticBody) {
    c.staticBody = std::make_unique<BodyRec>();
    c.staticBody->single = &c;
    c.staticBody->object = c.object;
  }
  BodyRec& b = *c.staticBody;
  if (!c.active) {
    removeFromWorld(b);
    return;
  }
  unsigned long v = chainVersion(c.object, nullptr);
  bool descChanged = !(c.shaped->shape() == c.desc);
  if (c.measured && v == c.version && !descChanged && b.inWorld) return;
  bool reshape = measure(*c.shaped, *c.object, *c.object, &c.desc, &c.scale, &c.local) || !c.measured;
  c.measured = true;
  c.version = v;
  btTransform target = poseOf(*c.object) * c.local;
  if (reshape) {
    removeFromWorld(b);
    c.built = buildShape(c.desc, c.scale);
    if (!b.body) {
      btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, c.built.shape.get(), btVector3(0, 0, 0));
      // Bullet multiplies the two sides' values: 1 here lets the Rigidbody's value apply as is.
      info.m_friction = 1;
      info.m_restitution = 1;
      info.m_startWorldTransform = target;
      b.body = std::make_unique<btRigidBody>(info);
      b.body->setUserPointer(&b);
      b.body->setUserIndex(kBodyTag);
    } else {
      b.body->setCollisionShape(c.built.shape.get());
    }
  }
  bool moving = b.inWorld && b.stepped && !(b.body->getWorldTransform() == target);
  if (moving && !b.movedStatic) {
    // A static collider that moves becomes a kinematic body, so it pushes what it meets.
    removeFromWorld(b);
    b.body->setCollisionFlags((b.body->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                              btCollisionObject::CF_KINEMATIC_OBJECT);
    b.movedStatic = true;
  }
  b.body->setWorldTransform(target);
  if (!moving) {
    // Not motion: the pose it had before it ever took part (or after being shown again).
    b.body->setInterpolationWorldTransform(target);
  }
  addToWorld(b);
  if (b.movedStatic) b.body->activate(true);
  world().updateSingleAabb(b.body.get());
}

void BulletPhysicsSystem::updateBody(BodyRec& b) {
  Rigidbody& rb = *b.rb;
  if (!b.active) {
    removeFromWorld(b);
    return;
  }
  unsigned long v = chainVersion(b.object, nullptr);
  bool movedByCode = v != b.version;
  bool rebuild = !b.built || b.scanned != b.children;
  reshaped_.clear();
  for (ColliderRec* c : b.scanned) {
    unsigned long cv = chainVersion(c->object, b.object);
    bool descChanged = !(c->shaped->shape() == c->desc);
    if (c->measured && cv == c->version && !descChanged && !movedByCode) continue;
    btTransform oldLocal = c->local;
    bool reshape = measure(*c->shaped, *c->object, *b.object, &c->desc, &c->scale, &c->local) || !c->measured;
    c->measured = true;
    c->version = cv;
    if (reshape) reshaped_.push_back(c);
    if (reshape || !(oldLocal == c->local)) rebuild = true;
  }
  Config cfg;
  cfg.kinematic = rb.isKinematic;
  cfg.gravity = rb.useGravity;
  cfg.continuous = rb.continuous;
  cfg.autoCom = rb.automaticCenterOfMass;
  cfg.mass = rb.mass;
  cfg.drag = rb.drag;
  cfg.angularDrag = rb.angularDrag;
  cfg.friction = rb.friction;
  cfg.restitution = rb.restitution;
  cfg.com = rb.centerOfMass;
  if (!(cfg == b.config)) rebuild = true;
  b.config = cfg;

  if (rebuild) {
    removeFromWorld(b);  // before its old shapes go
    for (ColliderRec* c : reshaped_) c->built = buildShape(c->desc, c->scale);
    rebuildBody(b);
    b.version = v;
    addToWorld(b);
    return;
  }
  if (movedByCode) {
    btTransform target = poseOf(*b.object) * btTransform(btQuaternion::getIdentity(), b.com);
    b.body->setWorldTransform(target);
    // A kinematic body moves there within the step; anything else jumps.
    if (!cfg.kinematic || !b.stepped) b.body->setInterpolationWorldTransform(target);
    b.body->activate(true);
    world().updateSingleAabb(b.body.get());
    b.version = v;
  }
  addToWorld(b);
}

void BulletPhysicsSystem::rebuildBody(BodyRec& b) {
  Rigidbody& rb = *b.rb;
  const Config& cfg = b.config;
  b.children = b.scanned;
  b.built = true;

  float totalVolume = 0;
  btVector3 centroid(0, 0, 0);
  float minHalf = 0;
  for (ColliderRec* c : b.children) {
    totalVolume += c->built.volume;
    centroid += c->local.getOrigin() * c->built.volume;
    minHalf = minHalf == 0 ? c->built.minHalf : std::min(minHalf, c->built.minHalf);
  }
  if (cfg.autoCom) {
    b.com = totalVolume > 0 ? centroid / totalVolume : btVector3(0, 0, 0);
  } else {
    Vec3 s = lossyScale(*b.object);
    b.com = btVector3(cfg.com.x * s.x, cfg.com.y * s.y, cfg.com.z * s.z);
  }

  float mass = cfg.mass;
  if (!cfg.kinematic && !(mass > 0)) {
    logOnce("mass:" + b.object->path(), "physics: Rigidbody on " + b.object->path() + " needs a mass above 0");
    mass = 0.001f;
  }

  std::unique_ptr<btCompoundShape> compound;
  btVector3 inertia(0, 0, 0);
  bool direct = false;
  if (b.children.size() == 1) {
    btTransform t = b.children[0]->local;
    direct = (t.getOrigin() - b.com).length2() < 1e-12f && t.getRotation() == btQuaternion::getIdentity();
  }
  if (direct) {
    // One collider at the centre of mass: its own shape, which Bullet can sweep (it sweeps
    // only convex shapes, never compounds).
    b.body->setCollisionShape(b.children[0]->built.shape.get());
    b.children[0]->built.shape->calculateLocalInertia(mass, inertia);
  } else if (!b.children.empty()) {
    compound = std::make_unique<btCompoundShape>(b.children.size() > 8);
    for (ColliderRec* c : b.children) {
      btTransform t = c->local;
      t.setOrigin(t.getOrigin() - b.com);
      compound->addChildShape(t, c->built.shape.get());
      // Each child's share of the mass follows its volume; inertia about the centre of mass.
      float share = totalVolume > 0 ? mass * c->built.volume / totalVolume : mass / b.children.size();
      btVector3 li;
      c->built.shape->calculateLocalInertia(share, li);
      btMatrix3x3 r(t.getRotation());
      btMatrix3x3 i = r.scaled(li) * r.transpose();
      btVector3 d = t.getOrigin();
      inertia += btVector3(i[0][0] + share * (d.y() * d.y() + d.z() * d.z()),
                           i[1][1] + share * (d.x() * d.x() + d.z() * d.z()),
                           i[2][2] + share * (d.x() * d.x() + d.y() * d.y()));
    }
    b.body->setCollisionShape(compound.get());
  } else {
    // No solid collider: still a body (it may carry triggers), like a small ball of its mass.
    float r = 0.5f;
    inertia = btVector3(1, 1, 1) * (0.4f * mass * r * r);
    b.body->setCollisionShape(b.empty.get());
  }
  b.compound = std::move(compound);

  int flags = b.body->getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
  if (cfg.kinematic) {
    b.body->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
    b.body->setMassProps(0, btVector3(0, 0, 0));
  } else {
    b.body->setCollisionFlags(flags);
    b.body->setMassProps(mass, inertia);
  }
  b.body->updateInertiaTensor();
  if (cfg.gravity && !cfg.kinematic) {
    b.body->setFlags(b.body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    b.body->setGravity(kGravity);
  } else {
    b.body->setFlags(b.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    b.body->setGravity(btVector3(0, 0, 0));
  }
  b.body->setDamping(1 - std::exp(-std::max(0.0f, cfg.drag)), 1 - std::exp(-std::max(0.0f, cfg.angularDrag)));
  b.body->setFriction(std::max(0.0f, cfg.friction));
  b.body->setRestitution(std::clamp(cfg.restitution, 0.0f, 1.0f));
  // Bullet's defaults put slowly moving bodies to sleep; a truck parks slowly.
  b.body->setSleepingThresholds(0.05f, 0.05f);
  if (cfg.continuous && !cfg.kinematic && minHalf > 0) {
    // Only motion of more than the body's own half size in one step is swept.
    b.body->setCcdMotionThreshold(minHalf);
    b.body->setCcdSweptSphereRadius(0.9f * minHalf);
  } else {
    b.body->setCcdMotionThreshold(0);
  }
  btTransform target = poseOf(*b.object) * btTransform(btQuaternion::getIdentity(), b.com);
  b.body->setWorldTransform(target);
  b.body->setInterpolationWorldTransform(target);
  if (cfg.kinematic) {
    b.body->setLinearVelocity(btVector3(0, 0, 0));
    b.body->setAngularVelocity(btVector3(0, 0, 0));
  } else {
    b.body->setLinearVelocity(toBt(rb.velocity()));
    b.body->setAngularVelocity(toBt(rb.angularVelocity()));
  }
  b.body->setInterpolationLinearVelocity(b.body->getLinearVelocity());
  b.body->setInterpolationAngularVelocity(b.body->getAngularVelocity());
  b.body->activate(true);
}

void BulletPhysicsSystem::addToWorld(BodyRec& b) {
  if (b.inWorld || !b.body) return;
  int group, mask;
  if (!b.rb) {
    group = kStaticGroup;
    mask = kStaticMask;
  } else if (b.config.kinematic) {
    group = kKinematicGroup;
    mask = kKinematicMask;
  } else {
    group = kDynamicGroup;
    mask = kDynamicMask;
  }
  world().addRigidBody(b.body.get(), group, mask);
  b.inWorld = true;
  b.stepped = false;
}

void BulletPhysicsSystem::removeFromWorld(BodyRec& b) {
  if (!b.inWorld) return;
  world_->removeRigidBody(b.body.get());
  b.inWorld = false;
}

// ---- Stepping -------------------------------------------------------------------------------

void BulletPhysicsSystem::applyRequests() {
  for (auto& bp : bodies_) {
    BodyRec& b = *bp;
    Rigidbody& rb = *b.rb;
    btRigidBody& body = *b.body;
    bool dynamic = b.inWorld && !b.config.kinematic;
    const Rigidbody::Requests& q = rb.requests();
    if (dynamic) {
      if (q.velocitySet) body.setLinearVelocity(toBt(rb.velocity()));
      if (q.angularVelocitySet) body.setAngularVelocity(toBt(rb.angularVelocity()));
      if (q.pushed) {
        body.applyCentralForce(toBt(q.force));
        body.applyTorque(toBt(q.torque));
        body.applyCentralImpulse(toBt(q.impulse));
      }
      if (q.velocitySet || q.angularVelocitySet || q.pushed) body.activate(true);
      if (q.sleep == Rigidbody::SleepRequest::Sleep) {
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
        body.setActivationState(ISLAND_SLEEPING);
      } else if (q.sleep == Rigidbody::SleepRequest::Wake) {
        body.activate(true);
      }
    }
    // Pushes on a body that is out of the world are dropped; a set velocity waits for it.
    rb.requestsApplied(dynamic || b.config.kinematic);
    b.awakeBefore = body.isActive();
  }
}

void BulletPhysicsSystem::step(float dt, std::vector<PhysicsReport>& reports) {
  keepUp();
  applyRequests();
  if (!world_) return;  // nothing in the scene takes part in physics
  // Trigger overlaps are tested afresh each step: old points could outlive the overlap.
  for (int i = 0, n = dispatcher_->getNumManifolds(); i < n; ++i) {
    btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
    if (m->getBody0()->getUserIndex() == kTriggerTag || m->getBody1()->getUserIndex() == kTriggerTag)
      m->clearManifold();
  }
  world_->stepSimulation(dt, 1, dt);
  for (auto& c : colliders_)
    if (c->staticBody && c->staticBody->inWorld) c->staticBody->stepped = true;
  for (auto& b : bodies_)
    if (b->inWorld) b->stepped = true;
  writeBack();
  collectReports(reports);
}

void BulletPhysicsSystem::writeBack() {
  for (auto& bp : bodies_) {
    BodyRec& b = *bp;
    if (!b.inWorld) continue;
    Rigidbody& rb = *b.rb;
    const btRigidBody& body = *b.body;
    rb.setMotion(fromBt(body.getLinearVelocity()), fromBt(body.getAngularVelocity()),
                 body.getActivationState() == ISLAND_SLEEPING);
    if (b.config.kinematic || (!b.awakeBefore && rb.isSleeping())) continue;
    const btTransform& t = body.getWorldTransform();
    btVector3 origin = t.getOrigin() - t.getBasis() * b.com;
    b.object->setWorldPose(fromBt(origin), fromBt(t.getRotation()));
    b.version = chainVersion(b.object, nullptr);
  }
}

BulletPhysicsSystem::ColliderRec* BulletPhysicsSystem::colliderAt(const btCollisionObject* o, int childIndex) {
  if (o->getUserIndex() == kTriggerTag) return static_cast<ColliderRec*>(o->getUserPointer());
  if (o->getUserIndex() != kBodyTag) return nullptr;
  auto* b = static_cast<BodyRec*>(o->getUserPointer());
  if (b->single) return b->single;
  if (childIndex >= 0 && static_cast<size_t>(childIndex) < b->children.size()) return b->children[childIndex];
  return b->children.size() == 1 ? b->children[0] : nullptr;
}

Collider* BulletPhysicsSystem::colliderOfTagged(const btCollisionObject* o, int childIndex) {
  ColliderRec* c = o ? colliderAt(o, childIndex) : nullptr;
  return c ? c->collider : nullptr;
}

void BulletPhysicsSystem::collectReports(std::vector<PhysicsReport>& reports) {
  hits_.clear();
  for (int i = 0, n = dispatcher_->getNumManifolds(); i < n; ++i) {
    const btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
    for (int j = 0, np = m->getNumContacts(); j < np; ++j) {
      const btManifoldPoint& p = m->getContactPoint(j);
      float d = p.getDistance();
      if (d > kKeepDistance) continue;
      ColliderRec* ca = colliderAt(m->getBody0(), p.m_index0);
      ColliderRec* cb = colliderAt(m->getBody1(), p.m_index1);
      if (!ca || !cb || ca == cb || (ca->trigger && cb->trigger)) continue;
      if (ca->owner && ca->owner == cb->owner) continue;  // a trigger riding on its own body
      bool flip = ca->id > cb->id;
      hits_.push_back({pairKey(ca->id, cb->id), static_cast<uint32_t>(hits_.size()), flip ? cb : ca, flip ? ca : cb, d,
                       (p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f,
                       flip ? -p.m_normalWorldOnB : p.m_normalWorldOnB, p.m_appliedImpulse});
    }
  }
  // Gathered by pair without a map (whose nodes a step would allocate): sorted by pair, each
  // pair's points summed in the order they came, the pairs then put back in the order of their
  // first point, so the sums and the reports' order are those of a walk through the manifolds.
  std::sort(hits_.begin(), hits_.end(),
            [](const PointHit& x, const PointHit& y) { return x.key != y.key ? x.key < y.key : x.order < y.order; });
  pairs_.clear();
  for (size_t i = 0; i < hits_.size(); ++i) {
    const PointHit& p = hits_[i];
    if (i == 0 || hits_[i - 1].key != p.key) {
      pairs_.push_back({p.a, p.b, p.distance});
      pairs_.back().first = p.order;
    }
    PairHit& h = pairs_.back();
    h.minDistance = std::min(h.minDistance, p.distance);
    if (p.distance <= kBeginDistance) {
      h.point += p.point;
      h.normal += p.normal;
      h.impulse += p.impulse;
      ++h.near;
    }
  }
  std::sort(pairs_.begin(), pairs_.end(), [](const PairHit& x, const PairHit& y) { return x.first < y.first; });

  auto tell = [&reports](PhysicsReport::Kind kind, ColliderRec& self, ColliderRec& other, const btVector3& point,
                         const btVector3& normal, float impulse, bool toBody) {
    PhysicsReport r;
    r.kind = kind;
    r.receiver = self.object;
    r.contact.otherCollider = other.collider;
    r.contact.otherObject = other.object;
    r.contact.point = fromBt(point);
    r.contact.normal = fromBt(normal);
    r.contact.impulse = impulse;
    reports.push_back(r);
    if (toBody && self.owner && &self.owner->object() != self.object) {
      r.receiver = &self.owner->object();
      reports.push_back(r);
    }
  };

  touchingNext_.clear();
  for (PairHit& h : pairs_) {
    btVector3 point = h.near ? h.point / static_cast<float>(h.near) : btVector3(0, 0, 0);
    btVector3 normal = h.normal.length2() > 0 ? h.normal.normalized() : btVector3(0, 0, 0);
    if (h.a->trigger || h.b->trigger) {
      if (h.minDistance > 0) continue;  // only the bounding boxes meet
      ColliderRec& trig = h.a->trigger ? *h.a : *h.b;
      ColliderRec& other = h.a->trigger ? *h.b : *h.a;
      btVector3 towardOther = &other == h.a ? normal : -normal;
      tell(PhysicsReport::TriggerStay, other, trig, point, towardOther, 0, true);
      tell(PhysicsReport::TriggerStay, trig, other, point, -towardOther, 0, false);
      continue;
    }
    uint64_t key = pairKey(h.a->id, h.b->id);
    bool was = std::binary_search(touching_.begin(), touching_.end(), key);
    if (!was && h.minDistance > kBeginDistance) continue;
    touchingNext_.push_back(key);
    if (was) continue;
    tell(PhysicsReport::ContactBegin, *h.a, *h.b, point, normal, h.impulse, true);
    tell(PhysicsReport::ContactBegin, *h.b, *h.a, point, -normal, h.impulse, true);
  }
  std::sort(touchingNext_.begin(), touchingNext_.end());
  touching_.swap(touchingNext_);
}

// ---- Queries --------------------------------------------------------------------------------

btRigidBody* BulletPhysicsSystem::bodyOf(const Rigidbody& rb) {
  auto it = bodyIndex_.find(&rb);
  if (it == bodyIndex_.end()) {
    sync();
    it = bodyIndex_.find(&rb);
  }
  return it == bodyIndex_.end() ? nullptr : it->second->body.get();
}

btVector3 BulletPhysicsSystem::centerOfMassOf(const Rigidbody& rb) {
  auto it = bodyIndex_.find(&rb);
  return it == bodyIndex_.end() ? btVector3(0, 0, 0) : it->second->com;
}

}  // namespace zb
