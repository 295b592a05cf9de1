// The frame loop's order: starts, frame steps, activation within a frame, scene changes, time scale,
// timers and waiting tasks, and physics reports reaching the right components.
#include <gtest/gtest.h>

#include <functional>

#include "platform/physics/physics_system.h"
#include "platform/web/web.h"
#include "tests/support/test_program.h"

using namespace zb;
using zb::test::TestGame;

namespace {

std::vector<std::string>* gTrace = nullptr;

// Writes "name.entry" for each entry point, so a test can read the order back.
class Probe : public Component {
  ZB_COMPONENT(Probe)
 public:
  std::string tag;
  SceneObject* showOnFrame = nullptr;  // shown during this component's first frame step
  std::string sceneOnFrame;            // asked for during the first frame step
  void describe(Fields& f) override {
    f.field("tag", tag);
    f.field("showOnFrame", showOnFrame);
    f.field("sceneOnFrame", sceneOnFrame);
  }
  void start() override { trace("start"); }
  void frame() override {
    trace("frame");
    if (showOnFrame) {
      showOnFrame->setShown(true);
      showOnFrame = nullptr;
      trace("showed");
    }
    if (!sceneOnFrame.empty()) {
      rt().loadScene(sceneOnFrame);
      sceneOnFrame.clear();
      trace("asked");
    }
  }
  void lateFrame() override { trace("late"); }
  void physicsStep() override { trace("physics"); }
  void triggerStay(const Contact& c) override { trace("stay:" + (c.otherObject ? c.otherObject->name() : "")); }
  void contactBegin(const Contact& c) override { trace("contact:" + (c.otherObject ? c.otherObject->name() : "")); }
  void trace(const std::string& what) {
    if (gTrace) gTrace->push_back(tag + "." + what);
  }
};

// A physics world that only counts its steps and reports what a test queued.
class FakePhysics : public PhysicsSystem {
 public:
  int* steps;
  std::vector<PhysicsReport>* queued;
  FakePhysics(int* s, std::vector<PhysicsReport>* q) : steps(s), queued(q) {}
  void step(float, std::vector<PhysicsReport>& reports) override {
    ++*steps;
    reports.insert(reports.end(), queued->begin(), queued->end());
    queued->clear();
  }
};

class FrameOrder : public ::testing::Test {
 protected:
  void SetUp() override {
    gTrace = &trace;
    g.registry.add<Probe>();
  }
  void TearDown() override { gTrace = nullptr; }
  std::vector<std::string> only(const std::string& tag) const {
    std::vector<std::string> out;
    for (auto& t : trace)
      if (t.rfind(tag + ".", 0) == 0) out.push_back(t.substr(tag.size() + 1));
    return out;
  }
  std::vector<std::string> trace;
  TestGame g;
};

}  // namespace

TEST_F(FrameOrder, StartsRunBeforeTheFirstFrameStepAndLateStepsAfter) {
  g.writeScene("a", R"(
[[object]]
name = "A"
[[object.component]]
type = "Probe"
tag = "a"
)");
  ASSERT_TRUE(g.load("a"));
  EXPECT_TRUE(trace.empty()) << "nothing runs before the first frame";
  g.frames(2);
  // Frame 2 is the first with a whole 0.02 s physics step; it comes before the frame step.
  std::vector<std::string> want = {"start", "frame", "late", "physics", "frame", "late"};
  EXPECT_EQ(only("a"), want);
}

TEST_F(FrameOrder, ObjectShownDuringAFrameStartsRightAfterTheStepThatShowedIt) {
  g.writeScene("a", R"(
[[object]]
name = "Switcher"
[[object.component]]
type = "Probe"
tag = "s"
showOnFrame = "Hidden"
[[object]]
name = "Before"
[[object.component]]
type = "Probe"
tag = "b"
[[object]]
name = "Hidden"
shown = false
[[object.component]]
type = "Probe"
tag = "h"
)");
  ASSERT_TRUE(g.load("a"));
  g.frame();
  // The hidden probe starts between the switcher's step and the next component's step; its turn
  // for a frame step has passed, so that comes in the next frame.
  std::vector<std::string> firstFrame(trace.begin(), trace.end());
  std::vector<std::string> want = {"s.start", "b.start", "s.frame", "s.showed", "h.start",
                                   "b.frame", "s.late",  "b.late",  "h.late"};
  EXPECT_EQ(firstFrame, want);
  trace.clear();
  g.frame();
  EXPECT_EQ(only("h"), (std::vector<std::string>{"physics", "frame", "late"}));
}

