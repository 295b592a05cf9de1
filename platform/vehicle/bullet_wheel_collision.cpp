/*
 * Answers a wheel's suspension ray from a Bullet world, and carries a body's state between Bullet
 * and the plain BodyState. castRay() first makes sure the broadphase leaves near the ray are
 * gathered, then runs a WheelRay, which crosses boxes itself while Bullet tests the other shapes,
 * and fills the hit from the nearer of the two results. Around a step, bodyStateOf() copies the
 * state out and setBodyVelocities() writes back the velocities alone.
 */
#include "platform/vehicle/bullet_wheel_collision.h"

#include <algorithm>
#include <cmath>

#include <btBulletDynamicsCommon.h>

#include "platform/physics/bullet_physics_system.h"
#include "platform/runtime/object.h"

namespace zb {

namespace {

btVector3 toBt(Vec3 v) { return {v.x, v.y, v.z}; }
Vec3 fromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }

// The exact crossing of a ray with a box. Bullet's ray test against convex shapes is off by up
// to a couple of centimetres from one step to the next, which shook a standing truck.
bool rayBox(const btTransform& pose, const btVector3& half, const btVector3& from, const btVector3& to,
            float* fraction, btVector3* normal) {
  // In the box's own frame its faces are square to the axes, so each axis can be tested alone. The
  // move keeps lengths, so fractions along the ray mean the same in both frames.
  btTransform inv = pose.inverse();
  btVector3 o = inv * from, d = inv.getBasis() * (to - from);
  float tmin = -1e30f, tmax = 1e30f;
  int axis = -1;
  float sign = 1;
  for (int i = 0; i < 3; ++i) {
    // A ray parallel to this pair of faces never crosses them: it either misses outright or gets
    // no limit from this axis. This also keeps a near-zero divisor out of the next step.
    if (std::fabs(d[i]) < 1e-9f) {
      if (std::fabs(o[i]) > half[i]) return false;
      continue;
    }
    // With half 0.5, a start at 2 and a direction of -4, t1 is 0.625 and t2 is 0.375; the swap
    // makes 0.375 the entry, through the + face.
    float t1 = (-half[i] - o[i]) / d[i], t2 = (half[i] - o[i]) / d[i];
    float s = -1;  // entering through the -half face
    if (t1 > t2) {
      std::swap(t1, t2);
      s = 1;
    }
    if (t1 > tmin) {
      tmin = t1;
      axis = i;
      sign = s;
    }
    tmax = std::min(tmax, t2);
  }
  // A miss when the last entry comes after the first exit, when the box lies behind the start, or
  // when it begins beyond the ray's end.
  if (tmin > tmax || tmax < 0 || tmin > 1) return false;
  btVector3 n(0, 0, 0);
  // A negative tmin means no face was entered within the ray; the fraction then becomes 0.
  if (axis >= 0 && tmin >= 0) n[axis] = sign;
  else n = inv.getBasis() * (from - to).normalized();  // starting inside: straight back up the ray
  *fraction = std::max(tmin, 0.0f);
  *normal = pose.getBasis() * n;
  return true;
}

// A suspension ray: the closest solid thing, never a trigger, the body itself or a body it is
// told to pass through (its own trailer). Boxes, and compounds made only of boxes, are crossed
// exactly here; Bullet's own ray test handles every other shape.
struct WheelRay : btCollisionWorld::ClosestRayResultCallback {
  WheelRay(const btVector3& from, const btVector3& to, const btCollisionObject* self)
      : ClosestRayResultCallback(from, to), from(from), to(to), self(self) {
    m_collisionFilterGroup = btBroadphaseProxy::DefaultFilter;
    // AllFilter has every bit set, so the XOR clears just the trigger groups.
    m_collisionFilterMask = btBroadphaseProxy::AllFilter ^ BulletPhysicsSystem::kTriggerGroups;
  }
  // Bullet asks this for each candidate before testing its shape. A box is measured here as a side
  // effect and then refused, so Bullet does not test it again; the box results are mutable because
  // this override is const.
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    if (!ClosestRayResultCallback::needsCollision(proxy)) return false;
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (o == self || !o->hasContactResponse() || !self->checkCollideWith(o)) return false;
    const btCollisionShape* shape = o->getCollisionShape();
    if (!shape) return false;
    if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
      exact(o, -1, o->getWorldTransform(), static_cast<const btBoxShape*>(shape));
      return false;
    }
    if (shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
      auto* compound = static_cast<const btCompoundShape*>(shape);
      // One child that is not a box sends the whole compound to Bullet, so all children are
      // checked before any is crossed.
      for (int i = 0; i < compound->getNumChildShapes(); ++i)
        if (compound->getChildShape(i)->getShapeType() != BOX_SHAPE_PROXYTYPE) return true;
      for (int i = 0; i < compound->getNumChildShapes(); ++i)
        exact(o, i, o->getWorldTransform() * compound->getChildTransform(i),
              static_cast<const btBoxShape*>(compound->getChildShape(i)));
      return false;
    }
    return true;
  }
  void exact(const btCollisionObject* o, int child, const btTransform& pose, const btBoxShape* box) const {
    float f;
    btVector3 n;
    if (rayBox(pose, box->getHalfExtentsWithMargin(), from, to, &f, &n) && f < boxFraction) {
      boxFraction = f;
      boxNormal = n;
      boxObject = o;
      boxChild = child;
    }
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    // Bullet reports only hits nearer than the last, so the index left at the end belongs to the
    // closest one. For a compound it is the child's index, for a mesh the triangle's.
    childIndex = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
  }
  // The closest hit of either kind.
  bool closest(float* fraction, btVector3* normal, const btCollisionObject** object, int* child) const {
    // Both fractions run along the same ray and compare directly; on a tie the box wins.
    bool bullet = hasHit() && (!boxObject || m_closestHitFraction < boxFraction);
    if (bullet) {
      *fraction = m_closestHitFraction;
      *normal = m_hitNormalWorld;
      *object = m_collisionObject;
      *child = childIndex;
      return true;
    }
    if (!boxObject) return false;
    *fraction = boxFraction;
    *normal = boxNormal;
    *object = boxObject;
    *child = boxChild;
    return true;
  }
  btVector3 from, to;
  const btCollisionObject* self;
  int childIndex = -1;
  // Starts beyond 1, the largest fraction rayBox() returns, so the first box hit is always taken.
  mutable float boxFraction = 2;
  mutable btVector3 boxNormal{0, 1, 0};
  mutable const btCollisionObject* boxObject = nullptr;
  mutable int boxChild = -1;
};

}  // namespace

