/*
 * Checks a set of source texts for forbidden dependencies using line and pattern matching, with no
 * preprocessor or CMake run. readSourceTree loads the files into a map keyed by path, and
 * layeringProblems walks that map, sending CMakeLists.txt files to the source and link checks and
 * C++ files to the file-opening and include checks. The include check follows quoted includes back
 * through the same map, so its keys must be spelled the way the includes are. Each finding becomes
 * one line of text.
 */
#include "tests/layering/layering.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace zb::test {

namespace {

// The trailing slash keeps "app/" from matching a folder whose name merely begins with app. A new
// game folder must also go into kScannedFolders, or its files never enter the tree.
const char* const kGameFolders[] = {"levelplay/", "driving/", "layout/", "frontend/", "ads/", "settings/", "app/"};
// The app's wiring picks the backends by name and links them; everything else in app/ is game code.
const char* const kWiring[] = {"app/main.cpp", "app/game_app.cpp", "app/CMakeLists.txt"};
const char* const kBackendPrefixes[] = {"bullet_", "gl_", "sdl_", "sqlite_", "curl_"};
// The libraries that wrap SDL, GL, Bullet, SQLite or curl; a game library links none of them.
const char* const kBackendTargets[] = {"zb_gl",       "zb_frontends", "zb_physics_bullet", "zb_prefs_sqlite",
                                       "zb_web_curl", "zb_audio_sdl", "zb_ads_house",      "zb_backends", "zb_vibration_sdl"};
const char* const kScannedFolders[] = {"app", "platform", "examples", "levelplay", "driving", "layout", "frontend", "ads", "settings"};

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// What may open a file by its path: the asset reader's own backends, and the files that belong to
// the player or the tools rather than the game's assets (the preference store, input scripts,
// telemetry, screenshots, logs, the marker that says where a build folder's assets are, and the
// renderer's programs kept from an earlier run).
const char* const kFileOpeners[] = {"platform/core/file_read.", "platform/core/asset_reader.",
                                    "platform/window/sdl_asset_reader.", "platform/prefs/",
                                    "platform/input/input_script.", "platform/vehicle/telemetry.",
                                    "platform/window/png_writer.", "platform/core/log",
                                    "platform/window/asset_folders.", "platform/render/gl_program_cache."};

// The first way of opening a file by path on this text's lines (outside comments), or empty.
std::string fileOpening(const std::string& text) {
  // A plain function name counts only when followed by a parenthesis, while a stream type counts
  // wherever it appears. For open, the character before :: must not be part of a word, so
  // "Window::open(" is passed over and " ::open(" is caught.
  static const std::regex kOpen(
      R"(\b(fopen|freopen|SDL_RWFromFile|IMG_Load|IMG_LoadTexture|TTF_OpenFont|TTF_OpenFontIndex|readRegularFile)\s*\(|\b(std::)?(i|o)?fstream\b|(^|[^\w])::open(at)?\s*\()");
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    line = line.substr(0, line.find("//"));
    // Without this skip, "#include <fstream>" would itself match the stream pattern.
    if (line.find("#include") != std::string::npos) continue;
    std::smatch m;
    if (std::regex_search(line, m, kOpen)) {
      // The match carries its surroundings: "IMG_Load (" is cut back to "IMG_Load" here, and the
      // loop after it drops the character matched before "::open".
      std::string what = m[0];
      while (!what.empty() && (what.back() == '(' || what.back() == ' ')) what.pop_back();
      while (!what.empty() && what.front() != ':' && !std::isalpha(static_cast<unsigned char>(what.front())))
        what.erase(0, 1);
      return what;
    }
  }
  return {};
}

// Entries are prefixes: one ending in a dot covers both the header and the source, one ending in a
// slash a whole folder.
bool mayOpenFiles(const std::string& path) {
  for (const char* p : kFileOpeners)
    if (startsWith(path, p)) return true;
  return false;
}

bool isBackendSystemHeader(const std::string& h) {
  static const std::regex kBackend(R"(^(SDL|SDL2/|GL/|GLES|EGL/|KHR/|bt|Bullet|LinearMath/|sqlite3|curl/).*)");
  return std::regex_match(h, kBackend);
}

