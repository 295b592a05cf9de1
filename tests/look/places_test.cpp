// The places round the yards: every level and free drive stands in one under the sky, the levels
// do not all share one place, and what stands round a yard is never in the truck's way: a place
// has no collider and nothing of it reaches into the yard below the height a truck or trailer
// can touch, and nothing that would crash the truck stands beyond the yard's boundary.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "platform/physics/colliders.h"
#include "platform/render/render_components.h"
#include "platform/runtime/object.h"
#include "tests/look/look_support.h"
#include "tests/scenario/shipped_game.h"

using namespace zb;
using namespace zb::test;

namespace {

// Paint, water and the land beyond lie flat at or below the ground's top.
constexpr float kFlat = 0.05f;

std::vector<std::string> levelScenes() {
  std::vector<std::string> out;
  for (const std::string& s : ShippedGame::sceneNames())
    if (s.rfind("level_", 0) == 0 || s == "free") out.push_back(s);
  return out;
}

bool harmless(const std::string& name) { return name == "Ground" || name == "Plane" || name == "arabaengel"; }

// The yard: the box the harmless boundaries ("arabaengel") enclose, seen from above.
Bounds yardOf(const SceneObject& root) {
  Bounds yard;
  forEach(root, [&](const SceneObject& o) {
    if (o.name() == "arabaengel" && o.get<ShapeCollider>()) {
      Bounds b = colliderBounds(o);
      yard.add(b.lo);
      yard.add(b.hi);
    }
  });
  return yard;
}

bool overlapsFromAbove(const Bounds& a, const Bounds& b) {
  return a.lo.x < b.hi.x && b.lo.x < a.hi.x && a.lo.z < b.hi.z && b.lo.z < a.hi.z;
}

}  // namespace

TEST(Places, EveryLevelStandsInAPlaceUnderTheSky) {
  std::vector<std::string> scenes = levelScenes();
  ASSERT_EQ(scenes.size(), 18u) << "seventeen levels and free drive";
  std::set<std::string> places;
  for (const std::string& s : scenes) {
    SCOPED_TRACE(s);
    ShippedGame g;
    ASSERT_TRUE(g.load(s));
    const SceneObject* around = g.runtime->scene()->find("Surroundings");
    ASSERT_NE(around, nullptr) << "no place included";
    const SceneObject* sky = around->find("Sky");
    ASSERT_NE(sky, nullptr);
    ASSERT_NE(sky->get<MeshRenderer>(), nullptr);
    EXPECT_EQ(sky->get<MeshRenderer>()->mesh, "sky_dome");
    std::string place;
    forEach(*around, [&](const SceneObject& o) {
      if (const MeshRenderer* mr = o.get<MeshRenderer>(); mr && mr->mesh.rfind("place_", 0) == 0) place = mr->mesh;
    });
    EXPECT_FALSE(place.empty()) << "the surroundings draw no place";
    places.insert(place);
  }
  EXPECT_GE(places.size(), 4u) << "the levels stand in too few different places";
}

TEST(Places, NothingRoundTheYardIsInTheTrucksWay) {
  for (const std::string& s : levelScenes()) {
    SCOPED_TRACE(s);
    ShippedGame g;
    ASSERT_TRUE(g.load(s));
    const SceneObject& root = g.runtime->scene()->root();
    Bounds yard = yardOf(root);
    ASSERT_FALSE(yard.empty()) << "no boundary";

    // Beyond the boundary nothing crashes the truck: every collider that would stands inside it.
    forEach(root, [&](const SceneObject& o) {
      const Collider* c = o.get<Collider>();
      if (!c || c->isTrigger || harmless(o.name())) return;
      Bounds b = colliderBounds(o, kReach);
      EXPECT_TRUE(b.lo.x >= yard.lo.x && b.hi.x <= yard.hi.x && b.lo.z >= yard.lo.z && b.hi.z <= yard.hi.z)
          << o.path() << " can crash the truck beyond the yard's boundary";
    });

    const SceneObject* around = g.runtime->scene()->find("Surroundings");
    ASSERT_NE(around, nullptr);
    int checked = 0;
    forEach(*around, [&](const SceneObject& o) {
      EXPECT_EQ(o.get<Collider>(), nullptr) << o.path() << " has a collider";
      const MeshRenderer* mr = o.get<MeshRenderer>();
      MeshData m;
      if (!mr || !meshNamed(mr->mesh, &m)) return;
      Mat4 w = o.worldMatrix();
      for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        Bounds t;
        for (int k = 0; k < 3; ++k) t.add(w.transformPoint(m.vertices[m.indices[i + k]].position));
        if (t.hi.y <= kFlat || t.lo.y >= kReach) continue;
        ++checked;
        if (overlapsFromAbove(t, yard)) {
          ADD_FAILURE() << o.path() << " reaches into the yard near (" << t.lo.x << ", " << t.lo.y << ", " << t.lo.z
                        << ")";
          return;
        }
      }
    });
    EXPECT_GT(checked, 100) << "the place stands nothing up round the yard";
  }
}
