// The Bullet world of one scene. It finds the scene's colliders and Rigidbodies, keeps the world
// in step with their objects (shown, hidden, moved, resized), steps it, writes moving bodies back
// and turns the world's contacts into trigger-stay and contact-begin reports. It searches the
// scene when it starts and again only after the runtime told it of a collider or Rigidbody added,
// switched on or off, or shown or hidden with its object; between those it only follows the
// records it has (poses, shapes, fields).
//
// Platform code only: this header brings in Bullet. Game code sees PhysicsSystem and the
// components; platform code reaches the world through bullet_world.h.
#pragma once

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionDispatch/btGhostObject.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/physics/colliders.h"
#include "platform/physics/physics_system.h"

namespace zb {

class Log;
class Rigidbody;
class Scene;
class SceneObject;

// Bullet's broadphase, which can also gather the leaves near a spot (the wheels of one body)
// once, so that the short rays cast there test those few leaves instead of walking the whole tree
// for each ray. The leaves are gathered in the order Bullet's own ray walk meets them and tested
// with its own ray-box test, so every ray reaches the same objects in the same order as before;
// a ray that leaves the spot, and every ray while nothing is gathered, walks the tree as ever.
class NearLeavesBroadphase : public btDbvtBroadphase {
 public:
  NearLeavesBroadphase() { leaves_.reserve(64); }
  // Whether rays within [lo, hi] are answered from the gathered leaves.
  bool covers(const btVector3& lo, const btVector3& hi) const;
  // Gathers the leaves that meet [lo, hi]; valid until release() or any change of the tree.
  void gather(const btVector3& lo, const btVector3& hi);
  void release() { gathered_ = false; }
  // What Bullet's box update does for a proxy given the box it already has: it takes its place in
  // the current stage again (so it stays in the moving set, as it would), and nothing else.
  void keepBox(btBroadphaseProxy* proxy);
  void rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& rayCallback,
               const btVector3& aabbMin = btVector3(0, 0, 0), const btVector3& aabbMax = btVector3(0, 0, 0)) override;

 private:
  bool gathered_ = false;
  btVector3 lo_, hi_;
  std::vector<const btDbvtNode*> leaves_;
};

// Bullet's world, but a fixed collider's box is worked out again only once it was placed or
// reshaped since the last one: Bullet works out every object's box each step, and a yard's
// hundred fixed colliders stand still. One that stands keeps its box and is given to the
// broadphase as if Bullet had worked it out again, so the tree, every pair and every ray are the
// same as before.
class StandingWorld : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
  void updateAabbs() override;

 private:
  struct Kept {
    int revision = -1;
    const btBroadphaseProxy* proxy = nullptr;
    btVector3 lo{0, 0, 0}, hi{0, 0, 0};
  };
  std::vector<Kept> kept_;  // by the object's third user index
};

class BulletPhysicsSystem : public PhysicsSystem {
 public:
  // Collision groups. Scene triggers (not under a Rigidbody) meet only bodies that move with a
  // Rigidbody, so the ground lying under a goal pad reports nothing.
  static constexpr int kDynamicGroup = btBroadphaseProxy::DefaultFilter;
  static constexpr int kStaticGroup = btBroadphaseProxy::StaticFilter;
  static constexpr int kKinematicGroup = btBroadphaseProxy::KinematicFilter;
  static constexpr int kSceneTriggerGroup = btBroadphaseProxy::SensorTrigger;
  static constexpr int kBodyTriggerGroup = 64;
  static constexpr int kTriggerGroups = kSceneTriggerGroup | kBodyTriggerGroup;

  // A contact begins when the shapes come within this distance; once begun it lasts while they
  // stay within kKeepDistance, so resting jitter does not report again.
  static constexpr float kBeginDistance = 0.005f;
  static constexpr float kKeepDistance = 0.02f;

  // What a world object's user index says its user pointer is.
  enum : int { kBodyTag = 1, kTriggerTag = 2 };
  // Contact manifolds and collision algorithms held ready in the world's pools. The wheels are
  // rays, so a level touches little: the shipped levels, driven to their wins, never hold more
  // than two manifolds and three pairs at once. Past the pools Bullet takes from the heap; a
  // pool entry is made ready when the world is, so a larger pool costs every level's start.
  static constexpr int kManifoldPool = 64;
  static inline const btVector3 kGravity{0, -9.81f, 0};

  BulletPhysicsSystem(Scene& scene, Log* log);
  ~BulletPhysicsSystem() override;
  BulletPhysicsSystem(const BulletPhysicsSystem&) = delete;
  BulletPhysicsSystem& operator=(const BulletPhysicsSystem&) = delete;

  void step(float dt, std::vector<PhysicsReport>& reports) override;
  void attached(Component& c) override;
  void switched(Component& c) override;
  void shownChanged(SceneObject& o) override;

