// Links handed to the desktop's opener: started directly with an argument vector, so nothing in
// a link is ever read by a shell.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/core/log.h"
#include "platform/web/curl_web.h"
#include "platform/core/log_text.h"

extern char** environ;

namespace zb {
namespace {

// Starts `program url` without a shell. Returns 0 and the child's id, or the errno why not.
int spawnOpener(const std::string& program, const std::string& url, pid_t& pid) {
  std::string arg0 = program;
  std::string arg1 = url;
  char* argv[] = {arg0.data(), arg1.data(), nullptr};

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The opener has nothing to read from the game's terminal.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);

  // The child starts with no signals blocked and SIGPIPE at its default, whatever thread of
  // the game opened the link.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attr, &none);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  int rc = posix_spawnp(&pid, program.c_str(), &actions, &attr, argv, environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  return rc;
}

// The game does not wait for the browser, but the opener's exit is collected so it leaves no
// zombie behind.
bool reapLater(pid_t pid) {
  try {
    std::thread([pid] {
      int status = 0;
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    }).detach();
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

class SystemLinks final : public Links {
 public:
  SystemLinks(Log& log, std::function<void()> onQuit, std::string opener)
      : log_(log), onQuit_(std::move(onQuit)), opener_(std::move(opener)) {}

  bool open(const std::string& url) override {
    if (!linkSchemeAllowed(url)) {
      log_.line("link: refused " + logSafe(url));
      return false;
    }
    // market: links go to the opener as they are; it knows best whether a store app is there.
    pid_t pid = 0;
    int rc = spawnOpener(opener_, url, pid);
    if (rc != 0) {
      log_.line("link: cannot start " + logSafe(opener_) + " for " + logSafe(url) + ": " +
                std::error_code(rc, std::generic_category()).message());
      return false;
    }
    if (!reapLater(pid)) log_.line("link: cannot watch " + logSafe(opener_) + "; it may linger");
    log_.line("link: open " + logSafe(url));
    return true;
  }

  void quit() override {
    if (onQuit_) onQuit_();
  }

 private:
  Log& log_;
  std::function<void()> onQuit_;
  std::string opener_;
};

}  // namespace

std::unique_ptr<Links> makeSystemLinks(Log& log, std::function<void()> onQuit) {
  return makeSystemLinks(log, std::move(onQuit), "xdg-open");
}

std::unique_ptr<Links> makeSystemLinks(Log& log, std::function<void()> onQuit,
                                       std::string openerProgram) {
  return std::make_unique<SystemLinks>(log, std::move(onQuit), std::move(openerProgram));
}

}  // namespace zb
