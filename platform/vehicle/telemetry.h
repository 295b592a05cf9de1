// Telemetry: one line of comma-separated values per frame of what the truck did, for tests,
// benchmarks and players who want to study a run (`--telemetry FILE`). A header line first; a
// frame of a scene without a truck writes nothing.
#pragma once

#include <cstdio>
#include <string>

namespace zb {

class Runtime;

// One frame's values, as the columns have them.
struct TelemetryRow {
  unsigned long long frame = 0;
  double time = 0;           // s of game time
  float x = 0, y = 0, z = 0; // m, the truck body's origin in the scene's axes, y up
  float heading = 0;         // degrees, 0 along +z, positive turning right (toward +x)
  float pitch = 0;           // degrees, nose up positive
  float roll = 0;            // degrees, right side down positive
  float speedKmh = 0;        // signed, negative reversing
  float rpm = 0;
  int gear = 0;              // as the dashboard shows it: -1 for R, 0 neutral, n forward gear n
  float throttle = 0, brake = 0, steer = 0;  // as the truck applies them
  bool coupled = false;      // a trailer is coupled
  float camX = 0, camY = 0, camZ = 0;        // m, the camera that renders the frame
};

// The header line, without a line break.
const char* telemetryHeader();
std::string telemetryLine(const TelemetryRow& r);

// The row for the runtime's current frame; false when its scene holds no truck.
bool telemetryRowOf(Runtime& rt, TelemetryRow* row);

class TelemetryWriter {
 public:
  TelemetryWriter() = default;
  ~TelemetryWriter();
  TelemetryWriter(const TelemetryWriter&) = delete;
  TelemetryWriter& operator=(const TelemetryWriter&) = delete;
  // Opens (truncates) the file and writes the header; false with a reason when it cannot.
  bool open(const std::string& path, std::string* error);
  // Writes the row of the frame the runtime has just run, when its scene holds a truck.
  void frame(Runtime& rt);
  void close();

 private:
  std::FILE* file_ = nullptr;
};

}  // namespace zb
