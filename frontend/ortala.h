// Centre (ortala): a promotion pop-up, centred, shown only when the internet answers.
// `ortala` runs a pop-up over its screen: at start it checks that the internet answers and leaves
// for "anasayfaa" if not, else shows its picture, buttons and title; every frame it centres the
// picture and puts the two buttons either side of the centre line. The check runs off the frame
// thread: the screen keeps drawing, with its loading text, until the answer or the time-out.
// The pop-up's pictures (the picture nearly a screen large) are not held while the check is out:
// they decode once it has answered, and the pop-up shows whole when they are ready.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/picture.h"
#include "platform/runtime/component.h"
#include "platform/runtime/task.h"

namespace zb {

class Download;
class OverlayText;
class Program;

// Settings of the connectivity check, and the bound that the wait never passes.
inline constexpr const char* kConnectivityPageKey = "net.connectivity_page";
inline constexpr const char* kConnectivityTimeoutKey = "net.connectivity_timeout_ms";
inline constexpr int kConnectivityTimeoutMs = 3000;     // when the settings give none
inline constexpr int kConnectivityTimeoutMaxMs = 5000;  // a longer setting is cut to this
// The timeout the check uses: the setting (the default when it is missing or not positive), cut
// to kConnectivityTimeoutMaxMs.
int connectivityTimeoutMs(const Program& p);

// One pass of the pop-up's placement on the picture, download and close rectangles, each field
// read and written in turn (the picture is centred by the size it had before this pass).
void placeOrtala(int W, int H, Rect* resim, Rect* indir, Rect* kapat);

class ortala : public Component {
  ZB_COMPONENT(ortala)
 public:
  SceneObject* resim = nullptr;  // the picture
  SceneObject* indir = nullptr;  // the download button
  SceneObject* kapat = nullptr;  // the close button
  OverlayText* baslik = nullptr;   // the title
  OverlayText* loading = nullptr;  // shown until the check has answered

  void describe(Fields& f) override;
  void start() override;
  void frame() override;
  // Starts the check of the connectivity page, bounded by the timeout; the answer ends with an
  // empty error when the page answered. Null (no connection) without a web backend or address.
  std::shared_ptr<Download> CheckForInternetConnection();
  // Waits for the check, then shows the pop-up or leaves for "anasayfaa".
  Task WaitForConnection();
  // Closes the pop-up: the picture, both buttons and the title go away.
  void close();

 private:
  // The pictures of the three pop-up objects that have one.
  std::vector<PictureRef> pictures() const;
  // The pictures of what the pop-up's buttons show again when it closes, while it is hidden.
  std::vector<PictureRef> behind() const;
  // Whether all of the pop-up's own can be drawn without waiting for a decoding.
  bool picturesReady() const;
};

}  // namespace zb
