// Scripted input for tests and tools (--input FILE): one event a line, by frame number.
//
//   # frame  event             args
//   30       down   0 400 200  # finger 0 begins at (400, 200), origin bottom-left
//   31       move   0 420 200
//   60       up     0 420 200  # `cancel` ends it as cancelled
//   70       mouse  down 640 360
//   71       mouse  up   640 360
//   80       key    down Up
//   90       text   Ali        # typed text, the rest of the line
//   95       resize 800 480
//   200      app    background # also `foreground` and `lowmemory`: the phone's lifecycle
//   210      sensor accel 0 9.81 0  # the accelerometer reads x y z, m/s^2 in the screen's axes
//                                   # (x right, y up, z toward the player; upright: 0 9.81 0)
//   220      stick  0.5        # a controller's steering stick leans half right (-1 full left)
//
// Frames count from 1 (the first frame the game runs); events of frame 0 come with frame 1. Between
// `app background` and `app foreground` the frames still count, but none of them runs or draws.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/input/input.h"

namespace zb {

class InputScript {
 public:
  // Parses the whole script; on error returns false with "file:line: message" and keeps nothing.
  bool parse(const std::string& text, const std::string& sourceName, std::string* error);
  bool loadFile(const std::string& path, std::string* error);
  // The events of one frame, in the order written.
  const std::vector<InputEvent>& eventsFor(uint64_t frame) const;
  uint64_t lastFrame() const { return events_.empty() ? 0 : events_.rbegin()->first; }
  void add(uint64_t frame, InputEvent e) { events_[frame < 1 ? 1 : frame].push_back(std::move(e)); }

 private:
  std::map<uint64_t, std::vector<InputEvent>> events_;
};

}  // namespace zb
