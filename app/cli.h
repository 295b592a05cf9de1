// The game's command line.
#pragma once

#include <string>
#include <vector>

#include "platform/input/input.h"

namespace zb {

struct CommandLine {
  std::string scene;  // empty: the settings' first scene
  bool headless = false;
  int width = 1280, height = 720;
  long long frames = -1;  // -1: until the player quits
  std::string inputFile;
  std::string dataDir;
  PlatformId platform = PlatformId::Android;
  std::string settingsFile;
  std::string screenshotFile;
  long long atFrame = -1;
  bool dumpOverlays = false;
  int quality = 3;
  bool qualityGiven = false;  // --quality wins over the player's setting and the frame times
  std::string assetDir;
  bool stats = false;
  std::string telemetryFile;  // --telemetry: one CSV line per frame of the truck
  bool uncapped = false;  // window without pacing or vsync, to see what a frame really costs
  bool fps = false;  // the frame-rate counter shown from the start
  bool help = false;
  bool version = false;
  std::vector<std::string> prefsArgs;  // `zembravo prefs ...`
  bool prefsCommand = false;
};

// Parses argv. On a bad flag or value returns false with a message for the player.
bool parseCommandLine(const std::vector<std::string>& args, CommandLine* out, std::string* error);
std::string usageText();

}  // namespace zb
