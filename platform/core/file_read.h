// Reading a whole file the game was pointed at, whatever sits at that path.
#pragma once

#include <cstddef>
#include <string>

namespace zb {

// Reads the regular file at `path` into `out`, at most `maxBytes`. A folder, fifo, device or
// socket, a file that vanished or cannot be read, or one above the limit gives false with a short
// reason in `why` ("is a folder, not a file"), and `missing` (when given) set when nothing is there
// at all. Never waits on a fifo or a device.
bool readRegularFile(const std::string& path, size_t maxBytes, std::string* out, std::string* why,
                     bool* missing = nullptr);

// Opens the regular file at `path` for reading with the same checks, without reading it: its
// descriptor, or -1 with the reason in `why` and `missing` set when nothing is there at all.
int openRegularFile(const std::string& path, size_t maxBytes, std::string* why, bool* missing);

}  // namespace zb
