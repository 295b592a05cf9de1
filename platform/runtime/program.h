// The program context: the backends and the program-wide values that outlive every scene.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/core/asset_reader.h"
#include "platform/input/input.h"
#include "platform/runtime/world.h"
#include "platform/runtime/settings.h"

namespace zb {

class Log;
class Prefs;
class Web;
class Links;
class PictureStore;
class Graphics;
class Registry;
class Audio;
class Vibration;
class AdSdk;
class ScreenLayer;

// Everything a component may reach outside its scene. Whoever starts the game (main, a test, a
// benchmark) builds one and owns the backends; nothing in the game keeps hidden global state.
class Program {
 public:
  Log* log = nullptr;
  Prefs* prefs = nullptr;
  Web* web = nullptr;
  Links* links = nullptr;
  PictureStore* pictures = nullptr;
  Graphics* graphics = nullptr;
  Audio* audio = nullptr;  // may be null: no sound
  Vibration* vibration = nullptr;  // may be null: nothing shakes
  AdSdk* ads = nullptr;    // may be null: no adverts
  Registry* registry = nullptr;
  WorldFactory physicsFactory;  // may be empty: scenes without physics
  Settings settings;
  PlatformId platform = PlatformId::Android;
  int quality = 3;             // graphics quality level, 0..5
  std::string sceneFolder;     // where scene files are found by name
  const AssetReader* assets = nullptr;  // reads scenes and every other asset; null: plain files
  // Where a scene change that fails to load goes instead, the first that loads: the level select,
  // else the home screen, so a broken level never strands the player. Empty: the scene stays.
  std::vector<std::string> sceneFallbacks{"main_menu", "anasayfa"};
  // Drawn over every scene and offered the input first; whoever adds one removes it before it ends.
  std::vector<ScreenLayer*> screenLayers;

  const AssetReader& assetReader() const { return assets ? *assets : plainFileAssets(); }

  // A program-wide value of type T, made on first use and kept until the program ends.
  template <class T>
  T& global() {
    auto& slot = globals_[std::type_index(typeid(T))];
    if (!slot) slot = std::make_shared<Holder<T>>();
    return static_cast<Holder<T>*>(slot.get())->value;
  }

 private:
  struct HolderBase {
    virtual ~HolderBase() = default;
  };
  template <class T>
  struct Holder : HolderBase {
    T value{};
  };
  std::map<std::type_index, std::shared_ptr<HolderBase>> globals_;
};

}  // namespace zb
