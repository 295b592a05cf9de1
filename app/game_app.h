// Builds the program context from the command line and runs the frame loop.
#pragma once

#include <chrono>
#include <functional>
#include <string>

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

// What an example program built on the game adds to it: component types of its own and a scene
// folder of its own (pictures are searched there too, after the game's).
struct GameExtras {
  std::function<void(Registry&)> registerComponents;
  std::string sceneFolder;    // replaces the assets' scenes when set
  std::string pictureFolder;  // searched after the game's pictures when set
  std::string firstScene;     // when the command line names none
};

// Runs the game; returns the process exit code.
int runGame(const CommandLine& cl, Log& log, const GameExtras& extras = {});

}  // namespace zb
