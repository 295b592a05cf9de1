// What the runtime hands the platform's parts: frame passes get their own components sorted once by
// kind, in scene order and in frame order (step 7: late steps, 3D and effects, overlay, GUI pass);
// the scene's World hears what joins, switches and shows; a task waits on any ready condition.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <typeinfo>

#include "platform/gui/gui.h"
#include "platform/overlay/overlay.h"
#include "platform/physics/physics_system.h"
#include "platform/runtime/object.h"
#include "tests/support/test_program.h"

using namespace zb;
using zb::test::TestGame;

namespace {

class Marked : public Component {
  ZB_COMPONENT(Marked)
};
class Plain : public Component {
  ZB_COMPONENT(Plain)
};

// Wants the Marked components; records what it was asked and what it got, in frame order.
class RecordingPass : public FramePass {
 public:
  RecordingPass(std::string name, std::vector<std::string>* order, std::map<const Component*, int>* asked)
      : name_(std::move(name)), order_(order), asked_(asked) {}
  bool wants(const Component& c) const override {
    ++(*asked_)[&c];
    return typeid(c) == typeid(Marked);
  }
  void run(const FrameDrawStep&, const std::vector<Component*>& mine) override {
    std::string line = name_ + ":";
    for (Component* c : mine) line += " " + c->object().name();
    order_->push_back(line);
  }
  void dump(const std::vector<Component*>& mine, std::vector<OverlayDumpLine>& out) override {
    for (Component* c : mine) out.push_back({c->object().path(), {}, name_});
  }

 private:
  std::string name_;
  std::vector<std::string>* order_;
  std::map<const Component*, int>* asked_;
};

// A world that writes down what the scene tells it.
class ListeningWorld : public World {
 public:
  explicit ListeningWorld(std::vector<std::string>* heard) : heard_(heard) {}
  void step(float, std::vector<WorldReport>&) override {}
  void attached(Component& c) override { heard_->push_back(std::string("attached ") + c.typeName()); }
  void switched(Component& c) override {
    heard_->push_back(std::string("switched ") + c.typeName() + (c.enabled() ? " on" : " off"));
  }
  void shownChanged(SceneObject& o) override { heard_->push_back("shown " + o.name() + (o.shownSelf() ? " on" : " off")); }

 private:
  std::vector<std::string>* heard_;
};

const char* const kScene = R"(
[[object]]
name = "A"
[[object.component]]
type = "Marked"
[[object]]
name = "B"
[[object.component]]
type = "Plain"
[[object]]
name = "C"
shown = false
[[object.component]]
type = "Marked"
[[object]]
name = "D"
[[object.component]]
type = "Marked"
)";

}  // namespace

TEST(FramePasses, RunInFrameOrderWithTheirActiveComponentsInSceneOrderSortedOnce) {
  TestGame g;
  std::vector<std::string> order;
  std::map<const Component*, int> asked;
  g.registry.add<Marked>();
  g.registry.add<Plain>();
  // After the platform's own passes, in the order they were added.
  g.registry.addPass([&](Runtime&) { return std::make_unique<RecordingPass>("first", &order, &asked); });
  g.registry.addPass([&](Runtime&) { return std::make_unique<RecordingPass>("second", &order, &asked); });
  g.writeScene("s", kScene);
  ASSERT_TRUE(g.load("s"));
  g.frames(3);
  EXPECT_EQ(order, (std::vector<std::string>{"first: A D", "second: A D", "first: A D", "second: A D", "first: A D",
                                             "second: A D"}))
      << "the hidden C is left out";
  for (const auto& [c, n] : asked) EXPECT_EQ(n, 2) << c->object().name() << ": once per pass, not per frame";

  // Shown, and joined mid-scene: both take their place in scene order from the next pass on.
  order.clear();
  g.runtime->scene()->find("C")->setShown(true);
  g.runtime->scene()->root().addChild("E")->add<Marked>();
  g.frame();
  EXPECT_EQ(order, (std::vector<std::string>{"first: A C D E", "second: A C D E"}));
  EXPECT_EQ(asked.size(), 5u) << "the new one was asked, the others not again";
  for (const auto& [c, n] : asked) EXPECT_EQ(n, 2) << c->object().name();

  std::vector<OverlayDumpLine> lines = g.runtime->dumpOverlays();
  // Each pass names what it shows, in pass order.
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0].path + " " + lines[0].what, "A first");
  EXPECT_EQ(lines[3].path + " " + lines[3].what, "E first");
  EXPECT_EQ(lines[4].path + " " + lines[4].what, "A second");
}

