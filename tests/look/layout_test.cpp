// Every shipped screen at the phone and tablet sizes, read through the overlay dump: no two touch
// controls overlap, nothing drawn later lies over a control, and every control is on the screen.
// Levels are also seen paused, won, out of time, crashed, and after a resize while driving.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "levelplay/LevelManager.h"
#include "levelplay/level_texts.h"
#include "platform/overlay/overlay.h"
#include "platform/runtime/object.h"
#include "platform/render/sdl_image_decoder.h"
#include "tests/look/game_run.h"
#include "tests/scenario/shipped_game.h"
#include "tests/support/temp_dir.h"

using namespace zb;
using namespace zb::test;

namespace {

const std::pair<int, int> kScreens[] = {{800, 480},   {1280, 720}, {1917, 1079}, {2400, 1080},
                                        {2560, 1600}, {1024, 768}, {2732, 2048}};

// Pictures that only show something: backgrounds, panels, the clock's badge, star rows, the gear
// panel under its two touch halves, the dashboard's dials, needles, bars and lights.
const std::set<std::string> kShowOnly = {"home_bg",    "timer_bg",    "result_panel", "Stars_0",   "Stars_1",
                                         "Stars_2",    "Stars_3",     "gear_button",  "promo_bg",  "dial_tacho",
                                         "dial_speedo", "needle",     "bar_fill",     "light_tcs", "light_abs",
                                         "light_esp"};
// What the GUI pass draws that takes a touch, by element name (the rest only shows).
bool isGuiControl(const std::string& element) {
  return element.rfind("button", 0) == 0 || element.rfind("textField", 0) == 0 || element == "resume" ||
         element == "restart" || element == "mainMenu" || element == "settings" || element == "wheel";
}

struct Item {
  OverlayDumpLine line;
  std::string object;  // the drawing object's path
  bool control;
};

std::vector<Item> classify(const std::vector<OverlayDumpLine>& lines, const Scene& scene) {
  std::vector<Item> items;
  for (const OverlayDumpLine& l : lines) {
    Item it{l, l.path, false};
    bool text = !l.what.empty() && l.what[0] == '"';
    // A GUI element's path is its object's path plus the element's name.
    SceneObject* o = const_cast<Scene&>(scene).root().find(l.path);
    size_t slash = l.path.rfind('/');
    bool gui = !o && slash != std::string::npos && l.path[0] != '(';
    if (gui) {
      it.object = l.path.substr(0, slash);
      it.control = isGuiControl(l.path.substr(slash + 1));
    } else if (l.path.rfind("(ads)", 0) == 0) {
      it.object = "(ads)";
      it.control = true;  // a tap on an advert opens it
    } else {
      // The result's star row only shows, with a picture or (after a loss) without one.
      bool stars = l.path.size() >= 6 && l.path.compare(l.path.size() - 6, 6, "/Stars") == 0;
      it.control = !text && !stars && !kShowOnly.count(l.what);
    }
    items.push_back(it);
  }
  return items;
}

// One object's own drawings (a control's face, its caption, its readout) are not another control.
bool related(const std::string& a, const std::string& b) {
  auto under = [](const std::string& x, const std::string& y) {
    return x == y || (x.size() > y.size() && x.compare(0, y.size(), y) == 0 && x[y.size()] == '/');
  };
  return under(a, b) || under(b, a);
}

bool overlap(const Rect& a, const Rect& b) {
  auto span = [](float p, float s, float& lo, float& hi) {
    lo = s >= 0 ? p : p + s;
    hi = s >= 0 ? p + s : p;
  };
  float ax0, ax1, ay0, ay1, bx0, bx1, by0, by1;
  span(a.x, a.width, ax0, ax1);
  span(a.y, a.height, ay0, ay1);
  span(b.x, b.width, bx0, bx1);
  span(b.y, b.height, by0, by1);
  const float eps = 0.5f;  // touching edges are fine
  return std::min(ax1, bx1) - std::max(ax0, bx0) > eps && std::min(ay1, by1) - std::max(ay0, by0) > eps;
}

// The first-time hint's hand and its press mark lie on the very controls they teach: they take no
// touch and go at the first one. Its line of text must still keep off every control.
bool pointsAtControls(const std::string& path) {
  auto endsWith = [&](const char* tail) {
    std::string t(tail);
    return path.size() >= t.size() && path.compare(path.size() - t.size(), t.size(), t) == 0;
  };
  return endsWith("/hintHand") || endsWith("/hintPress");
}

// The faults on one screen, one line each.
std::vector<std::string> layoutFaults(const std::vector<Item>& items, int W, int H) {
  std::vector<std::string> faults;
  for (size_t i = 0; i < items.size(); ++i) {
    const Item& c = items[i];
    if (!c.control) continue;
    const Rect& r = c.line.rect;
    if (r.x < -0.5f || r.y < -0.5f || r.x + r.width > W + 0.5f || r.y + r.height > H + 0.5f)
      faults.push_back(c.line.path + " reaches past the screen");
    for (size_t j = 0; j < items.size(); ++j) {
      const Item& o = items[j];
      if (j == i || related(c.object, o.object) || !overlap(r, o.line.rect)) continue;
      if (o.control && j > i) faults.push_back(c.line.path + " overlaps " + o.line.path);
      if (!o.control && j > i && !pointsAtControls(o.line.path))
        faults.push_back(o.line.path + " is drawn over " + c.line.path);
    }
  }
  return faults;
}

struct Screen {
  ShippedGame g;
  int W, H;
  Screen(int w, int h) : W(w), H(h) {
    // The level select's promotion asks a local address that refuses at once: its feed ends
    // within a frame or two, as it would offline, and no test waits on the network.
    g.program.settings.set("promo.feed_url", "http://127.0.0.1:9/feed.txt");
    g.runtime->setScreenSize(w, h);
  }
  std::vector<std::string> faults() {
    return layoutFaults(classify(g.runtime->dumpOverlays(), *g.runtime->scene()), W, H);
  }
  LevelManager* level() {
    SceneObject* o = g.runtime->scene()->find("Level");
    return o ? o->get<LevelManager>() : nullptr;
  }
};

std::string sizeName(int W, int H) { return std::to_string(W) + "x" + std::to_string(H); }

}  // namespace

