/*
 * Gives platform code the Bullet objects behind a scene and casts rays that meet solid things
 * only. The accessors all go through systemOf, so a missing scene, missing physics or another
 * backend ends in null or a zero vector. raycastSolid runs a filtering callback over the world and
 * turns the closest hit into a SolidRayHit, and the vehicle raycaster reuses it for its wheels.
 */
#include "platform/physics/bullet_world.h"

#include "platform/physics/bullet_physics_system.h"
#include "platform/physics/rigidbody.h"
#include "platform/runtime/object.h"
#include "platform/runtime/scene.h"

namespace zb {

// dynamic_cast yields null both for a null physics pointer and for another backend, so callers
// need one check.
static BulletPhysicsSystem* systemOf(Scene* scene) {
  return scene ? dynamic_cast<BulletPhysicsSystem*>(scene->physics()) : nullptr;
}

btDiscreteDynamicsWorld* bulletWorld(Scene& scene) {
  BulletPhysicsSystem* s = systemOf(&scene);
  return s ? &s->world() : nullptr;
}

btRigidBody* bulletBody(Rigidbody& rb) {
  BulletPhysicsSystem* s = systemOf(rb.object().scene());
  return s ? s->bodyOf(rb) : nullptr;
}

btVector3 bulletCenterOfMass(Rigidbody& rb) {
  BulletPhysicsSystem* s = systemOf(rb.object().scene());
  return s ? s->centerOfMassOf(rb) : btVector3(0, 0, 0);
}

namespace {

struct SolidRayCallback : btCollisionWorld::ClosestRayResultCallback {
  SolidRayCallback(const btVector3& from, const btVector3& to, const btCollisionObject* ignore)
      : ClosestRayResultCallback(from, to), ignore(ignore) {
    m_collisionFilterGroup = btBroadphaseProxy::DefaultFilter;
    // AllFilter has every bit set, so the XOR clears just the trigger bits.
    m_collisionFilterMask = btBroadphaseProxy::AllFilter ^ BulletPhysicsSystem::kTriggerGroups;
  }
  // Runs before the exact shape test, so a rejected object can't hide a solid one behind it.
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    if (!ClosestRayResultCallback::needsCollision(proxy)) return false;
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return o != ignore && o->hasContactResponse();
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    // For a compound body the triangle index names the child that was hit.
    childIndex = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
  }
  const btCollisionObject* ignore;
  int childIndex = -1;
};

}  // namespace

SolidRayHit raycastSolid(btCollisionWorld& world, const btVector3& from, const btVector3& to,
                         const btCollisionObject* ignore) {
  SolidRayCallback cb(from, to, ignore);
  world.rayTest(from, to, cb);
  SolidRayHit hit;
  if (!cb.hasHit()) return hit;
  hit.hit = true;
  hit.point = cb.m_hitPointWorld;
  // Normalizing divides by the length, so a zero normal is passed on as it is.
  hit.normal = cb.m_hitNormalWorld.length2() > 0 ? cb.m_hitNormalWorld.normalized() : cb.m_hitNormalWorld;
  hit.fraction = cb.m_closestHitFraction;
  hit.object = cb.m_collisionObject;
  if (hit.object && (hit.object->getUserIndex() == BulletPhysicsSystem::kBodyTag ||
                     hit.object->getUserIndex() == BulletPhysicsSystem::kTriggerTag)) {
    // Only worlds made by BulletPhysicsSystem tag their objects this way.
    hit.collider = BulletPhysicsSystem::colliderOfTagged(hit.object, cb.childIndex);
  }
  return hit;
}

// Null tells Bullet's vehicle that the wheel touches nothing, and result is then left unwritten. A
// closest hit that isn't a rigid body also counts as a miss.
void* SolidVehicleRaycaster::castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) {
  SolidRayHit hit = raycastSolid(world_, from, to, chassis_);
  if (!hit.hit) return nullptr;
  const btRigidBody* body = btRigidBody::upcast(hit.object);
  if (!body) return nullptr;
  result.m_hitPointInWorld = hit.point;
  result.m_hitNormalInWorld = hit.normal;
  result.m_distFraction = hit.fraction;
  return const_cast<btRigidBody*>(body);
}

}  // namespace zb
