// Builds the program context from the command line and runs the frame loop.
#pragma once

#include <chrono>

#include "app/cli.h"

namespace zb {

class Log;
class Registry;

// Every component type the game's scenes may name.
void registerAllComponents(Registry& r);

// The game's version, e.g. "1.0.0".
const char* gameVersion();

// The moment main() began, for the start-up figure (first call fixes it).
std::chrono::steady_clock::time_point processStart();

// Runs the game; returns the process exit code.
int runGame(const CommandLine& cl, Log& log);

}  // namespace zb
