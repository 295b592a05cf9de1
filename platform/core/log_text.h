// Makes outside text (links, addresses, download errors, feed fields) safe to put into one log line.
#pragma once

#include <string>
#include <string_view>

namespace zb {

// Control bytes and bytes above 0x7E become \xNN, and a backslash becomes \\, so outside text can
// neither forge nor break log lines and an escape in the log always means one byte; text longer
// than `maxChars` is cut and ends in "...", since the log is read by people and by the soak checks.
std::string logSafe(std::string_view text, size_t maxChars = 512);

}  // namespace zb
