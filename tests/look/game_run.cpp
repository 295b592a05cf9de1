/*
 * Starts a child process with its output and error streams sent to two temporary files, waits for
 * it to end, then reads both files into the result. Using files instead of pipes lets the child
 * print a lot without the parent having to read meanwhile.
 */
#include "tests/look/game_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>

#include "tests/support/temp_dir.h"

extern char** environ;

namespace zb::test {

namespace {

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace

ProgramRun runProgram(const std::vector<std::string>& args) {
  ProgramRun r;
  if (args.empty()) return r;
  TempDir io;
  std::string outPath = io.path() + "/out", errPath = io.path() + "/err";
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&fa, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<std::string> all = args;
  std::vector<char*> argv;
  // The pointers lead into the strings of all, which must not change until the spawn is done.
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> envStore;
  for (char** e = environ; *e; ++e) {
    std::string v = *e;
    if (v.rfind("DISPLAY=", 0) != 0) envStore.push_back(v);
  }
  std::vector<char*> envp;
  for (auto& v : envStore) envp.push_back(v.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  int spawned = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  // The code stays -1 when the program could not be started.
  if (spawned != 0) return r;
  int status = 0;
  waitpid(pid, &status, 0);
  // A child ended by a signal gives 128 plus its number, as shells do: signal 11 becomes 139.
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.out = slurp(outPath);
  r.err = slurp(errPath);
  return r;
}

}  // namespace zb::test
