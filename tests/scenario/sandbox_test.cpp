// The sandbox example played headless through an input script: boxes fall and rest, the trigger
// counts what stays in it, the picture button shows a hidden object, the GUI button opens a scene.
#include <gtest/gtest.h>

#include <cmath>

#include "examples/sandbox/sandbox_components.h"
#include "platform/runtime/object.h"
#include "tests/scenario/sandbox_game.h"

using namespace zb;
using namespace zb::test;

TEST(Sandbox, PlaysThroughWithAnInputScript) {
  SandboxGame g;
  std::string err;
  // ShowButton is anchored bottom-right: drawn at (1060, 20, 200, 80) on 1280x720. The GUI button
  // is at GUI (20, 20, 220, 60): screen y = 720 - 50.
  ASSERT_TRUE(g.script.parse(R"(
150  down  0 1160 60
151  up    0 1160 60
200  mouse down 100 670
201  mouse up   100 670
)",
                             "sandbox.txt", &err))
      << err;
  ASSERT_TRUE(g.load("sandbox"));
  Scene* s = g.runtime->scene();
  SceneObject* crate = s->find("Crate");
  SceneObject* secret = s->find("Secret");
  auto* counter = s->find("Trigger")->get<TriggerCounter>();

  g.frames(148);
  EXPECT_NEAR(crate->worldPosition().y, 0.5f, 0.05f) << "the crate fell and rests on the ground";
  Vec3 rest = crate->worldPosition();
  g.frame();
  EXPECT_LT((crate->worldPosition() - rest).length(), 1e-3f) << "and stays put";
  EXPECT_GT(counter->steps, 0);
  EXPECT_EQ(counter->lastName, "Crate");
  EXPECT_FALSE(secret->shown());
  g.frame();  // frame 150: the touch begins on the picture button
  EXPECT_TRUE(secret->shown());

  g.frames(50);
  EXPECT_EQ(g.runtime->sceneName(), "sandbox");
  g.frame();  // frame 201: released on the button
  EXPECT_EQ(g.runtime->sceneName(), "sandbox_two");
  EXPECT_EQ(g.runtime->componentErrors(), 0u);
}

TEST(Sandbox, IsNotPartOfTheShippedGame) {
  ShippedGame g;
  for (const char* type : {"ShowOnTouch", "GuiSceneButton", "TriggerCounter"}) EXPECT_FALSE(g.registry.has(type)) << type;
  for (const std::string& name : ShippedGame::sceneNames()) EXPECT_EQ(name.find("sandbox"), std::string::npos) << name;
  std::string err;
  EXPECT_FALSE(g.runtime->loadSceneNow("sandbox", &err));
}

TEST(Sandbox, SameInputGivesTheSameRun) {
  auto run = [] {
    SandboxGame g;
    EXPECT_TRUE(g.load("sandbox"));
    g.frames(240);
    Scene* s = g.runtime->scene();
    return std::vector<Vec3>{s->find("Crate")->worldPosition(), s->find("Ball")->worldPosition(),
                             s->find("Barrel")->worldPosition()};
  };
  std::vector<Vec3> a = run(), b = run();
  for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i], b[i]) << i;
}
