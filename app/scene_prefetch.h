// Start-up work that overlaps the window's creation: the first scene's files are read and the
// pictures they name start decoding while the window and its GL context come up.
#pragma once

#include <string>
#include <vector>

#include "platform/sceneio/scene_loader.h"

namespace zb {

class PictureStore;

// Bounds on what the scan reads: a scene with more parts or names than this is scanned in part
// (the loader still loads all of it; the scan only warms the picture store).
inline constexpr size_t kPrefetchMaxFiles = 64;
inline constexpr size_t kPrefetchMaxNames = 1024;
inline constexpr size_t kPrefetchMaxNameLength = 128;

// The distinct plain names (letters, digits, '_', '-', '.') quoted in the scene `scene` and the
// parts it includes, as far as `read` finds them, in the order first met. Every picture the scene
// names is among them; so are other words, which simply name no picture.
std::vector<std::string> quotedSceneNames(const SceneFileReader& read, const std::string& scene);

// Looks up every quoted name of the scene in `pictures`, so that the scene's pictures are being
// decoded before the scene loads. Returns how many names found a picture.
size_t prefetchScenePictures(const SceneFileReader& read, const std::string& scene, PictureStore& pictures);

}  // namespace zb
