#include "platform/window/asset_folders.h"

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

// The installed assets relative to the installed binary (bin/ or games/ to share/zembravo); the
// build sets it from its install folders. Relative, so the game can be installed anywhere.
#ifndef ZB_INSTALLED_ASSETS
#define ZB_INSTALLED_ASSETS "../share/zembravo"
#endif

namespace zb {

namespace fs = std::filesystem;

namespace {

bool hasScenes(const fs::path& dir) {
  std::error_code ec;
  return fs::is_directory(dir / "scenes", ec);
}

bool isDir(const fs::path& dir) {
  std::error_code ec;
  return fs::is_directory(dir, ec);
}

// The marker's lines are `assets=FOLDER` and `pictures=FOLDER`; anything else is skipped.
bool readMarker(const fs::path& file, std::string* assets, std::string* pictures) {
  std::ifstream in(file);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("assets=", 0) == 0) *assets = line.substr(7);
    if (line.rfind("pictures=", 0) == 0) *pictures = line.substr(9);
  }
  return true;
}

}  // namespace

AssetFolders findAssetFolders(const std::string& configured, const std::string& env, const std::string& exeDir,
                              const std::string& installedRelative) {
  AssetFolders out;
  // The folders next to the binary: a build folder's marker, else the installed layout.
  std::string ownAssets, ownPictures;
  if (!exeDir.empty()) {
    fs::path marker = fs::path(exeDir) / kBuildTreeMarker;
    std::string a, p;
    if (readMarker(marker, &a, &p)) {
      out.tried.push_back(a.empty() ? marker.string() : a);
      if (!a.empty() && hasScenes(a)) ownAssets = a;
      if (!p.empty() && isDir(p)) ownPictures = p;
    }
    if (ownAssets.empty() && !installedRelative.empty()) {
      fs::path installed = (fs::path(exeDir) / installedRelative).lexically_normal();
      out.tried.push_back(installed.string());
      if (hasScenes(installed)) {
        ownAssets = installed.string();
        if (ownPictures.empty() && isDir(installed / "pictures")) ownPictures = (installed / "pictures").string();
      }
    }
  }

  if (!configured.empty()) {
    out.assets = configured;
  } else if (!env.empty()) {
    out.assets = env;
  } else {
    out.assets = ownAssets;
  }
  if (!configured.empty() || !env.empty()) out.tried.insert(out.tried.begin(), out.assets);
  // The installed pictures are the assets' own pictures/, which the game searches anyway.
  if (!ownPictures.empty() && !out.assets.empty() &&
      fs::path(ownPictures).lexically_normal() == (fs::path(out.assets) / "pictures").lexically_normal())
    ownPictures.clear();
  out.pictures = ownPictures;
  return out;
}

AssetFolders findAssetFolders(const std::string& configured) {
  if (kAssetsInPackage) {
    AssetFolders inPackage;
    inPackage.inPackage = true;
    return inPackage;
  }
  const char* env = std::getenv("ZB_ASSET_DIR");
  std::string exeDir;
  if (char* base = SDL_GetBasePath()) {
    exeDir = base;
    SDL_free(base);
  }
  return findAssetFolders(configured, env ? env : "", exeDir, ZB_INSTALLED_ASSETS);
}

std::string resolveAssetDir(const std::string& configured) {
  AssetFolders f = findAssetFolders(configured);
  if (f.inPackage) return "";
  return f.assets.empty() ? std::string("assets") : f.assets;
}

}  // namespace zb