TEST(ScreenLayout, EveryShippedScreenAtEverySize) {
  for (const std::string& name : ShippedGame::sceneNames()) {
    for (auto [W, H] : kScreens) {
      SCOPED_TRACE(name + " at " + sizeName(W, H));
      Screen s(W, H);
      ASSERT_TRUE(s.g.load(name));
      s.g.frames(90);  // the banner loads, the promotion's feed ends, the level runs a while
      for (const std::string& f : s.faults()) ADD_FAILURE() << f;
    }
  }
}

TEST(ScreenLayout, LevelPausedWonOutOfTimeAndCrashed) {
  enum class Way { paused, settings, won, timeOut, crashed };
  for (Way way : {Way::paused, Way::settings, Way::won, Way::timeOut, Way::crashed}) {
    for (auto [W, H] : kScreens) {
      SCOPED_TRACE(std::to_string(static_cast<int>(way)) + " at " + sizeName(W, H));
      Screen s(W, H);
      ASSERT_TRUE(s.g.load("level_1"));
      s.g.frames(10);
      if (way == Way::paused) {
        s.g.tapImage("UI/Pause");
        s.g.frames(2);
        EXPECT_FALSE(s.g.runtime->scene()->find("UI/Controls")->shownSelf()) << "the controls wait under the menu";
      } else if (way == Way::settings) {
        s.g.tapImage("UI/Pause");
        s.g.frames(2);
        s.g.runtime->scene()->find("UI/Settings")->setShown(true);
        s.g.frames(2);
      } else {
        ASSERT_TRUE(s.level());
        if (way == Way::won) s.level()->Win();
        if (way == Way::timeOut) s.level()->GameOver("Time Out!");
        if (way == Way::crashed) s.level()->GameOver("Crashed !!");
        s.g.frames(40);  // past the crash flash
        EXPECT_TRUE(s.g.runtime->scene()->find("UI/Results")->shownSelf());
      }
      for (const std::string& f : s.faults()) ADD_FAILURE() << f;
    }
  }
}

