/*
 * Reads a text script of input events and hands them out by frame number. loadFile fetches the
 * whole file and passes its text to parse, which turns each line (a frame number, an event word
 * and its arguments, with '#' starting a comment) into one InputEvent. The events gather in a
 * local map that replaces the held one only once the last line has parsed, so a failed load leaves
 * the earlier script in place. eventsFor then looks up a frame's events, in the order their lines
 * stood.
 */
#include "platform/input/input_script.h"

#include <charconv>
#include <cmath>
#include <new>
#include <sstream>

#include "platform/core/file_read.h"

namespace zb {

namespace {

// Succeeds only when the number fills the whole word: "12x" stops at the x and fails, as do "+5",
// an empty word and a value too big for long long. `out` may be written even on failure.
bool toInt(const std::string& s, long long* out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), *out);
  return ec == std::errc() && p == s.data() + s.size();
}

bool toFloat(const std::string& s, float* out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), *out);
  // from_chars also accepts "inf" and "nan"; the finite check turns them away, which the range
  // tests below rely on, since a NaN compares false with any limit.
  return ec == std::errc() && p == s.data() + s.size() && std::isfinite(*out);
}

}  // namespace

// Returns a reference into events_, or to a shared empty list for a frame without events; a later
// successful parse ends the life of the former.
const std::vector<InputEvent>& InputScript::eventsFor(uint64_t frame) const {
  static const std::vector<InputEvent> kNone;
  auto it = events_.find(frame);
  return it == events_.end() ? kNone : it->second;
}

bool InputScript::loadFile(const std::string& path, std::string* error) {
  // Recorded drives are a few hundred kilobytes; the limit keeps a wrong path from filling memory.
  constexpr size_t kMaxScriptBytes = 64u << 20;
  std::string text, why;
  if (!readRegularFile(path, kMaxScriptBytes, &text, &why)) {
    if (error) *error = path + ":0: cannot read the input script: " + why;
    return false;
  }
  try {
    return parse(text, path, error);
  } catch (const std::bad_alloc&) {
    if (error) *error = path + ":0: not enough memory to read the input script";
    return false;
  }
}

