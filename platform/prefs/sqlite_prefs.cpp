#include "platform/prefs/sqlite_prefs.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/prefs/sqlite_prefs_store.h"

namespace zb {

std::unique_ptr<Prefs> openSqlitePrefs(const std::string& dataDir, Log& log) {
  return SqlitePrefsStore::open(dataDir, log);
}

std::string defaultDataDir() {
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
}

}  // namespace zb
