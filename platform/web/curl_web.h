// Downloads on libcurl worker threads, and links opened by the system without a shell.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/web/web.h"

namespace zb {

class Log;

// One worker thread drives every download through a curl multi handle. Each request is bounded
// by opts.timeoutMs and opts.maxBytes, speaks http/https only (redirects too, at most 5), and
// an HTTP status >= 400 ends it with the error "HTTP <status>" and an empty body. Failures are
// logged as "web: <url>: <error>" when poll() hands them over. drain() only waits: the
// downloads are marked done by the next poll(). Destroying the Web aborts what is still running
// and marks those downloads done with the error "cancelled". `log` must outlive the Web.
std::unique_ptr<Web> makeCurlWeb(Log& log);

// Opens allowed links with the desktop's opener (xdg-open) started directly, never through a
// shell; `onQuit` is called by quit().
std::unique_ptr<Links> makeSystemLinks(Log& log, std::function<void()> onQuit);
// Same, with another opener program: a name looked up on PATH or a path. It gets the link as
// its only argument; open() does not wait for it. market: links are handed over as they are.
std::unique_ptr<Links> makeSystemLinks(Log& log, std::function<void()> onQuit,
                                       std::string openerProgram);

}  // namespace zb
