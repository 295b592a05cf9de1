#include "platform/core/thread_priority.h"

#if defined(__linux__)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace zb {

namespace {
// Niceness 10: a busy worker on the frame thread's core gets about a tenth of it.
constexpr int kWorkerNice = 10;
}  // namespace

void lowerThreadPriority() {
#if defined(__linux__)
  // On Linux (Android included) the nice value belongs to each thread, named by its thread id.
  const auto tid = static_cast<id_t>(::syscall(SYS_gettid));
  const int now = ::getpriority(PRIO_PROCESS, tid);
  if (now < kWorkerNice) ::setpriority(PRIO_PROCESS, tid, kWorkerNice);
#endif
}

}  // namespace zb