TEST_F(FrameOrder, HiddenObjectsRunNoSteps) {
  g.writeScene("a", R"(
[[object]]
name = "Group"
shown = false
[[object]]
name = "Child"
parent = "Group"
[[object.component]]
type = "Probe"
tag = "c"
)");
  ASSERT_TRUE(g.load("a"));
  g.frames(3);
  EXPECT_TRUE(only("c").empty());
  g.runtime->scene()->find("Group")->setShown(true);
  g.frame();
  EXPECT_EQ(only("c"), (std::vector<std::string>{"start", "frame", "late"}));
}

// The loop keeps its lists of active components between frames; every switch, show, hide and
// addition, and a new scene, must still reach the steps of the very next frame.
TEST_F(FrameOrder, TheStepsFollowEverySwitchShowHideAdditionAndScene) {
  const std::string scene = "[[object]]\nname = \"Group\"\n[[object]]\nname = \"A\"\nparent = \"Group\"\n"
                            "[[object.component]]\ntype = \"Probe\"\ntag = \"a\"\n";
  g.writeScene("a", scene);
  g.writeScene("b", scene);
  ASSERT_TRUE(g.load("a"));
  g.frames(2);
  Probe* a = g.runtime->scene()->find("Group/A")->get<Probe>();
  SceneObject* group = g.runtime->scene()->find("Group");
  auto stepsOfNextFrame = [&](const std::string& tag) {
    trace.clear();
    g.frame();
    int n = 0;
    for (const std::string& t : only(tag)) n += t == "frame" || t == "late";
    return n;
  };
  struct Case {
    const char* what;
    std::function<void()> change;
    int steps;
  };
  const Case cases[] = {
      {"switched off", [&] { a->setEnabled(false); }, 0},
      {"switched on", [&] { a->setEnabled(true); }, 2},
      {"its parent hidden", [&] { group->setShown(false); }, 0},
      {"switched off while hidden", [&] { a->setEnabled(false); }, 0},
      {"shown while off", [&] { group->setShown(true); }, 0},
      {"switched on again", [&] { a->setEnabled(true); }, 2},
  };
  for (const Case& c : cases) {
    c.change();
    EXPECT_EQ(stepsOfNextFrame("a"), c.steps) << c.what;
  }
  Probe* added = group->addChild("B")->add<Probe>();
  added->tag = "b";
  g.frame();
  EXPECT_EQ(stepsOfNextFrame("b"), 2) << "added";
  g.runtime->loadScene("b");
  g.frame();
  EXPECT_EQ(stepsOfNextFrame("a"), 2) << "the new scene's own component";
  EXPECT_EQ(stepsOfNextFrame("b"), 0) << "the old scene's added one is gone";
}

TEST_F(FrameOrder, SceneChangeTakesEffectAtTheEndOfTheFrameAndEndsTheOldScenesTimersAndTasks) {
  g.writeScene("a", R"(
[[object]]
name = "A"
[[object.component]]
type = "Probe"
tag = "a"
sceneOnFrame = "b"
)");
  g.writeScene("b", R"(
[[object]]
name = "B"
[[object.component]]
type = "Probe"
tag = "b"
)");
  ASSERT_TRUE(g.load("a"));
  auto* probe = g.runtime->scene()->find("A")->get<Probe>();
  int ticks = 0;
  g.runtime->startTimer(probe, 0.0, 0.0001, [&] { ++ticks; });
  bool taskResumed = false;
  auto task = [&]() -> Task {
    co_await WaitNextFrame();
    co_await WaitNextFrame();
    taskResumed = true;
  };
  g.runtime->startTask(probe, task());
  g.frame();
  // Still scene a for the rest of that frame: its late step ran, then b replaced it.
  EXPECT_EQ(only("a"), (std::vector<std::string>{"start", "frame", "asked", "late"}));
  EXPECT_EQ(g.runtime->sceneName(), "b");
  EXPECT_TRUE(only("b").empty()) << "the new scene starts on the next frame";
  int ticksAtChange = ticks;
  g.frames(3);
  EXPECT_EQ(ticks, ticksAtChange) << "the old scene's timer ended with it";
  EXPECT_FALSE(taskResumed) << "the old scene's task ended with it";
  EXPECT_EQ(only("b").front(), "start");
  EXPECT_TRUE(g.log.contains("scene: b"));
}