std::string fileName(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool isBackendFile(const std::string& path) {
  std::string name = fileName(path);
  for (const char* p : kBackendPrefixes)
    if (startsWith(name, p)) return true;
  return false;
}

// Wiring is tested first because app/ is also a game folder: app/game_app.cpp gives false,
// app/components.cpp true.
bool isGameFile(const std::string& path) {
  for (const char* w : kWiring)
    if (path == w) return false;
  for (const char* g : kGameFolders)
    if (startsWith(path, g)) return true;
  return false;
}

struct Include {
  bool system;
  std::string name;
};

std::vector<Include> includesOf(const std::string& text) {
  // Blanks around the # are accepted. Conditions are not evaluated, so an include inside an #if
  // counts too.
  static const std::regex kInclude(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
  std::vector<Include> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::smatch m;
    if (std::regex_search(line, m, kInclude)) out.push_back({m[1] == "<", m[2]});
  }
  return out;
}

// The first backend this file reaches, as "a.h -> b.h -> <curl/curl.h>", or empty.
std::string backendReached(const SourceTree& tree, const std::string& path, std::set<std::string>& seen) {
  auto it = tree.find(path);
  // Stops at a name the tree lacks and at a file already visited, which ends include cycles.
  // Nothing is lost by the second stop: a backend found earlier would already have ended the whole
  // walk.
  if (it == tree.end() || !seen.insert(path).second) return {};
  for (const Include& inc : includesOf(it->second)) {
    if (inc.system) {
      if (isBackendSystemHeader(inc.name)) return "<" + inc.name + ">";
      continue;
    }
    // A backend header is recognised by its file name alone and is not opened, so the chain ends
    // at bullet_world.h, not at the Bullet header inside it.
    if (isBackendFile(inc.name)) return inc.name;
    std::string deeper = backendReached(tree, inc.name, seen);
    if (!deeper.empty()) return inc.name + " -> " + deeper;
  }
  return {};
}

// Each starting file needs its own set; a shared one would hide a bad header from the second file
// that includes it.
std::string reached(const SourceTree& tree, const std::string& path) {
  std::set<std::string> seen;
  return backendReached(tree, path, seen);
}

// Paths in the source lists of add_library and add_executable.
std::vector<std::string> foreignSources(const std::string& cmake) {
  // The argument list may span lines, since [^)] also matches newlines; it ends at the first
  // closing parenthesis.
  static const std::regex kTarget(R"(add_(library|executable)\s*\(([^)]*)\))");
  std::vector<std::string> out;
  for (std::sregex_iterator m(cmake.begin(), cmake.end(), kTarget), end; m != end; ++m) {
    std::istringstream words((*m)[2].str());
    std::string w;
    // The target name and STATIC have no slash and drop out. A sub-folder counts as foreign too:
    // "core/log.cpp" is reported, "log.cpp" is not.
    while (words >> w)
      if (w.find('/') != std::string::npos && w.find(".c") != std::string::npos) out.push_back(w);
  }
  return out;
}

// Backend libraries in the target_link_libraries lines.
std::vector<std::string> backendLinks(const std::string& cmake) {
  static const std::regex kLink(R"(target_link_libraries\s*\(([^)]*)\))");
  std::vector<std::string> out;
  for (std::sregex_iterator m(cmake.begin(), cmake.end(), kLink), end; m != end; ++m) {
    std::istringstream words((*m)[1].str());
    std::string w;
    while (words >> w)
      for (const char* b : kBackendTargets)
        if (w == b) out.push_back(w);
  }
  return out;
}

}  // namespace

std::string joinedLines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

// Unlike isGameFile, this also says yes to the wiring files in app/.
bool inGameFolder(const std::string& path) {
  for (const char* g : kGameFolders)
    if (startsWith(path, g)) return true;
  return false;
}

SourceTree readSourceTree(const std::string& root) {
  namespace fs = std::filesystem;
  SourceTree tree;
  for (const char* folder : kScannedFolders) {
    fs::path base = fs::path(root) / folder;
    // A missing folder is skipped, so a wrong root gives an empty tree instead of an exception.
    if (!fs::is_directory(base)) continue;
    for (const auto& e : fs::recursive_directory_iterator(base)) {
      if (!e.is_regular_file()) continue;
      std::string ext = e.path().extension().string();
      std::string name = e.path().filename().string();
      if (ext != ".h" && ext != ".cpp" && name != "CMakeLists.txt") continue;
      std::ifstream in(e.path(), std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      // Forward slashes on every platform, so keys match the prefix lists and the include names.
      tree[fs::relative(e.path(), root).generic_string()] = text.str();
    }
  }
  return tree;
}

// The map is sorted, so problems come out in path order, and a file that opens files and reaches a
// backend gives two lines in that order.
std::vector<std::string> layeringProblems(const SourceTree& tree) {
  std::vector<std::string> problems;
  for (const auto& [path, text] : tree) {
    if (fileName(path) == "CMakeLists.txt") {
      // app/CMakeLists.txt passes this test and has its sources checked, but as wiring it is
      // exempt from the link check below.
      bool checked = startsWith(path, "platform/") || startsWith(path, "examples/");
      for (const char* g : kGameFolders) checked = checked || startsWith(path, g);
      if (!checked) continue;
      for (const std::string& s : foreignSources(text))
        problems.push_back(path + ": compiles " + s + " from another folder");
      if (isGameFile(path))
        for (const std::string& t : backendLinks(text)) problems.push_back(path + ": a game library links " + t);
      continue;
    }
    bool header = path.size() > 2 && path.compare(path.size() - 2, 2, ".h") == 0;
    if (!mayOpenFiles(path)) {
      std::string opens = fileOpening(text);
      if (!opens.empty())
        problems.push_back(path + ": opens a file itself (" + opens + "); assets are read through the asset reader");
    }
    // Game sources and headers are both followed. Elsewhere only headers not named after a backend
    // are, so a platform .cpp may include what it likes.
    if (isGameFile(path)) {
      std::string hit = reached(tree, path);
      if (!hit.empty()) problems.push_back(path + ": game code reaches a backend: " + hit);
    } else if (header && !isBackendFile(path)) {
      std::string hit = reached(tree, path);
      if (!hit.empty()) problems.push_back(path + ": interface header reaches a backend: " + hit);
    }
  }
  return problems;
}

}  // namespace zb::test
