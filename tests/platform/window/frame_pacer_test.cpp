// Frame pacing without vsync: sleep out the rest of the frame, never spin.
#include <gtest/gtest.h>

#include "platform/window/frame_pacer.h"

namespace zb {
namespace {

struct FakeTime {
  double now = 100;
  std::vector<double> sleeps;
  double sleepShortBy = 0;  // a sleep that wakes up early
  FramePacer pacer(double interval) {
    return FramePacer(
        interval, [this] { return now; },
        [this](double s) {
          sleeps.push_back(s);
          now += s - sleepShortBy;
        });
  }
};

TEST(FramePacer, SleepsTheRestOfTheFrameAndReturnsTheRealStep) {
  FakeTime t;
  FramePacer p = t.pacer(1.0 / 60);
  EXPECT_DOUBLE_EQ(p.wait(), 1.0 / 60) << "the first frame";
  t.now += 0.004;  // the frame's work
  double step = p.wait();
  ASSERT_EQ(t.sleeps.size(), 1u);
  EXPECT_NEAR(t.sleeps[0], 1.0 / 60 - 0.004, 1e-9);
  EXPECT_NEAR(step, 1.0 / 60, 1e-9);
}

// A still screen draws nothing, so no swap waits for the display: the loop must keep the display's
// pace (timers, input) rather than run at the floor meant for a driver that swaps at once.
TEST(FramePacer, WithVsyncAFrameNotShownTakesTheDisplaysPace) {
  struct Case {
    bool shown;
    int hz;
    double interval;
  };
  for (const Case& c : {Case{true, 60, 1.0 / 240}, Case{true, 120, 1.0 / 240}, Case{false, 60, 1.0 / 60},
                        Case{false, 120, 1.0 / 120}, Case{false, 0, 1.0 / 60}}) {
    SCOPED_TRACE(testing::Message() << "shown " << c.shown << ", " << c.hz << " Hz");
    EXPECT_DOUBLE_EQ(vsyncInterval(c.shown, c.hz), c.interval);
  }
}

TEST(FramePacer, SlowFramesDoNotSleepAndReportTheirLength) {
  FakeTime t;
  FramePacer p = t.pacer(1.0 / 60);
  p.wait();
  t.now += 0.05;
  EXPECT_NEAR(p.wait(), 0.05, 1e-9);
  EXPECT_TRUE(t.sleeps.empty());
}

TEST(FramePacer, EarlyWakeUpsSleepAgainABoundedNumberOfTimes) {
  FakeTime t;
  t.sleepShortBy = 0.002;
  FramePacer p = t.pacer(0.010);
  p.wait();
  double step = p.wait();
  EXPECT_GE(t.sleeps.size(), 2u);
  EXPECT_LE(t.sleeps.size(), 4u) << "no busy loop";
  EXPECT_GT(step, 0);
}

}  // namespace
}  // namespace zb
