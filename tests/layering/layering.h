// The direction of the build, checked over the sources: game code reaches the platform only
// through interfaces, and no backend (SDL, GL, Bullet, SQLite, curl) shows through an interface.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace zb::test {

// Source files by path relative to the repository root ("levelplay/progress.cpp"), with their text.
using SourceTree = std::map<std::string, std::string>;

// The repository's own sources under `root`: every .h and .cpp of app, platform, examples and the
// game folders, and every CMakeLists.txt there.
SourceTree readSourceTree(const std::string& root);

// What breaks the direction, one line each, naming the file and the include (or source) at fault:
// - a game file (levelplay, driving, layout, frontend, ads, app other than its wiring of the
//   backends) that includes a backend's own header (<SDL2/...>, <GL/...>, <btBullet...>,
//   <sqlite3.h>, <curl/...>, ...) or a backend header of ours (bullet_*.h, gl_*.h, sdl_*.h,
//   sqlite_*.h, curl_*.h), directly or through our other headers;
// - an interface header (one of ours not named after a backend) that does the same;
// - a library in a game or platform folder's CMakeLists.txt that compiles a source of another
//   folder (any path in its source list);
// - a game library (app's own CMakeLists.txt aside, which wires the backends in) that links a
//   backend library;
// - a source that opens a file by its path itself (fopen, an fstream, SDL_RWFromFile, IMG_Load,
//   TTF_OpenFont, readRegularFile, open) instead of reading it through the asset reader: only the
//   reader's backends and the player's and tools' own files (preference store, input scripts,
//   telemetry, screenshots, logs, the build folder's marker) may.
std::vector<std::string> layeringProblems(const SourceTree& tree);

// The problems one a line, for a test's comparison.
std::string joinedLines(const std::vector<std::string>& lines);

// Whether `path` is in one of the game folders (levelplay, driving, layout, frontend, ads, app).
bool inGameFolder(const std::string& path);

}  // namespace zb::test
