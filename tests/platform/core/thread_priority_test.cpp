// A worker that lowers its priority lowers its own and nobody else's: the frame thread keeps its.
#include <gtest/gtest.h>

#include <thread>

#if defined(__linux__)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include "platform/core/thread_priority.h"

#if defined(__linux__)
namespace {
int ownNice() { return ::getpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid))); }
}  // namespace

TEST(ThreadPriority, OnlyTheWorkerThatAsksYieldsToTheFrames) {
  const int frameThread = ownNice();
  int worker = frameThread, sibling = frameThread;
  std::thread([&] {
    zb::lowerThreadPriority();
    worker = ownNice();
  }).join();
  EXPECT_GE(worker, 10);
  EXPECT_GT(worker, frameThread);
  EXPECT_EQ(ownNice(), frameThread) << "the thread that runs the frames keeps its priority";
  std::thread([&] { sibling = ownNice(); }).join();
  EXPECT_EQ(sibling, frameThread) << "a thread started from the frame thread starts at its priority";
}
#endif
