#include "platform/window/app_lifecycle.h"

#include <algorithm>
#include <exception>
#include <string>

#include "platform/audio/audio.h"
#include "platform/vibration/vibration.h"
#include "platform/input/app_state.h"
#include "platform/prefs/prefs.h"
#include "platform/render/graphics.h"
#include "platform/render/picture.h"
#include "platform/runtime/component.h"
#include "platform/runtime/runtime.h"
#include "platform/sceneio/scene_loader.h"

namespace zb {

void AppLifecycle::handle(std::vector<InputEvent>& events) {
  bool any = false;
  for (const InputEvent& e : events) {
    switch (e.type) {
      case InputEvent::AppBackground: enterBackground(); any = true; break;
      case InputEvent::AppForeground: enterForeground(); any = true; break;
      case InputEvent::AppLowMemory: lowMemory(); any = true; break;
      default: break;
    }
  }
  if (any)
    std::erase_if(events, [](const InputEvent& e) {
      return e.type == InputEvent::AppBackground || e.type == InputEvent::AppForeground ||
             e.type == InputEvent::AppLowMemory;
    });
  if (cancelTouches_ && !background_) {
    // Fingers held when the app left never sent their up: they end now, before anything new.
    cancelTouches_ = false;
    InputEvent cancel;
    cancel.type = InputEvent::CancelTouches;
    events.insert(events.begin(), cancel);
  }
}

void AppLifecycle::enterBackground() {
  if (background_) return;
  background_ = true;
  cancelTouches_ = true;
  ++backgrounds_;
  rt_.log("app: background");
  if (Scene* scene = rt_.scene()) {
    std::vector<Component*> all;
    scene->collect(all);
    for (Component* c : all) {
      auto* listener = dynamic_cast<AppStateListener*>(c);
      if (!listener || !c->active() || !c->started()) continue;
      try {
        listener->enteringBackground();
      } catch (const std::exception& ex) {
        rt_.log(std::string("error in ") + c->typeName() + ".enteringBackground: " + ex.what());
      } catch (...) {
        rt_.log(std::string("error in ") + c->typeName() + ".enteringBackground");
      }
    }
  }
  Program& p = rt_.program();
  if (p.audio) p.audio->setSuspended(true);
  if (p.vibration) p.vibration->setSuspended(true);
  // A phone may end an app in the background without a word: nothing may still wait to be saved
  // (changes another process kept from the store, the listeners' own included). The app is off
  // the screen, so it can wait longer for the file than a scene change.
  if (p.prefs && !p.prefs->flush(kPrefsExitWaitMs))
    rt_.log("app: changes to the preference store could not be saved before leaving the screen");
}

void AppLifecycle::enterForeground() {
  if (!background_) return;
  background_ = false;
  rt_.log("app: foreground");
  Program& p = rt_.program();
  if (p.audio) p.audio->setSuspended(false);
  if (p.vibration) p.vibration->setSuspended(false);
}

void AppLifecycle::lowMemory() {
  Program& p = rt_.program();
  size_t pictures = p.pictures ? p.pictures->releaseUnused() : 0;
  size_t textures = p.graphics ? p.graphics->releaseUnused() : 0;
  forgetParsedSceneFiles();  // read and parsed again when a scene next needs them
  picturesReleased_ += pictures;
  rt_.log("app: low memory; released " + std::to_string(pictures) + " pictures and " + std::to_string(textures) +
          " textures");
}

}  // namespace zb
