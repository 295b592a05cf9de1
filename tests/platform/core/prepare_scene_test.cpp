// A scene got ready ahead while another plays on (the loading screen): read in the first slice
// after the frame that asked, then a slice a frame for the passes, and started only by the scene
// change that names it, at the end of a frame, its components on the next one.
#include <gtest/gtest.h>

#include <typeinfo>

#include "platform/runtime/object.h"
#include "tests/support/test_program.h"

using namespace zb;
using zb::test::TestGame;

namespace {

// Counts how many exist and which have started, by object name.
struct Probes {
  int alive = 0;
  int made = 0;
  std::vector<std::string> started;
  int steps = 0;          // frame steps
  int timedFrames = 0;    // frame steps with game time passing
};
Probes* gProbes = nullptr;

class Probe : public Component {
  ZB_COMPONENT(Probe)
 public:
  Probe() {
    ++gProbes->alive;
    ++gProbes->made;
  }
  ~Probe() override { --gProbes->alive; }
  void start() override { gProbes->started.push_back(object().name()); }
  void frame() override {
    ++gProbes->steps;
    gProbes->timedFrames += rt().deltaTime() > 0;
  }
};

// Asks for scene b to be prepared when it starts, as the loading screen does for its level.
class Asker : public Component {
  ZB_COMPONENT(Asker)
 public:
  void start() override { rt().prepareScene("b"); }
};

// Wants the probes; takes `slices` calls to get a scene ready and writes down what each got.
class PreparingPass : public FramePass {
 public:
  PreparingPass(int slices, std::vector<std::string>* calls) : slices_(slices), calls_(calls) {}
  bool wants(const Component& c) const override { return typeid(c) == typeid(Probe); }
  bool prepare(const Scene& next, const std::vector<Component*>& mine, int step) override {
    std::string line = next.name() + " " + std::to_string(step) + ":";
    for (Component* c : mine) line += " " + c->object().name();
    calls_->push_back(line);
    return step + 1 < slices_;
  }

 private:
  int slices_;
  std::vector<std::string>* calls_;
};

const char* const kNext = R"(
[[object]]
name = "B"
[[object.component]]
type = "Probe"
[[object]]
name = "Hidden"
shown = false
[[object.component]]
type = "Probe"
)";

struct Fixture {
  explicit Fixture(int slices) {
    gProbes = &probes;
    g.registry.add<Probe>();
    g.registry.add<Asker>();
    g.registry.addPass([this, slices](Runtime&) { return std::make_unique<PreparingPass>(slices, &calls); });
    g.writeScene("a", "[[object]]\nname = \"A\"\n[[object.component]]\ntype = \"Probe\"\n");
    g.writeScene("b", kNext);
    g.writeScene("c", "[[object]]\nname = \"C\"\n");
    g.writeScene("asks", "[[object]]\nname = \"A\"\n[[object.component]]\ntype = \"Probe\"\n"
                         "[[object.component]]\ntype = \"Asker\"\n");
    g.runtime->setRendering(true);
  }
  ~Fixture() {
    g.runtime.reset();
    gProbes = nullptr;
  }
  Probes probes;
  std::vector<std::string> calls;
  TestGame g;
};

// Frames until the scene in play is `name` (each scene change is first got ready); -1 when it
// is not within the runtime's cut-off.
int framesUntilScene(TestGame& g, const std::string& name) {
  for (int frames = 1; frames <= Runtime::kMaxChangeWaitFrames + 1; ++frames) {
    g.frame();
    if (g.runtime->sceneName() == name) return frames;
  }
  return -1;
}

// How many log lines hold `text`.
int linesWith(const TestGame& g, const std::string& text) {
  int n = 0;
  for (const std::string& l : g.log.captured()) n += l.find(text) != std::string::npos;
  return n;
}

}  // namespace

