/*
 * Serves assets by name from a map in memory or from plain files, and sorts each failure into
 * missing or refused. The base readPrefix() goes through the virtual read(), so a reader that
 * supplies only read() still answers prefix requests, while the file reader overrides it to stop
 * early. Output is assigned only once a read has succeeded.
 */
#include "platform/core/asset_reader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/core/file_read.h"

namespace zb {

bool readAsset(const AssetReader& reader, const std::string& name, size_t maxBytes, std::string* out,
               std::string* error) {
  std::string why;
  if (reader.read(name, maxBytes, out, &why) == AssetStatus::ok) return true;
  if (error) *error = name + ": " + why;
  return false;
}

// The limit applies to the whole asset, not to the prefix: a 10-byte asset with `prefixBytes` 4
// and `maxBytes` 8 is refused.
AssetStatus AssetReader::readPrefix(const std::string& name, size_t prefixBytes, size_t maxBytes, std::string* out,
                                    std::string* why) const {
  std::string whole;
  AssetStatus status = read(name, maxBytes, &whole, why);
  if (status != AssetStatus::ok) return status;
  if (whole.size() > prefixBytes) whole.resize(prefixBytes);
  *out = std::move(whole);
  return AssetStatus::ok;
}

AssetStatus MemoryAssetReader::read(const std::string& name, size_t maxBytes, std::string* out,
                                    std::string* why) const {
  auto it = files_.find(name);
  if (it == files_.end()) {
    if (why) *why = "no such file";
    return AssetStatus::missing;
  }
  // Checked before the copy, so a refusal leaves `out` untouched.
  if (it->second.size() > maxBytes) {
    if (why) *why = "larger than the limit of " + std::to_string(maxBytes) + " bytes";
    return AssetStatus::refused;
  }
  *out = it->second;
  return AssetStatus::ok;
}

AssetStatus FileAssetReader::read(const std::string& name, size_t maxBytes, std::string* out,
                                  std::string* why) const {
  bool missing = false;
  if (readRegularFile(name, maxBytes, out, why, &missing)) return AssetStatus::ok;
  return missing ? AssetStatus::missing : AssetStatus::refused;
}

AssetStatus FileAssetReader::readPrefix(const std::string& name, size_t prefixBytes, size_t maxBytes, std::string* out,
                                        std::string* why) const {
  bool missing = false;
  int fd = openRegularFile(name, maxBytes, why, &missing);
  if (fd < 0) return missing ? AssetStatus::missing : AssetStatus::refused;
  std::string data(prefixBytes, '\0');
  size_t got = 0;
  // One read may return fewer bytes than asked for, so it goes on until the prefix is full or the
  // file ends.
  while (got < data.size()) {
    ssize_t n = ::read(fd, &data[got], data.size() - got);
    // A signal cut the call short before it read anything, so it is simply tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      if (why) *why = std::strerror(errno);
      ::close(fd);
      return AssetStatus::refused;
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  // A file shorter than the prefix drops the unread zero bytes here.
  data.resize(got);
  *out = std::move(data);
  return AssetStatus::ok;
}

bool FileAssetReader::exists(const std::string& name) const {
  struct stat st {};
  return ::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

const AssetReader& plainFileAssets() {
  static const FileAssetReader kReader;
  return kReader;
}

}  // namespace zb