bool InputScript::parse(const std::string& text, const std::string& sourceName, std::string* error) {
  std::map<uint64_t, std::vector<InputEvent>> parsed;
  std::istringstream lines(text);
  std::string line;
  int lineNo = 0;
  // Returns false so that a check can report and leave parse in one statement; lineNo is captured
  // by reference and names the current line.
  auto fail = [&](const std::string& msg) {
    if (error) *error = sourceName + ":" + std::to_string(lineNo) + ": " + msg;
    return false;
  };
  while (std::getline(lines, line)) {
    ++lineNo;
    // Word splitting would drop the '\r' of a CRLF file as whitespace, but `text` takes the raw
    // line and would type it.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string body = line;
    std::string typed;
    std::istringstream words(body.substr(0, body.find('#')));
    std::vector<std::string> w;
    for (std::string t; words >> t;) w.push_back(t);
    if (w.empty()) continue;

    long long frame = 0;
    if (!toInt(w[0], &frame) || frame < 0) return fail("frame must be a whole number, not '" + w[0] + "'");
    if (w.size() < 2) return fail("missing event after the frame number");
    const std::string& ev = w[1];
    InputEvent e;
    auto position = [&](size_t i, Vec2* out) {
      float x = 0, y = 0;
      if (w.size() <= i + 1 || !toFloat(w[i], &x) || !toFloat(w[i + 1], &y)) return false;
      *out = {x, y};
      return true;
    };

    if (ev == "down" || ev == "move" || ev == "up" || ev == "cancel") {
      long long id = 0;
      if (w.size() != 5) return fail(ev + " takes a finger id and x y");
      // The upper limit keeps scripted fingers clear of the ids from 100 up that input feeders
      // use.
      if (!toInt(w[2], &id) || id < 0 || id > 31) return fail("finger id must be 0 to 31, not '" + w[2] + "'");
      if (!position(3, &e.position)) return fail("bad position '" + w[3] + " " + w[4] + "'");
      e.finger = static_cast<int>(id);
      e.type = ev == "down" ? InputEvent::FingerDown
               : ev == "move" ? InputEvent::FingerMove
               : ev == "up"   ? InputEvent::FingerUp
                              : InputEvent::FingerCancel;
    } else if (ev == "mouse") {
      if (w.size() < 5 || w.size() > 6) return fail("mouse takes down|up|move, x y and an optional button");
      if (w[2] == "down") e.type = InputEvent::MouseDown;
      else if (w[2] == "up") e.type = InputEvent::MouseUp;
      else if (w[2] == "move") e.type = InputEvent::MouseMove;
      else return fail("mouse event must be down, up or move, not '" + w[2] + "'");
      if (!position(3, &e.position)) return fail("bad position '" + w[3] + " " + w[4] + "'");
      e.finger = 0;
      // The button travels in `finger`, 0 to 2, matching the indexes of InputState's mouse arrays.
      if (w.size() == 6) {
        if (w[5] == "left") e.finger = 0;
        else if (w[5] == "right") e.finger = 1;
        else if (w[5] == "middle") e.finger = 2;
        else return fail("mouse button must be left, right or middle, not '" + w[5] + "'");
      }
    } else if (ev == "key") {
      if (w.size() != 4) return fail("key takes down|up and a key name");
      if (w[2] == "down") e.type = InputEvent::KeyDown;
      else if (w[2] == "up") e.type = InputEvent::KeyUp;
      else return fail("key event must be down or up, not '" + w[2] + "'");
      if (!isKnownKeyName(w[3])) return fail("unknown key name '" + w[3] + "'");
      e.key = w[3];
    } else if (ev == "text") {
      // The rest of the line after "text", comments included: a name may hold '#'.
      size_t at = line.find("text");
      // The word before it is a number, so the first "text" found is the event word itself. "30
      // text Bob #1" types "Bob #1"; trailing spaces are kept too.
      std::string rest = line.substr(at + 4);
      while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.erase(rest.begin());
      if (rest.empty()) return fail("text needs something to type");
      e.type = InputEvent::Text;
      e.text = rest;
    } else if (ev == "resize") {
      long long wd = 0, ht = 0;
      // The range is checked as long long, before the casts to int below could cut a huge value
      // short.
      if (w.size() != 4 || !toInt(w[2], &wd) || !toInt(w[3], &ht) || wd < 1 || ht < 1 || wd > 16384 || ht > 16384)
        return fail("resize takes a width and a height in pixels");
      e.type = InputEvent::Resize;
      e.width = static_cast<int>(wd);
      e.height = static_cast<int>(ht);
    } else if (ev == "app") {
      if (w.size() != 3) return fail("app takes background, foreground or lowmemory");
      if (w[2] == "background") e.type = InputEvent::AppBackground;
      else if (w[2] == "foreground") e.type = InputEvent::AppForeground;
      else if (w[2] == "lowmemory") e.type = InputEvent::AppLowMemory;
      else return fail("app event must be background, foreground or lowmemory, not '" + w[2] + "'");
    } else if (ev == "sensor") {
      if (w.size() < 3) return fail("sensor takes accel and x y z");
      if (w[2] != "accel") return fail("unknown sensor '" + w[2] + "'; the script knows accel");
      if (w.size() != 6) return fail("sensor accel takes x y z");
      float v[3];
      for (int i = 0; i < 3; ++i)
        if (!toFloat(w[3 + static_cast<size_t>(i)], &v[i]) || std::fabs(v[i]) > 1000)
          return fail("bad acceleration '" + w[3 + static_cast<size_t>(i)] + "': m/s^2, -1000 to 1000");
      e.type = InputEvent::Accel;
      e.accel = {v[0], v[1], v[2]};
    } else if (ev == "stick") {
      float lean = 0;
      // A lean beyond the range is an error here, though InputTracker would clamp it.
      if (w.size() != 3 || !toFloat(w[2], &lean) || std::fabs(lean) > 1)
        return fail("stick takes a lean from -1 (full left) to 1 (full right)");
      e.type = InputEvent::Stick;
      e.amount = lean;
    } else if (ev == "quit") {
      if (w.size() != 2) return fail("quit takes nothing");
      e.type = InputEvent::Quit;
    } else {
      return fail("unknown event '" + ev + "'");
    }
    // Frame 0 is filed under frame 1, sharing its list. Lines may come in any frame order; those
    // of one frame keep their file order.
    parsed[frame < 1 ? 1 : static_cast<uint64_t>(frame)].push_back(std::move(e));
  }
  events_ = std::move(parsed);
  return true;
}

}  // namespace zb