TEST_F(FrameOrder, BrokenSceneRequestedDuringPlayKeepsTheCurrentScene) {
  g.writeScene("a", R"(
[[object]]
name = "A"
[[object.component]]
type = "Probe"
tag = "a"
sceneOnFrame = "missing"
)");
  ASSERT_TRUE(g.load("a"));
  g.frames(2);
  EXPECT_EQ(g.runtime->sceneName(), "a");
  EXPECT_NE(g.runtime->lastLoadError().find("missing"), std::string::npos);
}

TEST_F(FrameOrder, RepeatingTimerFirstTicksAfterItsDelayThenEveryIntervalUntilCancelled) {
  g.writeScene("a", "[[object]]\nname = \"A\"\n[[object.component]]\ntype = \"Probe\"\ntag = \"a\"\n");
  ASSERT_TRUE(g.load("a"));
  g.frame();
  auto* probe = g.runtime->scene()->find("A")->get<Probe>();
  std::vector<uint64_t> tickFrames;
  uint64_t id = g.runtime->startTimer(probe, 1.0, 1.0, [&] { tickFrames.push_back(g.runtime->frameCount()); });
  g.frames(150);
  // Started during frame 1's late part: time 1/60; ticks at times 1+1/60 and 2+1/60.
  ASSERT_EQ(tickFrames.size(), 2u);
  EXPECT_EQ(tickFrames[0], 61u);
  EXPECT_EQ(tickFrames[1], 121u);
  g.runtime->cancelTimer(id);
  g.frames(120);
  EXPECT_EQ(tickFrames.size(), 2u);
}

TEST_F(FrameOrder, TimeScaleZeroStopsTimersWaitsAndPhysics) {
  int steps = 0;
  std::vector<PhysicsReport> queued;
  g.program.physicsFactory = [&](Scene&) { return std::make_unique<FakePhysics>(&steps, &queued); };
  g.writeScene("a", "[[object]]\nname = \"A\"\n[[object.component]]\ntype = \"Probe\"\ntag = \"a\"\n");
  ASSERT_TRUE(g.load("a"));
  g.frame();
  auto* probe = g.runtime->scene()->find("A")->get<Probe>();
  int ticks = 0;
  g.runtime->startTimer(probe, 0.5, 0.5, [&] { ++ticks; });
  bool waited = false;
  auto task = [&]() -> Task {
    co_await WaitSeconds(0.5);
    waited = true;
  };
  g.runtime->startTask(probe, task());

  g.runtime->setTimeScale(0);
  int stepsBefore = steps;
  g.frames(120);
  EXPECT_EQ(ticks, 0);
  EXPECT_FALSE(waited);
  EXPECT_EQ(steps, stepsBefore);
  EXPECT_EQ(g.runtime->deltaTime(), 0.0f);

  g.runtime->setTimeScale(1);
  g.frames(31);
  EXPECT_EQ(ticks, 1);
  EXPECT_TRUE(waited);
  // Frame 1 left 1/60 s unstepped; with 31 more frames that is 32/60 s: 26 fixed steps of 0.02 s.
  EXPECT_EQ(steps - stepsBefore, 26);
}

TEST_F(FrameOrder, WaitingTaskRunsItsFirstStepsAtOnceAndResumesAfterGameTime) {
  g.writeScene("a", "[[object]]\nname = \"A\"\n[[object.component]]\ntype = \"Probe\"\ntag = \"a\"\n");
  ASSERT_TRUE(g.load("a"));
  g.frame();
  auto* probe = g.runtime->scene()->find("A")->get<Probe>();
  std::vector<std::string> steps;
  auto task = [&]() -> Task {
    steps.push_back("first");
    co_await WaitSeconds(1.0);
    steps.push_back("after 1s@" + std::to_string(g.runtime->frameCount()));
    co_await WaitNextFrame();
    steps.push_back("next@" + std::to_string(g.runtime->frameCount()));
  };
  g.runtime->startTask(probe, task());
  EXPECT_EQ(steps, (std::vector<std::string>{"first"}));
  g.frames(70);
  EXPECT_EQ(steps, (std::vector<std::string>{"first", "after 1s@61", "next@62"}));
  EXPECT_EQ(g.runtime->scene()->scheduler().runningTasks(), 0u);
}

