// Input scripts: any bytes give events or an error with the line number, and a refused script
// leaves the previous one as it was.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/input/input.h"
#include "platform/input/input_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zb::InputScript s;
  std::string error;
  std::string text(reinterpret_cast<const char*>(data), size);
  if (!s.parse(text, "input.txt", &error)) {
    if (error.rfind("input.txt:", 0) != 0) __builtin_trap();
    return 0;
  }
  // Feed what parsed through the tracker, as the game would.
  zb::InputTracker tracker(true);
  for (uint64_t f = 1; f <= s.lastFrame() && f < 2000; ++f) tracker.advance(s.eventsFor(f));
  return 0;
}
