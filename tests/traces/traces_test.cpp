// Tyre marks, dust and sparks in free drive: a hard stop leaves marks and raises dust where the
// truck is, gentle driving leaves none, the marks fade away, and however long the truck slides the
// ring of marks and the pool of puffs stay within their bounds.
#include <gtest/gtest.h>

#include <cmath>

#include "driving/TyreDust.h"
#include "driving/TyreMarks.h"
#include "platform/render/render_components.h"
#include "platform/runtime/object.h"
#include "platform/vehicle/vehicle_physics.h"
#include "tests/driving/driving_fixture.h"
#include "tests/scenario/shipped_game.h"
#include "tests/traces/mesh_facing.h"

using namespace zb;
using namespace zb::test;

namespace {

struct FreeDrive {
  ShippedGame g;
  TyreMarks* marks = nullptr;
  TyreDust* dust = nullptr;
  VehiclePhysics* truck = nullptr;
  FreeDrive() {
    EXPECT_TRUE(g.load("free"));
    Scene* s = g.runtime->scene();
    marks = s->find("Traces/Marks")->get<TyreMarks>();
    dust = s->find("Traces/Dust")->get<TyreDust>();
    truck = s->find("Truck/Body")->get<VehiclePhysics>();
  }
  void hold(const char* key, int frames) {
    g.frame({keyDown(key)});
    g.frames(frames);
    g.frame({keyUp(key)});
  }
  float speed() const { return truck->drivetrain()->velo; }
};

}  // namespace

TEST(TyreMarks, AHardStopLeavesMarksUnderTheTruckAndGentleDrivingNone) {
  FreeDrive d;
  ASSERT_NE(d.marks, nullptr);
  ASSERT_NE(d.dust, nullptr);
  d.hold("Up", 240);  // a steady pull up to about 20 km/h
  ASSERT_GT(d.speed(), 4.5f);
  EXPECT_EQ(d.marks->liveMarks(), 0) << "rolling tyres leave nothing";
  EXPECT_EQ(d.dust->liveParticles(), 0);
  d.g.frame({keyDown("Down")});
  for (int f = 0; f < 90 && d.speed() > 0.2f; ++f) d.g.frame();
  EXPECT_GT(d.marks->liveMarks(), 0) << "the stop leaves marks";
  EXPECT_GT(d.dust->liveParticles(), 0) << "and raises some dust";
  // What is drawn lies on the ground, along the truck's way, behind where it stopped.
  const DynamicMesh& m = d.g.runtime->scene()->find("Traces/Marks")->get<DynamicMeshRenderer>()->mesh;
  Vec3 at = d.truck->object().worldPosition();
  ASSERT_GT(m.indexCount, 0u);
  for (size_t i = 0; i < m.indexCount; ++i) {
    Vec3 p = m.vertices[m.indices[i]].position;
    EXPECT_NEAR(p.y, 0.02f, 0.05f);
    EXPECT_LT(std::hypot(p.x - at.x, p.z - at.z), 12.0f);
  }
}

TEST(TyreMarks, TheRingAndThePoolStayInBoundAndTheMarksFadeAway) {
  FreeDrive d;
  d.marks->maxMarks = 16;  // set before they start, on the first frame
  d.marks->lifetime = 1;
  d.marks->fadeTime = 1;
  d.dust->maxParticles = 12;
  d.g.frame({keyDown("Up")});
  d.g.frames(200);
  // Full lock at speed: the tyres slide round the circle for seconds on end.
  d.g.frame({keyDown("Left")});
  int most = 0;
  for (int f = 0; f < 600; ++f) {
    d.g.frame();
    most = std::max(most, d.marks->liveMarks());
    ASSERT_LE(d.marks->liveMarks(), 16);
    ASSERT_LE(d.dust->liveParticles(), 12);
  }
  EXPECT_GT(most, 4) << "the slide laid marks";
  EXPECT_EQ(d.marks->capacity(), 16);
  EXPECT_EQ(d.dust->capacity(), 12);
  const DynamicMesh& m = d.g.runtime->scene()->find("Traces/Marks")->get<DynamicMeshRenderer>()->mesh;
  EXPECT_LE(m.indexCount, 16u * 6);
  EXPECT_EQ(m.vertices.size(), 16u * 4) << "the mesh never grows";
  // Stopped, the marks fade out within their life and fade.
  d.g.frame({keyUp("Left"), keyUp("Up"), keyDown("Space")});
  d.g.frames(240);
  EXPECT_EQ(d.marks->liveMarks(), 0);
}

TEST(TyreMarks, MarksFaceUpAndPuffsFaceTheCamera) {
  FreeDrive d;
  d.g.frame({keyDown("Up")});
  d.g.frames(110);
  d.g.frame({keyDown("Left")});
  d.g.frames(120);
  Scene* s = d.g.runtime->scene();
  expectFacing(s->find("Traces/Marks")->get<DynamicMeshRenderer>()->mesh, [](Vec3) { return Vec3{0, 1, 0}; },
               "marks");
  Vec3 eye = s->find("Main Camera/Camera")->worldPosition();
  expectFacing(s->find("Traces/Dust")->get<DynamicMeshRenderer>()->mesh, [eye](Vec3 p) { return eye - p; }, "dust");
}

TEST(TyreDust, HardHitsThrowSparksWhereTheyHitAndNothingElseDoes) {
  struct Case {
    const char* what;
    float impulse;
    const char* other;
    bool sparks;
  };
  const Case cases[] = {
      {"a wall at speed", 20000, "Cone1", true},
      {"a light bump", 800, "Cone1", false},
      {"a hard landing on the ground", 30000, "Ground", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FreeDrive d;
    d.g.frames(2);
    SceneObject other(c.other);
    // The hit reaches the pool the way physics reports it: to the truck's body.
    Contact hit;
    hit.otherObject = &other;
    hit.point = {3, 1, 4};
    hit.normal = {0, 0, -1};
    hit.impulse = c.impulse;
    for (auto& comp : d.truck->object().components()) comp->contactBegin(hit);
    EXPECT_EQ(d.dust->sparksAlive() > 0, c.sparks);
    if (!c.sparks) continue;
    d.g.frames(2);
    const DynamicMesh& m = d.g.runtime->scene()->find("Traces/Dust")->get<DynamicMeshRenderer>()->mesh;
    ASSERT_GT(m.indexCount, 0u);
    EXPECT_NEAR(m.vertices[0].position.z, 4.0f, 1.0f) << "sparks fly from where the truck hit";
    d.g.frames(60);
    EXPECT_EQ(d.dust->sparksAlive(), 0) << "a spark lives a moment";
  }
}