// How far round a wheel's ray the leaves are gathered: its other rays, and those of the wheel
// beside it, then find them gathered.
constexpr float kNearLeavesReach = 3;  // m

BulletWheelCollision::BulletWheelCollision(btCollisionWorld& world, const btCollisionObject* self,
                                           SurfaceLookup* surfaces, bool nearLeaves)
    : world_(world), self_(self), surfaces_(surfaces) {
  // Stays null when the world uses another kind of broadphase; castRay() then skips the gathering.
  if (nearLeaves) near_ = dynamic_cast<NearLeavesBroadphase*>(world.getBroadphase());
}

BulletWheelCollision::~BulletWheelCollision() {
  // Uses the world's broadphase, so with near_ set the world must outlive this object.
  if (near_) near_->release();
}

bool BulletWheelCollision::castRay(Vec3 from, Vec3 to, WheelHit* hit) {
  btVector3 a = toBt(from), b = toBt(to);
  if (near_) {
    btVector3 lo = a, hi = a;
    lo.setMin(b);
    hi.setMax(b);
    if (!near_->covers(lo, hi)) {
      const btVector3 reach(kNearLeavesReach, kNearLeavesReach, kNearLeavesReach);
      // A ray from (10, 1, 5) to (10, 0.2, 5) gathers x 7 to 13, y -2.8 to 4 and z 2 to 8; later
      // rays inside what is gathered skip this.
      near_->gather(lo - reach, hi + reach);
    }
  }
  WheelRay ray(a, b, self_);
  world_.rayTest(a, b, ray);
  float fraction;
  btVector3 normal;
  const btCollisionObject* object;
  int child;
  // On a miss `hit` is left untouched, so callers must go by the return value.
  if (!ray.closest(&fraction, &normal, &object, &child)) return false;
  hit->fraction = fraction;
  btVector3 point = a + (b - a) * fraction;
  hit->point = fromBt(point);
  hit->normal = normal.length2() > 0 ? fromBt(normal.normalized()) : normalize(from - to);
  // Stays zero for an object that is not a rigid body, where upcast() gives null.
  hit->groundVelocity = {};
  if (const btRigidBody* other = btRigidBody::upcast(object))
    hit->groundVelocity = fromBt(other->getVelocityInLocalPoint(point - other->getCenterOfMassPosition()));
  const Collider* c = BulletPhysicsSystem::colliderOfTagged(object, child);
  // Without a lookup the surface is searched for from the collider's object upwards; if none is
  // found, the default friction applies.
  const GroundSurface* g = surfaces_ ? surfaces_->of(c) : c ? c->object().getInParent<GroundSurface>() : nullptr;
  hit->surface = g ? g->friction() : SurfaceFriction{};
  return true;
}

// Bullet places a body's origin at its centre of mass, so the caller must supply where that lies
// in the object's own frame; pointToWorld() depends on it.
BodyState bodyStateOf(const btRigidBody& body, const btVector3& centreLocal) {
  BodyState s;
  const btTransform& x = body.getWorldTransform();
  btQuaternion q = x.getRotation();
  s.centre = fromBt(x.getOrigin());
  s.rotation = Quat(q.x(), q.y(), q.z(), q.w());
  s.centreLocal = fromBt(centreLocal);
  s.velocity = fromBt(body.getLinearVelocity());
  s.angularVelocity = fromBt(body.getAngularVelocity());
  s.inverseMass = body.getInvMass();
  const btMatrix3x3& inv = body.getInvInertiaTensorWorld();
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) s.inverseInertia.m[r][c] = inv[r][c];
  s.gravity = fromBt(body.getGravity());
  return s;
}

// Overwrites both velocities, so any change made directly to the body's velocity since
// bodyStateOf() is lost. Changes to the state's position or rotation are not carried back.
void setBodyVelocities(btRigidBody& body, const BodyState& s) {
  body.setLinearVelocity(toBt(s.velocity));
  body.setAngularVelocity(toBt(s.angularVelocity));
}

}  // namespace zb
