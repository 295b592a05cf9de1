// The one way the game reads its assets (scenes, settings, models, pictures, shaders, fonts): by
// name through an asset reader, so a phone can serve them from inside its package.
#pragma once

#include <cstddef>
#include <map>
#include <string>

namespace zb {

enum class AssetStatus {
  ok,
  missing,  // there is no asset of that name
  refused,  // there is one, but it cannot be read: not a regular file, too large, unreadable
};

// An asset's name is a path relative to the asset root ("scenes/level_1.toml"); on the desktop,
// where the root is a folder, the folder is part of the name. A path the player gave on the
// command line (an absolute one, a settings file) is read the same way.
class AssetReader {
 public:
  virtual ~AssetReader() = default;
  // Reads asset `name` whole into `out`, at most `maxBytes`; anything else leaves `out` alone and
  // says why in `why` (without the name: callers say which asset).
  virtual AssetStatus read(const std::string& name, size_t maxBytes, std::string* out, std::string* why) const = 0;
  // Reads the first `prefixBytes` of asset `name` (all of it when shorter) into `out`, for a
  // format's header: refused, missing and over `maxBytes` as read() says. By default read() cut.
  virtual AssetStatus readPrefix(const std::string& name, size_t prefixBytes, size_t maxBytes, std::string* out,
                                 std::string* why) const;
  // Whether a regular asset of that name is there, without reading it.
  virtual bool exists(const std::string& name) const = 0;
};

// Reads asset `name` whole; false with "NAME: why" in `error`.
bool readAsset(const AssetReader& reader, const std::string& name, size_t maxBytes, std::string* out,
               std::string* error);

// Assets held in memory by name, for tests and tools that make their own.
class MemoryAssetReader : public AssetReader {
 public:
  void put(const std::string& name, std::string bytes) { files_[name] = std::move(bytes); }
  AssetStatus read(const std::string& name, size_t maxBytes, std::string* out, std::string* why) const override;
  bool exists(const std::string& name) const override { return files_.count(name) != 0; }

 private:
  std::map<std::string, std::string> files_;
};

// Plain files, each checked as readRegularFile checks it: the reader of programs that run without
// SDL (unit tests, fuzzing) and of a program that was given none.
class FileAssetReader : public AssetReader {
 public:
  AssetStatus read(const std::string& name, size_t maxBytes, std::string* out, std::string* why) const override;
  AssetStatus readPrefix(const std::string& name, size_t prefixBytes, size_t maxBytes, std::string* out,
                         std::string* why) const override;
  bool exists(const std::string& name) const override;
};

// A FileAssetReader for whoever was handed no reader (it keeps no state).
const AssetReader& plainFileAssets();

}  // namespace zb
