// Where the game's assets are: the one resolver the game and both front ends use.
#pragma once

#if defined(__APPLE__)
#include <TargetConditionals.h>
#endif

#include <string>
#include <vector>

namespace zb {

// The file that marks a build folder's binary: it names the source assets and the pictures drawn
// at build time, so a fresh build runs without any setting. Written by the build next to the
// binary and never installed.
inline constexpr const char* kBuildTreeMarker = "zembravo-build-tree.txt";

// On a phone the assets are inside the package (the APK's assets/, the iOS bundle) and their
// names are relative to its root; on the desktop they are files in a folder found at start.
#if defined(__ANDROID__) || (defined(__APPLE__) && defined(TARGET_OS_IPHONE) && TARGET_OS_IPHONE)
inline constexpr bool kAssetsInPackage = true;
#else
inline constexpr bool kAssetsInPackage = false;
#endif

struct AssetFolders {
  bool inPackage = false;  // the package's own assets: `assets` and `pictures` are empty, names relative
  std::string assets;    // scenes/, settings/, shaders/, models/, pictures/; empty: none found
  std::string pictures;  // the pictures drawn at build time; empty: none, or they are assets/pictures
  std::vector<std::string> tried;  // every folder looked at, in order, for the error message
};

// Finds the assets, first match wins: `configured` (--assets), then `env` ($ZB_ASSET_DIR), then
// the build-tree marker in `exeDir`, then `exeDir`/`installedRelative` (the installed layout,
// e.g. bin/../share/zembravo). A folder counts as assets when it holds scenes/. The pictures
// come from the marker or the installed folder even when --assets names another folder, so a
// copied assets folder still finds them.
AssetFolders findAssetFolders(const std::string& configured, const std::string& env, const std::string& exeDir,
                              const std::string& installedRelative);

// The same for this process: $ZB_ASSET_DIR and the running binary's own folder; on a phone, the
// package.
AssetFolders findAssetFolders(const std::string& configured);

// The asset folder a front end uses (fonts/, shaders/, models/): findAssetFolders(configured),
// else "assets".
std::string resolveAssetDir(const std::string& configured);

}  // namespace zb