TEST(ScreenLayout, ButtonAndTiltSteeringInTheWheelsPlace) {
  for (const char* steering : {"buttons", "tilt"}) {
    for (auto [W, H] : kScreens) {
      SCOPED_TRACE(std::string(steering) + " at " + sizeName(W, H));
      Screen s(W, H);
      s.g.memoryPrefs.setString("steering", steering);
      ASSERT_TRUE(s.g.load("level_1"));
      InputEvent upright;
      upright.type = InputEvent::Accel;
      upright.accel = {0, 9.81f, 0};
      s.g.frame({upright});
      s.g.frames(10);
      std::string shown = std::string("UI/Controls/") + (steering[0] == 'b' ? "SteerButtons/Left" : "Tilt/tiltWheel");
      bool found = false;
      for (const OverlayDumpLine& l : s.g.runtime->dumpOverlays()) {
        EXPECT_NE(l.path, "UI/Controls/Wheel/wheel") << "the wheel gives way";
        found = found || l.path == shown;
      }
      EXPECT_TRUE(found) << shown;
      for (const std::string& f : s.faults()) ADD_FAILURE() << f;
    }
  }
}

TEST(ScreenLayout, ReplayButtonAndTheReplayItPlays) {
  for (auto [W, H] : kScreens) {
    SCOPED_TRACE(sizeName(W, H));
    Screen s(W, H);
    ASSERT_TRUE(s.g.load("level_1"));
    s.g.frames(30);
    s.level()->GameOver("Time Out!");
    s.g.frames(5);
    bool offered = false;
    for (const OverlayDumpLine& l : s.g.runtime->dumpOverlays()) offered = offered || l.path == "UI/Results/Watch";
    EXPECT_TRUE(offered) << "the result panel offers the replay";
    for (const std::string& f : s.faults()) ADD_FAILURE() << f;
    s.g.tapImage("UI/Results/Watch");
    s.g.frames(10);
    ASSERT_TRUE(s.g.runtime->scene()->find("UI/ReplayBar")->shownSelf()) << "the replay plays";
    for (const std::string& f : s.faults()) ADD_FAILURE() << f;
  }
}

TEST(ScreenLayout, ResizeReplacesEverythingOnTheNextFrame) {
  // From a small phone to a wide one and to a tablet, and back, while driving and with the result
  // panel up: one frame later everything stands as it does when the level starts at that size.
  const std::pair<int, int> roads[][2] = {{{800, 480}, {1280, 720}}, {{1280, 720}, {2400, 1080}},
                                          {{2400, 1080}, {1024, 768}}, {{2732, 2048}, {800, 480}}};
  for (bool won : {false, true}) {
    for (const auto& road : roads) {
      auto [w0, h0] = road[0];
      auto [w1, h1] = road[1];
      SCOPED_TRACE(sizeName(w0, h0) + " to " + sizeName(w1, h1) + (won ? ", won" : ", driving"));
      Screen fresh(w1, h1);
      ASSERT_TRUE(fresh.g.load("level_1"));
      fresh.g.frames(3);
      Screen turned(w0, h0);
      ASSERT_TRUE(turned.g.load("level_1"));
      turned.g.frames(3);
      if (won) {
        fresh.level()->Win();
        turned.level()->Win();
        fresh.g.frames(2);
        turned.g.frames(2);
      }
      turned.g.runtime->setScreenSize(w1, h1);
      turned.W = w1;
      turned.H = h1;
      turned.g.frame();
      fresh.g.frame();
      auto a = fresh.g.runtime->dumpOverlays(), b = turned.g.runtime->dumpOverlays();
      std::set<std::string> checked;
      for (const OverlayDumpLine& want : a) {
        bool clockOrSpeed = want.what[0] == '"' && want.path.find("Results") == std::string::npos;
        if (clockOrSpeed) continue;  // these texts change as the level runs
        for (const OverlayDumpLine& got : b)
          if (got.path == want.path && checked.insert(want.path).second) {
            SCOPED_TRACE(want.path);
            EXPECT_NEAR(got.rect.x, want.rect.x, 0.01);
            EXPECT_NEAR(got.rect.y, want.rect.y, 0.01);
            EXPECT_NEAR(got.rect.width, want.rect.width, 0.01);
            EXPECT_NEAR(got.rect.height, want.rect.height, 0.01);
          }
      }
      std::vector<const char*> must = {"UI/Controls/Gas", "UI/Controls/Handbrake", "UI/Controls/Wheel/wheel",
                                       "Truck/Body/Dashboard/speedoMeter", "UI/CameraButton"};
      if (won) must = {"UI/Results/Box", "UI/Results/Menu", "UI/Results/Stars", "UI/Results/Title"};
      for (const char* p : must) EXPECT_TRUE(checked.count(p)) << p << " was not compared";
      for (const std::string& f : turned.faults()) ADD_FAILURE() << f;
    }
  }
}

