/*
 * Provides the test game's component registration, a probe that records the input reaching its
 * scene, and lookups by path. Tests run frames, then compare the probe's counters with what the
 * overlay dump says is drawn.
 */
#include "tests/ads/ads_game.h"

#include "ads/ads_components.h"
#include "levelplay/levelplay_components.h"
#include "platform/overlay/overlay.h"
#include "platform/runtime/object.h"
#include "platform/runtime/registry.h"

namespace zb::test {

void TouchProbe::frame() {
  ++frames;
  for (const Touch& t : rt().input().touches) {
    if (t.phase == TouchPhase::Began) ++began;
    fingersSeen.push_back(t.fingerId);
  }
  if (rt().input().mouseWentDown[0]) ++mousePresses;
}

AdsGame::AdsGame() {
  registerLevelplayComponents(registry);
  registerAdsComponents(registry);
  registry.add<TouchProbe>();
}

std::optional<Rect> AdsGame::drawn(const std::string& path) {
  for (const OverlayDumpLine& l : runtime->dumpOverlays())
    if (l.path == path) return l.rect;
  return std::nullopt;
}

// Null when the scene has no such object or it carries no probe. The pointer belongs to the
// current scene, so fetch it again after a scene change.
TouchProbe* AdsGame::probe(const std::string& objectPath) {
  SceneObject* o = runtime->scene()->find(objectPath);
  return o ? o->get<TouchProbe>() : nullptr;
}

}  // namespace zb::test
