#include "platform/core/asset_reader.h"

#include <sys/stat.h>

#include "platform/core/file_read.h"

namespace zb {

bool readAsset(const AssetReader& reader, const std::string& name, size_t maxBytes, std::string* out,
               std::string* error) {
  std::string why;
  if (reader.read(name, maxBytes, out, &why) == AssetStatus::ok) return true;
  if (error) *error = name + ": " + why;
  return false;
}

AssetStatus MemoryAssetReader::read(const std::string& name, size_t maxBytes, std::string* out,
                                    std::string* why) const {
  auto it = files_.find(name);
  if (it == files_.end()) {
    if (why) *why = "no such file";
    return AssetStatus::missing;
  }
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

bool FileAssetReader::exists(const std::string& name) const {
  struct stat st {};
  return ::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

const AssetReader& plainFileAssets() {
  static const FileAssetReader kReader;
  return kReader;
}

}  // namespace zb
