// Makes outside text (links, addresses) safe to put into one log line.
#pragma once

#include <string>
#include <string_view>

namespace zb {

// Control characters become \xNN so a link cannot forge or break log lines; very long text is
// cut, since the log is read by people and by the soak checks.
std::string logSafe(std::string_view text, size_t maxChars = 512);

}  // namespace zb