namespace {

bool listed(ShippedGame& g, const std::string& path) {
  for (const OverlayDumpLine& l : g.runtime->dumpOverlays())
    if (l.path == path) return true;
  return false;
}

const OverlayText* text(ShippedGame& g, const std::string& path) {
  SceneObject* o = g.runtime->scene()->find(path);
  return o ? o->get<OverlayText>() : nullptr;
}

}  // namespace

TEST(ScreenLayout, BannerStaysOffEveryScreenWithControlsAtItsFootWhateverTheRoad) {
  // The home screen puts the banner up; straight from there (no hiding on the way) to the level
  // select, a level and free drive: none of them shows it. Back home it comes up again.
  Screen s(1280, 720);
  ASSERT_TRUE(s.g.load("anasayfa"));
  s.g.frames(90);
  ASSERT_TRUE(listed(s.g, "(ads)/banner")) << "the home screen shows the banner";
  for (const char* scene : {"main_menu", "level_1", "free"}) {
    SCOPED_TRACE(scene);
    ASSERT_TRUE(s.g.load(scene));
    s.g.frames(90);
    EXPECT_FALSE(listed(s.g, "(ads)/banner"));
    ASSERT_TRUE(s.g.load("anasayfa"));
    s.g.frames(90);
    EXPECT_TRUE(listed(s.g, "(ads)/banner"));
  }
}

TEST(ScreenLayout, ResultPanelSaysWhatHappenedInFrontOfThePanel) {
  struct Case {
    const char* reason;  // nullptr: a win
    const char* title;
  } cases[] = {{nullptr, "Level Complete"}, {"Time Out!", "Out of Time"}, {"Crashed !!", "You Crashed"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    Screen s(1280, 720);
    ASSERT_TRUE(s.g.load("level_1"));
    s.g.frames(5);
    if (c.reason) s.level()->GameOver(c.reason);
    else s.level()->Win();
    s.g.frames(40);
    EXPECT_EQ(text(s.g, "UI/Results/Title")->text, c.title);
    // Both texts are drawn after the panel (in front of it), inside it, in its dark ink.
    std::vector<OverlayDumpLine> lines = s.g.runtime->dumpOverlays();
    int box = -1, title = -1, message = -1;
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
      if (lines[i].path == "UI/Results/Box") box = i;
      if (lines[i].path == "UI/Results/Title") title = i;
      if (lines[i].path == "UI/Results/ResultLabel") message = i;
    }
    ASSERT_GE(box, 0);
    ASSERT_GT(title, box);
    ASSERT_GT(message, box);
    const Rect& b = lines[box].rect;
    for (int i : {title, message}) {
      const Rect& r = lines[i].rect;
      EXPECT_GE(r.x, b.x);
      EXPECT_LE(r.x + r.width, b.x + b.width);
      EXPECT_GE(r.y, b.y);
      EXPECT_LE(r.y + r.height, b.y + b.height);
    }
    EXPECT_EQ(text(s.g, "UI/Results/ResultLabel")->color, text(s.g, "UI/Results/Title")->color);
    if (c.reason) {
      EXPECT_EQ(text(s.g, "UI/Results/ResultLabel")->text, c.reason);
    }
  }
}

