// Runs the real game binary (or a tool script) without a shell and collects what it printed.
#pragma once

#include <string>
#include <vector>

namespace zb::test {

struct ProgramRun {
  int code = -1;
  std::string out, err;
};

// Runs `argv[0]` with the rest as its arguments, DISPLAY removed so nothing needs a display.
ProgramRun runProgram(const std::vector<std::string>& argv);

}  // namespace zb::test