TEST_F(FrameOrder, TaskWaitingForADownloadResumesInTheFrameItEnds) {
  g.writeScene("a", "[[object]]\nname = \"A\"\n[[object.component]]\ntype = \"Probe\"\ntag = \"a\"\n");
  ASSERT_TRUE(g.load("a"));
  auto* probe = g.runtime->scene()->find("A")->get<Probe>();
  auto d = std::make_shared<Download>("http://127.0.0.1/feed");
  std::string got;
  auto task = [&]() -> Task {
    co_await WaitFor(d);
    got = d->error().empty() ? d->text() : "error";
  };
  g.runtime->startTask(probe, task());
  g.frames(5);
  EXPECT_TRUE(got.empty());
  d->finish("hello", "", 200);
  g.frame();
  EXPECT_EQ(got, "hello");
}

TEST_F(FrameOrder, PhysicsStepsComeBeforeStartsAndReportsReachTheReceiversComponents) {
  int steps = 0;
  std::vector<PhysicsReport> queued;
  g.program.physicsFactory = [&](Scene&) { return std::make_unique<FakePhysics>(&steps, &queued); };
  g.writeScene("a", R"(
[[object]]
name = "Truck"
[[object.component]]
type = "Probe"
tag = "t"
[[object]]
name = "WinPoint"
[[object]]
name = "Other"
[[object.component]]
type = "Probe"
tag = "o"
)");
  ASSERT_TRUE(g.load("a"));
  g.frame();  // 1/60 s: no whole fixed step yet
  g.frame();  // 2/60 s: one step
  Scene* s = g.runtime->scene();
  PhysicsReport stay;
  stay.kind = PhysicsReport::TriggerStay;
  stay.receiver = s->find("Truck");
  stay.contact.otherObject = s->find("WinPoint");
  PhysicsReport hit = stay;
  hit.kind = PhysicsReport::ContactBegin;
  queued = {stay, hit};
  trace.clear();
  g.frame();
  std::vector<std::string> want = {"t.physics", "o.physics", "t.stay:WinPoint", "t.contact:WinPoint",
                                   "t.frame", "o.frame", "t.late", "o.late"};
  EXPECT_EQ(trace, want);
}

namespace {
class Freer : public Component {
  ZB_COMPONENT(Freer)
 public:
  int disabledCalls = 0;
  void disabled() override { ++disabledCalls; }
};
}  // namespace

TEST_F(FrameOrder, SwitchingOffAnObjectOrComponentTellsItWithinTheFrame) {
  g.registry.add<Freer>();
  g.writeScene("a", "[[object]]\nname = \"A\"\n[[object.component]]\ntype = \"Freer\"\n"
                    "[[object]]\nname = \"S\"\n[[object.component]]\ntype = \"Probe\"\ntag = \"s\"\n");
  ASSERT_TRUE(g.load("a"));
  g.frame();
  auto* freer = g.runtime->scene()->find("A")->get<Freer>();
  g.runtime->scene()->find("A")->setShown(false);
  g.frame();
  EXPECT_EQ(freer->disabledCalls, 1) << "hidden: it frees what it holds";
  g.runtime->scene()->find("A")->setShown(true);
  g.frame();
  freer->setEnabled(false);
  g.frame();
  EXPECT_EQ(freer->disabledCalls, 2);
}

namespace {
class DrawsOnly : public Component {
  ZB_COMPONENT(DrawsOnly)
 public:
  void gui(Gui&) override {}
};
// Steps without a macro of its own, on a class that does not: the loop must still call it.
class SteppedLater : public Freer {
 public:
  int frames = 0;
  void frame() override { ++frames; }
};
}  // namespace

