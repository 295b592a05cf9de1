// The click of a menu button: a short woody tick, made here like the truck's voices, played
// through the program's audio (so the sound switch and volume act on it at the mixer).
#pragma once

#include <memory>

#include "platform/audio/audio.h"

namespace zb {

class Program;

namespace sound {
// About 40 ms: a bright partial that dies in a few milliseconds over a softer body.
std::shared_ptr<Sound> makeMenuClick(int sampleRate);
}  // namespace sound

// Plays the click once; made on first use and kept for the program's life. Nothing without audio.
void playMenuClick(Program& p);

}  // namespace zb
