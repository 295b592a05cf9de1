// Puts the player's settings into effect across the program: the sound switch and volume at the
// mixer, the vibration switch, and the graphics quality (a fixed level, or the one the frame
// times pick). The settings screen calls it on every change and the game once at start.
#pragma once

#include "settings/game_settings.h"

namespace zb {

class Program;

// Program-wide: who decides the graphics quality level.
struct QualityControl {
  bool fixed = false;  // --quality on the command line: neither the setting nor the frames change it
  int autoLevel = 3;   // the level the frame times have picked so far, used while the setting is auto
};

// The mixer's master level for the settings: 0 with the sound off, else the volume.
float masterVolumeFor(const GameSettings& s);

void applySettings(Program& p, const GameSettings& s);
// The settings as the store holds them now (defaults without one), read again only once the store
// has changed: the controls, sounds and aids look at them every frame.
const GameSettings& currentSettings(Program& p);
// Reads the store (defaults without one) and applies what it holds.
void applyStoredSettings(Program& p);

}  // namespace zb