// However many slices the passes ask for, the scene waits for them (up to the runtime's cut-off
// of eight) and is not started before the scene change; the scene that starts is the one made.
TEST(PreparedScene, IsReadInTheNextFrameReadiedASliceAFrameAndStartsOnlyWhenItOpens) {
  struct Case {
    int slices;
    int framesUntilReady;  // after the frame that asked
  };
  for (Case c : {Case{1, 2}, Case{3, 4}, Case{100, 9}}) {
    SCOPED_TRACE(c.slices);
    Fixture f(c.slices);
    ASSERT_TRUE(f.g.load("asks"));
    f.g.frame();  // A starts and asks; the frame's own work is done
    EXPECT_EQ(f.probes.alive, 1) << "nothing read in the frame that asked";
    int frames = 0;
    while (!f.g.runtime->scenePrepared("b") && frames < 20) {
      f.g.frame();
      ++frames;
      if (frames == 1) {
        EXPECT_TRUE(f.calls.empty()) << "the first slice reads the scene";
        EXPECT_EQ(f.probes.alive, 3) << "A, and the two made for b";
      }
    }
    EXPECT_EQ(frames, c.framesUntilReady);
    ASSERT_FALSE(f.calls.empty());
    EXPECT_EQ(f.calls.front(), "b 0: B") << "only what will be active when it starts";
    EXPECT_EQ(f.calls.size(), static_cast<size_t>(std::min(c.slices, 8)));
    EXPECT_EQ(f.probes.started, std::vector<std::string>{"A"}) << "nothing of b has started";
    EXPECT_EQ(f.g.runtime->sceneName(), "asks");

    f.g.runtime->loadScene("b");
    f.g.frame();
    EXPECT_EQ(f.g.runtime->sceneName(), "b");
    EXPECT_EQ(f.probes.made, 3) << "b was not read again";
    EXPECT_EQ(f.probes.alive, 2) << "a is gone";
    EXPECT_EQ(f.probes.started, std::vector<std::string>{"A"}) << "b's components start on the next frame";
    f.g.frame();
    EXPECT_EQ(f.probes.started, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(linesWith(f.g, "scene: b"), 1) << "logged once, when it opened";
  }
}

TEST(PreparedScene, AnotherSceneChangeDropsItUnstarted) {
  Fixture f(3);
  ASSERT_TRUE(f.g.load("a"));
  f.g.runtime->prepareScene("b");
  f.g.frames(2);
  ASSERT_EQ(f.probes.alive, 3);
  f.g.runtime->loadScene("c");
  EXPECT_GT(framesUntilScene(f.g, "c"), 0);
  EXPECT_EQ(f.probes.alive, 0) << "neither a nor the prepared b is kept";
  f.g.frames(3);
  EXPECT_EQ(f.probes.started, std::vector<std::string>{"A"});
  EXPECT_TRUE(f.g.runtime->scenePrepared("b")) << "nothing waits for it any more";
}

// A level file that does not load is not the preparation's to report: the scene change says why
// and falls back, as for any scene.
TEST(PreparedScene, ABrokenSceneIsLeftToTheSceneChangeWhichFallsBack) {
  Fixture f(3);
  f.g.writeScene("b", "[[object]]\nname = \"B\"\nposition = [1, 2\n");
  f.g.program.sceneFallbacks = {"c"};
  ASSERT_TRUE(f.g.load("a"));
  f.g.runtime->prepareScene("b");
  f.g.frame();
  EXPECT_TRUE(f.g.runtime->scenePrepared("b"));
  EXPECT_TRUE(f.calls.empty());
  EXPECT_EQ(linesWith(f.g, "b.toml"), 0) << "nothing said yet";
  f.g.runtime->loadScene("b");
  EXPECT_GT(framesUntilScene(f.g, "c"), 0);
  EXPECT_NE(f.g.runtime->lastLoadError().find("b.toml:3"), std::string::npos) << f.g.runtime->lastLoadError();
}

TEST(PreparedScene, NothingIsPreparedWhereNothingIsDrawn) {
  Fixture f(3);
  f.g.runtime->setRendering(false);
  ASSERT_TRUE(f.g.load("a"));
  f.g.runtime->prepareScene("b");
  EXPECT_TRUE(f.g.runtime->scenePrepared("b"));
  f.g.frames(3);
  EXPECT_TRUE(f.calls.empty());
  EXPECT_EQ(f.probes.alive, 1) << "b is read only when it opens";
}

// Any other scene is got ready the same way before it opens (the level select's first frame drew
// its 3D lot for the first time in the run); one got ready ahead opens at once (the test above).
TEST(PreparedScene, AChangeToAnotherSceneIsGotReadyFirstWhileTheSceneStandsStill) {
  Fixture f(2);
  ASSERT_TRUE(f.g.load("a"));
  f.g.frames(2);
  f.g.runtime->loadScene("b");
  f.g.frame();
  const int steps = f.probes.steps;
  EXPECT_EQ(f.g.runtime->sceneName(), "a");
  EXPECT_EQ(framesUntilScene(f.g, "b"), 3) << "read, then the passes' two slices";
  EXPECT_EQ(f.calls, (std::vector<std::string>{"b 0: B", "b 1: B"}));
  EXPECT_EQ(f.probes.made, 3) << "b read once, ahead";
  EXPECT_EQ(f.probes.steps, steps) << "a took no step while it waited";
  f.g.frame();
  EXPECT_EQ(f.probes.started, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(linesWith(f.g, "scene: b"), 1);
}

// A retry or a restart reloads the level in play. Where frames are drawn it is got ready first,
// as the loading screen gets a level ready, while the scene stands as it is: drawn, but none of
// its steps, timers or tasks run, so nothing in it can end, score or ask again meanwhile. Where
// nothing is drawn it reloads at the end of the frame, as any scene change does.
TEST(PreparedScene, AReloadOfTheSceneInPlayIsGotReadyFirstWhileTheSceneStandsStill) {
  for (bool drawn : {true, false}) {
    SCOPED_TRACE(drawn);
    Fixture f(2);
    f.g.runtime->setRendering(drawn);
    ASSERT_TRUE(f.g.load("a"));
    f.g.frames(2);
    ASSERT_GT(f.probes.timedFrames, 0);
    f.g.runtime->loadScene("a");
    f.g.frame();
    const int timed = f.probes.timedFrames, steps = f.probes.steps;
    if (!drawn) {
      EXPECT_EQ(f.probes.made, 2) << "reloaded at the end of the frame that asked";
      EXPECT_EQ(f.probes.alive, 1);
      EXPECT_TRUE(f.calls.empty());
      continue;
    }
    EXPECT_EQ(f.probes.made, 1) << "the frame that asked has had its own work";
    int waited = 0;
    while (f.probes.made == 1 || f.probes.alive == 2) {
      ASSERT_LT(waited, Runtime::kMaxChangeWaitFrames);
      f.g.frame();
      ++waited;
    }
    EXPECT_EQ(waited, 3) << "read, then the passes' two slices; it opens at the end of the last";
    EXPECT_EQ(f.calls, (std::vector<std::string>{"a 0: A", "a 1: A"}));
    EXPECT_EQ(f.probes.made, 2) << "read once, ahead";
    EXPECT_EQ(f.probes.steps, steps) << "the old scene took no step while it waited";
    f.g.frame();
    EXPECT_EQ(f.probes.started, (std::vector<std::string>{"A", "A"}));
    EXPECT_EQ(f.probes.timedFrames, timed + 1) << "the new one plays";
    EXPECT_EQ(linesWith(f.g, "scene: a"), 2);
  }
}

