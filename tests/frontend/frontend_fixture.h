// A test program with the front-end components, stand-in scenes for every screen the front end
// leads to, and link settings of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "frontend/frontend_components.h"
#include "layout/layout_components.h"
#include "platform/overlay/overlay.h"
#include "platform/runtime/object.h"
#include "tests/support/test_program.h"

namespace zb::test {

// The settings the component tests open links with.
inline constexpr const char* kTestLinks = R"(
[store]
package_id = "com.example.own"
pelorix_package_id = "com.example.pelorix"
promotion_package_id = "com.example.promo"
strip_package_id = "com.example.strip"
redirect_package_id = "com.example.redirect"
publisher_name = "Test Games"
developer_page = "https://store.test.example/dev?id="
developer_id = "111"
second_developer_id = "222"
phone_store_publisher_page = "https://phone.test.example/developer?id="
phone_store_publisher_id = "333"
[web]
privacy_page = "https://www.test.example/privacy"
)";

inline constexpr const char* kOwnLink = "market://details?id=com.example.own";
inline constexpr const char* kPelorixLink = "market://details?id=com.example.pelorix";
inline constexpr const char* kPromoLink = "market://details?id=com.example.promo";
inline constexpr const char* kStripLink = "market://details?id=com.example.strip";
inline constexpr const char* kRedirectLink = "market://details?id=com.example.redirect";
inline constexpr const char* kSearchLink = "market://search?q=pub:\"Test%20Games\"";
inline constexpr const char* kDeveloperLink = "https://store.test.example/dev?id=111";
inline constexpr const char* kSecondDeveloperLink = "https://store.test.example/dev?id=222";
inline constexpr const char* kPhoneStoreLink = "https://phone.test.example/developer?id=333";
inline constexpr const char* kPrivacyLink = "https://www.test.example/privacy";

class FrontGame : public TestGame {
 public:
  explicit FrontGame(PlatformId platform = PlatformId::Android, int W = 1280, int H = 720) {
    registerLayoutComponents(registry);
    registerFrontendComponents(registry);
    program.platform = platform;
    runtime->setScreenSize(W, H);
    std::string err;
    EXPECT_TRUE(program.settings.loadText(kTestLinks, "test-links", &err)) << err;
    for (const char* name : {"main_menu", "free", "anasayfa", "anasayfaa", "yaziyaz", "dilseceng", "dilsectr",
                             "girissayfasieng", "girissayfasitr"})
      writeScene(name, "[[object]]\nname = \"Arrived\"\n");
  }

  // Loads `text` as the scene "screen" and runs its first frame, so that everything has started.
  bool open(const std::string& text) {
    writeScene("screen", text);
    if (!load("screen")) return false;
    frame();
    return true;
  }
  std::string scene() const { return runtime->sceneName(); }
  // Makes a scene fail to load, so that a request for it leaves the current scene in place for
  // the test to look at; asked() then tells whether it was requested.
  void block(const std::string& name) {
    writeScene(name, "[[object]\n");
    program.sceneFallbacks.clear();  // a refused change would otherwise go on to the level select
  }
  bool asked(const std::string& name) const { return log.contains("scene: cannot load " + name + ":"); }
  SceneObject* find(const std::string& path) const { return runtime->scene()->find(path); }
  template <class T>
  T* get(const std::string& path) const {
    SceneObject* o = find(path);
    return o ? o->get<T>() : nullptr;
  }
  Vec2 centre(const std::string& path) const { return get<OverlayImage>(path)->drawnRect().center(); }

  // The primary mouse button pressed and released at p.
  void click(Vec2 p) {
    frame({mouseDown(p.x, p.y)});
    frame({mouseUp(p.x, p.y)});
  }
  // Presses a GUI control drawn at `r` (GUI pixels, origin top-left) with the mouse.
  void press(Rect r) {
    Vec2 c = r.center();
    click({c.x, static_cast<float>(runtime->height()) - c.y});
  }
};

}  // namespace zb::test
