// The preference store on SQLite, in the data folder, and the `zembravo prefs` command.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "platform/prefs/prefs.h"

namespace zb {

class Log;

// Opens (or creates) <dataDir>/prefs.db. A corrupt or unreadable file is moved aside with a log
// line and a fresh store is made; if the folder cannot be written, the store keeps its values in
// memory, says so once in the log, and the game goes on. While another process holds the file,
// changes wait in memory and are retried; flush() is the caller's last chance to save them.
std::unique_ptr<Prefs> openSqlitePrefs(const std::string& dataDir, Log& log);

// `zembravo prefs list|get KEY|set KEY VALUE|reset`; args start after "prefs". Returns the exit code.
int runPrefsCommand(const std::vector<std::string>& args, const std::string& dataDir, Log& log,
                    std::ostream& out, std::ostream& err);

// The default data folder of the preference store: on the desktop $XDG_DATA_HOME/zembravo or
// ~/.local/share/zembravo; on Android and iOS the app's private folder from SDL_GetPrefPath.
std::string defaultDataDir();

}  // namespace zb