// The loop calls only the entry points a component's class writes; one it cannot tell about
// (a class without its own macro) is called at every one.
TEST_F(FrameOrder, OnlyTheEntryPointsAClassWritesAreSkippedNeverOneItWrites) {
  Probe probe;
  Freer freer;
  DrawsOnly draws;
  SteppedLater later;
  struct Case {
    const char* what;
    const Component& c;
    unsigned entries;
  };
  const Case cases[] = {
      {"steps, late steps and physics", probe, Component::kFrameEntry | Component::kLateEntry | Component::kPhysicsEntry},
      {"none", freer, 0},
      {"the GUI pass only", draws, Component::kGuiEntry},
      {"a class without its own macro", later, Component::kAllEntries},
  };
  for (const Case& c : cases) EXPECT_EQ(c.c.entries(), c.entries) << c.what;

  g.writeScene("a", "[[object]]\nname = \"A\"\n");
  ASSERT_TRUE(g.load("a"));
  auto* added = g.runtime->scene()->find("A")->add<SteppedLater>();
  g.frames(3);
  EXPECT_EQ(added->frames, 3) << "stepped every frame, the first right after its start";
}

// Objects keep whether they are shown between shows and hides; every change above them, and a
// child added under a hidden parent, still tells.
TEST_F(FrameOrder, ShownFollowsEveryShowAndHideAbove) {
  g.writeScene("a", "[[object]]\nname = \"A\"\n[[object]]\nname = \"B\"\nparent = \"A\"\n"
                    "[[object]]\nname = \"C\"\nparent = \"A/B\"\n");
  ASSERT_TRUE(g.load("a"));
  g.frame();
  SceneObject& a = *g.runtime->scene()->find("A");
  SceneObject& b = *a.find("B");
  SceneObject& c = *b.find("C");
  EXPECT_TRUE(c.shown());
  EXPECT_TRUE(c.shown()) << "asked again, kept";
  a.setShown(false);
  EXPECT_FALSE(c.shown());
  EXPECT_FALSE(b.shown());
  a.setShown(true);
  EXPECT_TRUE(c.shown());
  b.setShown(false);
  EXPECT_TRUE(a.shown());
  EXPECT_FALSE(c.shown());
  SceneObject* d = b.addChild("D");
  EXPECT_FALSE(d->shown()) << "added under a hidden parent";
  b.setShown(true);
  EXPECT_TRUE(d->shown());
  EXPECT_TRUE(c.shown());
}

// World poses are kept between moves; a move, turn or scale anywhere above, or a new parent,
// still shows in them.
TEST_F(FrameOrder, WorldPosesFollowEveryMoveAbove) {
  SceneObject root("root");
  SceneObject* a = root.addChild("A");
  SceneObject* b = a->addChild("B");
  b->setLocalPosition({1, 0, 0});
  auto near = [](Vec3 p, Vec3 q) { return std::abs(p.x - q.x) < 1e-4f && std::abs(p.y - q.y) < 1e-4f && std::abs(p.z - q.z) < 1e-4f; };
  EXPECT_TRUE(near(b->worldPosition(), {1, 0, 0}));
  a->setLocalPosition({0, 2, 0});
  EXPECT_TRUE(near(b->worldPosition(), {1, 2, 0}));
  a->setLocalRotation({0, 90, 0});  // +x turns to -z
  EXPECT_TRUE(near(b->worldPosition(), {0, 2, -1}));
  EXPECT_TRUE(near(b->forward(), {1, 0, 0}));
  a->setLocalScale({2, 2, 2});
  EXPECT_TRUE(near(b->worldPosition(), {0, 2, -2}));
  a->setLocalRotationQuat(Quat{});
  EXPECT_TRUE(near(b->worldPosition(), {2, 2, 0}));

  // A subtree whose poses were worked out alone, then put under a parent that stands elsewhere.
  auto loose = std::make_unique<SceneObject>("L");
  SceneObject* leaf = loose->addChild("Leaf");
  EXPECT_TRUE(near(leaf->worldPosition(), {0, 0, 0}));
  b->addChild(std::move(loose));
  EXPECT_TRUE(near(leaf->worldPosition(), {2, 2, 0}));
}
