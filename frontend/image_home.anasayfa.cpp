/*
 * Polls the phone's touches each frame and runs the action of whichever image a new touch hits.
 * The start, free and more actions switch on banergizle first, while policy and exit leave it
 * alone. The free drive also stores a setting and switches images off and the loading text on
 * before its scene loads. Image and object fields may be null, so each is tested before use.
 */
#include "frontend/image_home.anasayfa.h"

#include "ads/store_links.h"
#include "frontend/screen_input.h"
#include "platform/overlay/overlay.h"
#include "platform/prefs/prefs.h"
#include "platform/runtime/object.h"
#include "platform/runtime/runtime.h"

namespace zb::image_home {

namespace {

bool hits(const OverlayImage* img, Vec2 p) { return img && img->hitTest(p); }
void disable(OverlayImage* img) {
  if (img) img->imageEnabled = false;
}

}  // namespace

void anasayfa::describe(Fields& f) {
  f.field("img_policy", img_policy);
  f.field("img_start", img_start);
  f.field("img_free", img_free);
  f.field("img_more", img_more);
  f.field("img_exit", img_exit);
  f.field("img_arka", img_arka);
  f.field("txtloading", txtloading);
  f.field("banergizle", banergizle);
}

void anasayfa::frame() {
  if (!isPhone(rt().platform())) return;
  // Copied: an action below may not change this frame's touches, and every touch is tested
  // against every image, so two hits in one frame act twice.
  const std::vector<Touch> touches = rt().input().touches;
  for (const Touch& t : touches) {
    if (t.phase != TouchPhase::Began) continue;
    // Separate ifs, not a chain: a touch where two images overlap runs both actions, in this
    // order.
    if (hits(img_start, t.position)) {
      if (banergizle) banergizle->setShown(true);
      rt().loadScene("main_menu");
    }
    if (hits(img_free, t.position)) {
      // Written before loadScene(), so the value is stored by the time "free" starts.
      if (Prefs* prefs = program().prefs) prefs->setInt("carpmak", 1);
      if (banergizle) banergizle->setShown(true);
      disable(img_arka);
      disable(img_start);
      disable(img_exit);
      disable(img_more);
      disable(img_free);
      if (txtloading) txtloading->textEnabled = true;
      rt().loadScene("free");
    }
    if (hits(img_more, t.position)) {
      if (banergizle) banergizle->setShown(true);
      openStoreLink(*this, StoreLink::developerPage);
    }
    if (hits(img_policy, t.position)) openStoreLink(*this, StoreLink::privacyPage);
    if (hits(img_exit, t.position)) quitGame(*this);
  }
}

}  // namespace zb::image_home
