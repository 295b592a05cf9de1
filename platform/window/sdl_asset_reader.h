// The game's asset reader on SDL_RWops: on Android SDL_RWFromFile reads a relative name from the
// package's assets, on iOS from the app bundle; on the desktop the file is first checked on its own
// descriptor (a regular file within the limit) and then read through SDL_RWFromFP.
#pragma once

#include "platform/core/asset_reader.h"

namespace zb {

class SdlAssetReader : public AssetReader {
 public:
  AssetStatus read(const std::string& name, size_t maxBytes, std::string* out, std::string* why) const override;
  AssetStatus readPrefix(const std::string& name, size_t prefixBytes, size_t maxBytes, std::string* out,
                         std::string* why) const override;
  bool exists(const std::string& name) const override;
};

// One reader for whoever was handed none (it keeps no state).
const AssetReader& sdlAssets();

}  // namespace zb