TEST(SceneWorld, HearsWhatJoinsSwitchesAndShows) {
  TestGame g;
  std::vector<std::string> heard;
  g.registry.add<Marked>();
  g.registry.add<Plain>();
  g.program.physicsFactory = [&](Scene&) { return std::make_unique<ListeningWorld>(&heard); };
  g.writeScene("s", kScene);
  ASSERT_TRUE(g.load("s"));
  EXPECT_TRUE(heard.empty()) << "the world starts with the loaded scene and needs no news of it";
  Scene* s = g.runtime->scene();
  s->find("A")->get<Marked>()->setEnabled(false);
  s->find("C")->setShown(true);
  s->find("D")->add<OverlayText>();
  auto e = std::make_unique<SceneObject>("E");
  e->add<Marked>();
  e->addChild("F")->add<Marked>();
  s->root().addChild(std::move(e));
  EXPECT_EQ(heard, (std::vector<std::string>{"switched Marked off", "shown C on", "attached OverlayText",
                                             "attached Marked", "attached Marked"}));
}

TEST(Tasks, WaitOnAnyReadyConditionAndResumeInTheFrameItHolds) {
  TestGame g;
  g.registry.add<Marked>();
  g.registry.add<Plain>();
  g.writeScene("s", kScene);
  ASSERT_TRUE(g.load("s"));
  Component* owner = g.runtime->scene()->find("A")->get<Marked>();
  bool open = false;
  int asked = 0;
  uint64_t resumedAt = 0;
  auto task = [&]() -> Task {
    co_await WaitUntil([&] {
      ++asked;
      return open;
    });
    resumedAt = g.runtime->frameCount();
  };
  g.runtime->startTask(owner, task());
  g.frames(4);
  EXPECT_EQ(resumedAt, 0u);
  EXPECT_EQ(asked, 4) << "asked once a frame";
  open = true;
  g.frame();
  EXPECT_EQ(resumedAt, 5u);
  g.frames(2);
  EXPECT_EQ(asked, 5) << "not asked again once it held";
  EXPECT_EQ(g.runtime->scene()->scheduler().runningTasks(), 0u);
}

namespace {

// On the camera's object: writes down its late step, its after-render effect and its GUI pass.
class StepSeven : public Component {
  ZB_COMPONENT(StepSeven)
 public:
  std::vector<std::string>* trace = nullptr;
  void lateFrame() override { trace->push_back("late"); }
  bool hasAfterRender() const override { return true; }
  void afterRender(RenderImage&, RenderImage&) override { trace->push_back("effect"); }
  void gui(Gui&) override { trace->push_back("gui"); }
};

}  // namespace

TEST(FramePasses, StepSevenRunsLateStepsThenTheRenderAndEffectsThenTheGuiPass) {
  TestGame g;
  g.registry.add<StepSeven>();
  g.writeScene("s", "[[object]]\nname = \"Cam\"\n[[object.component]]\ntype = \"Camera\"\n"
                    "[[object.component]]\ntype = \"StepSeven\"\n");
  ASSERT_TRUE(g.load("s"));
  std::vector<std::string> trace;
  g.runtime->scene()->find("Cam")->get<StepSeven>()->trace = &trace;
  for (bool drawn : {false, true}) {
    SCOPED_TRACE(drawn ? "drawn" : "not drawn");
    trace.clear();
    g.runtime->setRendering(drawn);
    g.frame();
    EXPECT_EQ(trace, (std::vector<std::string>{"late", "effect", "gui"}));
  }
}