  // Searches the whole scene and brings the world in line with it. Objects moved since the last
  // step move their static colliders as kinematic bodies; Rigidbodies moved by code jump there.
  void sync();
  // What step() does first: sync() when the runtime reported a change (or the scene has no
  // runtime to report one), else only the known records are brought up to date.
  void keepUp();

  // The world, made on first use: a scene without bodies or triggers never has one.
  btDiscreteDynamicsWorld& world();
  bool hasWorld() const { return world_ != nullptr; }
  // The body of `rb` (the same one for as long as the Rigidbody is in the scene), or null when
  // the Rigidbody is not in this scene.
  btRigidBody* bodyOf(const Rigidbody& rb);
  // Where the body's frame (its centre of mass) sits in the object's unscaled frame.
  btVector3 centerOfMassOf(const Rigidbody& rb);
  // The collider that an object of such a world and a compound child index stand for; null for
  // objects this class did not make.
  static Collider* colliderOfTagged(const btCollisionObject* o, int childIndex);

  size_t colliderCount() const { return colliders_.size(); }
  // How often the whole scene was searched (the start included).
  size_t scans() const { return scans_; }
  size_t objectsInWorld() const { return world_ ? static_cast<size_t>(world_->getNumCollisionObjects()) : 0; }

 private:
  struct BodyRec;
  struct ColliderRec;
  struct Config {
    bool kinematic = false, gravity = true, continuous = true, autoCom = true;
    float mass = 1, drag = 0, angularDrag = 0, friction = 0, restitution = 0;
    Vec3 com;
    bool operator==(const Config&) const = default;
  };
  struct PairHit {
    ColliderRec* a;  // the one with the lower id
    ColliderRec* b;
    float minDistance;
    btVector3 point{0, 0, 0};
    btVector3 normal{0, 0, 0};  // from b towards a
    float impulse = 0;
    int near = 0;  // points within kBeginDistance
    uint32_t first = 0;  // the place of its first point among the step's points
  };

  enum class Role { None, Body, Shape };
  Role roleOf(Component& c);
  void renumber();
  void updateAll();
  void scanObject(SceneObject& o, bool shown, Rigidbody* owner);
  void visitBody(Rigidbody& rb, SceneObject& o, bool shown);
  void visitCollider(Collider& c, SceneObject& o, bool shown, Rigidbody* owner);
  void updateTrigger(ColliderRec& c);
  void updateStatic(ColliderRec& c);
  void updateBody(BodyRec& b);
  void rebuildBody(BodyRec& b);
  void applyRequests();
  void writeBack();
  void collectReports(std::vector<PhysicsReport>& reports);
  void addToWorld(BodyRec& b);
  void removeFromWorld(BodyRec& b);
  void setGhostInWorld(ColliderRec& c, bool on);
  void dropCollider(ColliderRec& c);
  static ColliderRec* colliderAt(const btCollisionObject* o, int childIndex);
  void logOnce(const std::string& key, const std::string& line);

  Scene& scene_;
  Log* log_;
  std::unique_ptr<btDefaultCollisionConfiguration> config_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btConvexPenetrationDepthSolver> penetration_;
  std::unique_ptr<btCollisionAlgorithmCreateFunc> flatFaces_;
  std::unique_ptr<NearLeavesBroadphase> broadphase_;
  std::unique_ptr<btGhostPairCallback> ghostPairs_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<btDiscreteDynamicsWorld> world_;

  // Records in the order they were found (scene order), which keeps runs repeatable.
  std::vector<std::unique_ptr<ColliderRec>> colliders_;
  std::vector<std::unique_ptr<BodyRec>> bodies_;  // one per Rigidbody
  std::unordered_map<const Collider*, ColliderRec*> colliderIndex_;
  std::unordered_map<const Rigidbody*, BodyRec*> bodyIndex_;
  std::vector<std::pair<const std::type_info*, Role>> roles_;
  size_t colliderCursor_ = 0, bodyCursor_ = 0;
  uint64_t epoch_ = 0;
  uint32_t nextId_ = 1;
  bool rescan_ = true;
  size_t scans_ = 0;

  std::vector<ColliderRec*> reshaped_;
  // One contact point of a step, before the points are gathered by pair.
  struct PointHit {
    uint64_t key;
    uint32_t order;  // its place among the step's points
    ColliderRec* a;  // as in PairHit
    ColliderRec* b;
    float distance;
    btVector3 point, normal;  // normal from b towards a
    float impulse;
  };
  // Kept from step to step, so that a step with contacts allocates nothing once they have grown.
  std::vector<PointHit> hits_;
  std::vector<PairHit> pairs_;  // in the order each pair's first point came
  std::vector<uint64_t> touching_, touchingNext_;  // sorted pair keys
  std::set<std::string> logged_;
};

}  // namespace zb