TEST(ScreenLayout, LongestMessageOfEveryLanguageFitsThePanelAtEverySize) {
  // The level writes its message; the panel fits whatever it is, in any of the game's languages.
  std::vector<std::string> messages;
  size_t n = 0;
  const char* const* codes = levelTextLanguages(&n);
  for (size_t i = 0; i < n; ++i) {
    std::string m;
    ASSERT_TRUE(allLevelsMessage(codes[i], &m));
    messages.push_back(m);
    for (int stars = 1; stars <= 3; ++stars) {
      ASSERT_TRUE(ratingMessage(codes[i], stars, &m));
      messages.push_back(m);
    }
    for (LevelOutcome o : {LevelOutcome::won, LevelOutcome::timeOut, LevelOutcome::crashed}) {
      ASSERT_TRUE(resultTitle(codes[i], o, &m));
      EXPECT_FALSE(m.empty());
    }
    ASSERT_TRUE(pauseTitle(codes[i], &m));
    EXPECT_FALSE(m.empty());
  }
  EXPECT_EQ(n, 4u);
  for (auto [W, H] : kScreens) {
    SCOPED_TRACE(sizeName(W, H));
    Screen s(W, H);
    ASSERT_TRUE(s.g.load("level_1"));
    s.g.frames(3);
    s.level()->Win();
    s.g.frames(3);
    Rect box = s.g.runtime->scene()->find("UI/Results/Box")->get<OverlayImage>()->drawnRect();
    for (const std::string& m : messages) {
      SCOPED_TRACE(m);
      const_cast<OverlayText*>(text(s.g, "UI/Results/ResultLabel"))->text = m;
      s.g.frame();
      for (const OverlayDumpLine& l : s.g.runtime->dumpOverlays())
        if (l.path == "UI/Results/ResultLabel") {
          EXPECT_GE(l.rect.x, box.x);
          EXPECT_LE(l.rect.x + l.rect.width, box.x + box.width);
        }
    }
  }
}

TEST(ScreenLayout, CrashFlashesBrieflyBeforeThePanel) {
  Screen s(1280, 720);
  ASSERT_TRUE(s.g.load("level_1"));
  s.g.frames(5);
  s.level()->GameOver("Crashed !!");
  s.g.frame();
  EXPECT_FALSE(listed(s.g, "UI/Results/Box")) << "the flash comes first";
  EXPECT_TRUE(listed(s.g, "UI/ResultWords/flash"));
  int frames = 1;
  while (!listed(s.g, "UI/Results/Box") && frames < 120) {
    s.g.frame();
    ++frames;
  }
  EXPECT_LE(frames, 30) << "never more than half a second before the panel";
  EXPECT_GE(frames, 10);
  EXPECT_FALSE(listed(s.g, "UI/ResultWords/flash"));
  // Out of time: no flash, the panel at once.
  Screen t(1280, 720);
  ASSERT_TRUE(t.g.load("level_1"));
  t.g.frames(5);
  t.level()->GameOver("Time Out!");
  t.g.frame();
  EXPECT_TRUE(listed(t.g, "UI/Results/Box"));
}

TEST(ScreenLayout, PauseMenuPutsTheControlsAwayAndResumeBringsThemBack) {
  Screen s(1280, 720);
  ASSERT_TRUE(s.g.load("level_1"));
  s.g.frames(5);
  s.g.tapImage("UI/Pause");
  s.g.frame();
  EXPECT_FALSE(listed(s.g, "UI/Controls/Gas"));
  EXPECT_FALSE(listed(s.g, "UI/CameraButton"));
  EXPECT_TRUE(listed(s.g, "UI/Pause/title"));
  Rect resume;
  for (const OverlayDumpLine& l : s.g.runtime->dumpOverlays())
    if (l.path == "UI/Pause/resume") resume = l.rect;
  ASSERT_GT(resume.width, 0);
  s.g.tap(resume.center());
  s.g.frame();
  EXPECT_TRUE(listed(s.g, "UI/Controls/Gas"));
  EXPECT_TRUE(listed(s.g, "UI/CameraButton"));
  EXPECT_TRUE(listed(s.g, "UI/Pause"));
  // Once the level has ended, a pause that never came leaves the put-away controls away.
  s.level()->GameOver("Time Out!");
  s.g.frames(3);
  EXPECT_FALSE(listed(s.g, "UI/Controls/Gas"));
}

