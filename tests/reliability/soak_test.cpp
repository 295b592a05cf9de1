// A short monkey soak over every shipped scene, with a fixed seed so a failure can be replayed
// with zembravo_soak --seed.
#include <gtest/gtest.h>

#include "platform/prefs/memory_prefs.h"
#include "tests/reliability/monkey.h"

using namespace zb;
using namespace zb::test;

TEST(MonkeySoak, EveryShippedSceneSurvivesRandomInput) {
  SoakOptions o;
  o.seed = 7;
  o.framesPerScene = 1500;
  SoakResult r = runSoak(o);
  EXPECT_TRUE(r.ok) << r.failure;
  EXPECT_GE(r.scenesVisited.size(), 20u);
  std::printf("soak: seed %llu, %ld frames, slowest %.1f ms\n", static_cast<unsigned long long>(o.seed), r.frames,
              r.slowestFrameMs);
}

// The same monkey on a real store while another process keeps taking the store's write lock:
// every write the game made is in the file once the holder lets go, and no frame stalls behind
// the lock.
TEST(MonkeySoak, ALockHolderBesideTheGameCostsNoWriteAndStallsNoFrame) {
  SoakOptions o;
  o.seed = 11;
  o.framesPerScene = 1500;
  o.lockHolder = true;
  o.lockHoldMs = 40;
  SoakResult r = runSoak(o);
  EXPECT_TRUE(r.ok) << r.failure;
  EXPECT_GE(r.lockSpells, 2);
  EXPECT_GT(r.writesKeptBack, 0) << "no write met the lock, so the soak tried nothing";
  std::printf("soak with a lock holder: seed %llu, %ld frames, %ld lock spells, %ld writes (%ld kept back by the lock), "
              "longest time in the store in one frame %.1f ms, slowest frame %.1f ms\n",
              static_cast<unsigned long long>(o.seed), r.frames, r.lockSpells, r.writes, r.writesKeptBack,
              r.slowestStoreMs, r.slowestFrameMs);
}

TEST(MonkeySoak, RecordRulesCatchWhatTheGameNeverWrites) {
  struct Case {
    const char* key;
    const char* text;
    bool ok;
  } cases[] = {{"level3star", "2", true}, {"level3star", "5", false}, {"level3star", "", false},
               {"level4", "unlocked", true}, {"level4", "Unlocked", false}, {"level4", "locked", false}};
  for (auto c : cases) {
    MemoryPrefs p;
    p.setString(c.key, c.text);
    std::string why;
    EXPECT_EQ(recordsFollowTheRules(p, &why), c.ok) << c.key << "=" << c.text << " " << why;
  }
  MemoryPrefs p;
  p.setInt("carxx", 3);
  std::string why;
  EXPECT_FALSE(recordsFollowTheRules(p, &why));
}
