// Downloads on libcurl worker threads, and links opened by the system without a shell.
#pragma once

#include <functional>
#include <memory>

#include "platform/web/web.h"

namespace zb {

class Log;

std::unique_ptr<Web> makeCurlWeb(Log& log);
// Opens allowed links with the desktop's opener (xdg-open) started directly, never through a
// shell; `onQuit` is called by quit().
std::unique_ptr<Links> makeSystemLinks(Log& log, std::function<void()> onQuit);

}  // namespace zb