TEST(ScreenLayout, ATapOnEachControlWorksThatControlOnly) {
  // Gear taps leave the handbrake alone (its "P" stays off), a handbrake tap changes no gear.
  for (auto [W, H] : kScreens) {
    SCOPED_TRACE(sizeName(W, H));
    Screen s(W, H);
    ASSERT_TRUE(s.g.load("level_1"));
    s.g.frames(3);
    for (const char* gear : {"UI/Controls/GearUp", "UI/Controls/GearDown"}) {
      s.g.tapImage(gear);
      EXPECT_EQ(s.g.runtime->scene()->find("UI/Controls/Handbrake")->get<OverlayImage>()->picture->name, "handbrake_off")
          << gear;
      EXPECT_FALSE(s.g.runtime->scene()->find("UI/Controls/HandbrakeLamp")->shownSelf()) << gear;
    }
    s.g.tapImage("UI/Controls/Handbrake");
    EXPECT_EQ(s.g.runtime->scene()->find("UI/Controls/GearUp")->get<OverlayImage>()->tint.a, 0) << "unlit";
    EXPECT_EQ(s.g.runtime->scene()->find("UI/Controls/GearDown")->get<OverlayImage>()->tint.a, 0) << "unlit";
  }
}

namespace {

// The share of a rectangle's pixels (screen, origin bottom-left) that differ clearly between two
// pictures of the same screen.
double changedShare(const Picture& a, const Picture& b, Rect r) {
  int x0 = std::max(0, static_cast<int>(r.x)), x1 = std::min(a.width, static_cast<int>(r.x + r.width));
  int y0 = std::max(0, static_cast<int>(r.y)), y1 = std::min(a.height, static_cast<int>(r.y + r.height));
  long changed = 0, all = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      size_t i = (static_cast<size_t>(a.height - 1 - y) * a.width + x) * 4;  // rows from the top
      int d = 0;
      for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c])));
      changed += d > 24;
      ++all;
    }
  return all ? static_cast<double>(changed) / static_cast<double>(all) : 0;
}

}  // namespace

TEST(Screenshots, APressChangesAtLeastATenthOfTheControl) {
  // The same frame of level 1 with and without a finger held on each control since frame 20 (the
  // stand-in for a player's eye: a tenth of the picture or more must change).
  TempDir d;
  // Two software-renderer threads per run, as on a weak phone: the suite's other tests keep the
  // machine's other cores.
  setenv("LP_NUM_THREADS", "2", 0);
  auto shot = [&](const std::string& name, const std::string& input) {
    std::string script = d.write(name + ".txt", input);
    std::string png = d.path() + "/" + name + ".png";
    ProgramRun r = runProgram({ZB_GAME_BINARY, "--headless", "--size", "800x480", "--scene", "level_1", "--frames",
                               "22", "--screenshot", png, "--dump-overlays", "--input", script, "--data-dir",
                               d.path() + "/" + name});
    EXPECT_EQ(r.code, 0) << r.err;
    return std::pair{png, r.out};
  };
  auto [idlePng, dump] = shot("idle", "");
  auto decoder = makeSdlImageDecoder();
  std::string err;
  PictureRef idle = decoder->load(idlePng, "idle", &err);
  ASSERT_TRUE(idle) << err;
  for (const char* control : {"UI/Controls/Gas", "UI/Controls/Brake", "UI/Controls/Handbrake", "UI/Controls/GearUp"}) {
    SCOPED_TRACE(control);
    std::istringstream lines(dump);
    std::string line;
    Rect r;
    while (std::getline(lines, line)) {
      std::istringstream f(line);
      std::string path;
      f >> path;
      if (path == control) f >> r.x >> r.y >> r.width >> r.height;
    }
    ASSERT_GT(r.width, 0);
    Vec2 c = r.center();
    auto [png, unused] = shot("press", "20 down 0 " + std::to_string(c.x) + " " + std::to_string(c.y) + "\n");
    PictureRef pressed = decoder->load(png, "pressed", &err);
    ASSERT_TRUE(pressed) << err;
    double share = changedShare(*idle, *pressed, r);
    EXPECT_GE(share, 0.10) << share * 100 << " % of its pixels change when pressed";
  }
}
