#include "platform/prefs/sqlite_prefs.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/prefs/sqlite_prefs_store.h"

#if defined(__APPLE__)
#include <TargetConditionals.h>
#endif
#if defined(__ANDROID__) || (defined(TARGET_OS_IPHONE) && TARGET_OS_IPHONE)
#define ZB_PREFS_FROM_SDL 1
#include <SDL2/SDL_filesystem.h>
#include <SDL2/SDL_stdinc.h>
#endif

namespace zb {

std::unique_ptr<Prefs> openSqlitePrefs(const std::string& dataDir, Log& log) {
  return SqlitePrefsStore::open(dataDir, log);
}

std::string defaultDataDir() {
#ifdef ZB_PREFS_FROM_SDL
  // The app's own private folder: internal storage on Android, Library/Application Support on iOS.
  if (char* pref = SDL_GetPrefPath("Zembravo", "zembravo")) {
    std::string dir = pref;
    SDL_free(pref);
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
  }
  return "zembravo-data";
#else
  // The XDG rule: a relative XDG_DATA_HOME is to be ignored.
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/zembravo";
  const char* home = std::getenv("HOME");
  if (!home || !home[0]) {
    const passwd* pw = getpwuid(getuid());
    home = pw && pw->pw_dir && pw->pw_dir[0] ? pw->pw_dir : nullptr;
  }
  if (!home) return "zembravo-data";
  return std::string(home) + "/.local/share/zembravo";
#endif
}

}  // namespace zb
