// The cross-promotion feed: once sends the player to another game's page or shows its picture.
// The cross-promotion: a feed downloaded when the screen starts either sends the player once to
// another game's store page or shows that game's picture large, with a close button.
// Settings: promo.feed_url (the feed endpoint), promo.store_details_page (a web address ending in
// the parameter that takes a package id, "...?id="), promo.timeout_ms (each download, default
// 8000), promo.feed_max_bytes (4096), promo.picture_max_bytes (2 MiB), promo.picture_max_pixels
// (2048 x 2048).
#pragma once

#include <string>

#include "platform/render/picture.h"
#include "platform/runtime/component.h"
#include "platform/runtime/task.h"

namespace zb {

class OverlayImage;

// Store package ids as the stores write them: two or more dotted parts, each a letter followed
// by letters, digits or '_'. Only such an id may name a stored record.
bool looksLikePackageId(const std::string& id);

// The feed's address: the endpoint, "?p=" and two random numbers of seven digits each, so no
// cache between us and the server answers for it.
std::string promotionFeedAddress(const std::string& endpoint);

// Sits on the promotion picture's overlay image; hides `elemanlar` while the promotion is up.
class debe : public Component {
  ZB_COMPONENT(debe)
 public:
  SceneObject* elemanlar = nullptr;  // the screen's other elements
  PictureRef btnTexture;             // the close button
  std::string marketlink;            // opened when the picture is touched
  std::string url;                   // the promotion picture's address
  std::string direklink;             // the promoted game's package id
  std::string direk = "hayir";       // "evet": send the player straight to the store
  int goster = 1;                    // 1 up, 2 closed, used or redirected
  int ciz = 0;                       // 1: place the picture again next frame
  int cizbutton = 0;                 // 1: the close button may be drawn

  void describe(Fields& f) override;
  void start() override;
  void frame() override;
  void gui(Gui& g) override;
  Task FeedTask();

 private:
  OverlayImage* image() const;
  // Ends the promotion for good: the elements come back and this object goes away.
  void close();
  void dropPromotion();
  void openFeedLink(const std::string& link);
};

}  // namespace zb
