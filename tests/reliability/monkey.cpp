#include "tests/reliability/monkey.h"

#include <algorithm>
#include <chrono>

#include "platform/overlay/overlay.h"
#include "platform/prefs/prefs.h"
#include "platform/runtime/object.h"
#include "platform/runtime/runtime.h"
#include "tests/scenario/shipped_game.h"

namespace zb::test {

namespace {

const char* const kKeys[] = {"Up", "Down", "Left", "Right", "Space", "Return", "Escape", "Backspace", "W", "A",
                             "S", "D", "Q", "E", "C", "PageUp", "PageDown", "1", "Tab"};

struct Size {
  int w, h;
};
const Size kSizes[] = {{800, 480}, {1280, 720}, {1917, 1079}, {2400, 1080}, {2560, 1600}, {1024, 768}, {480, 800}};

InputEvent event(InputEvent::Type t, int finger, Vec2 p) {
  InputEvent e;
  e.type = t;
  e.finger = finger;
  e.position = p;
  return e;
}

}  // namespace

Vec2 Monkey::target(Runtime& rt) {
  std::uniform_real_distribution<float> unit(0, 1);
  if (unit(rng_) < 0.6f && rt.scene()) {
    std::vector<OverlayImage*> images;
    rt.scene()->root().getAllInChildren<OverlayImage>(images);
    std::erase_if(images, [](OverlayImage* i) { return !i->drawn(); });
    if (!images.empty()) {
      OverlayImage* img = images[std::uniform_int_distribution<size_t>(0, images.size() - 1)(rng_)];
      Rect r = img->drawnRect();
      return {r.x + unit(rng_) * r.width, r.y + unit(rng_) * r.height};
    }
  }
  // Now and then a point just off the screen: touches there must do no harm either.
  return {unit(rng_) * (rt.width() + 40) - 20, unit(rng_) * (rt.height() + 40) - 20};
}

std::vector<InputEvent> Monkey::frame(Runtime& rt) {
  std::vector<InputEvent> out;
  std::uniform_real_distribution<float> unit(0, 1);
  // Fingers: new ones (up to five at once), drags, lifts and cancels.
  if (held_.size() < 5 && unit(rng_) < 0.12f) {
    int id = 0;
    while (std::find(held_.begin(), held_.end(), id) != held_.end()) ++id;
    held_.push_back(id);
    out.push_back(event(InputEvent::FingerDown, id, target(rt)));
  }
  for (size_t i = 0; i < held_.size();) {
    float r = unit(rng_);
    if (r < 0.08f) {
      out.push_back(event(r < 0.01f ? InputEvent::FingerCancel : InputEvent::FingerUp, held_[i], target(rt)));
      held_.erase(held_.begin() + static_cast<long>(i));
      continue;
    }
    if (r < 0.5f) out.push_back(event(InputEvent::FingerMove, held_[i], target(rt)));
    ++i;
  }
  // The mouse.
  if (unit(rng_) < 0.05f) {
    mouseHeld_ = !mouseHeld_;
    out.push_back(event(mouseHeld_ ? InputEvent::MouseDown : InputEvent::MouseUp, 0, target(rt)));
  } else if (unit(rng_) < 0.1f) {
    out.push_back(event(InputEvent::MouseMove, 0, target(rt)));
  }
  // Keys and typing.
  if (unit(rng_) < 0.06f) {
    std::string k = kKeys[std::uniform_int_distribution<size_t>(0, std::size(kKeys) - 1)(rng_)];
    auto it = std::find(keysHeld_.begin(), keysHeld_.end(), k);
    InputEvent e;
    e.type = it == keysHeld_.end() ? InputEvent::KeyDown : InputEvent::KeyUp;
    e.key = k;
    if (it == keysHeld_.end())
      keysHeld_.push_back(k);
    else
      keysHeld_.erase(it);
    out.push_back(e);
  }
  if (unit(rng_) < 0.01f) {
    InputEvent e;
    e.type = InputEvent::Text;
    e.text = unit(rng_) < 0.5f ? "Ali Şahin Ж" : "0123456789abcdefghij";
    out.push_back(e);
  }
  if (unit(rng_) < 0.003f) {
    Size s = kSizes[std::uniform_int_distribution<size_t>(0, std::size(kSizes) - 1)(rng_)];
    InputEvent e;
    e.type = InputEvent::Resize;
    e.width = s.w;
    e.height = s.h;
    out.push_back(e);
  }
  return out;
}

bool recordsFollowTheRules(Prefs& prefs, std::string* why) {
  for (const PrefEntry& e : prefs.list()) {
    const std::string& k = e.key;
    auto bad = [&](const std::string& what) {
      *why = "record '" + k + "' " + what;
      return false;
    };
    bool starKey = k.size() > 9 && k.rfind("level", 0) == 0 && k.substr(k.size() - 4) == "star";
    bool unlockKey = !starKey && k.rfind("level", 0) == 0 && k.size() > 5 &&
                     std::all_of(k.begin() + 5, k.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (starKey && (e.isInt || (e.textValue != "0" && e.textValue != "1" && e.textValue != "2" && e.textValue != "3")))
      return bad("holds '" + e.textValue + "', not a star count as text");
    if (unlockKey && (e.isInt || e.textValue != "unlocked")) return bad("holds '" + e.textValue + "', not \"unlocked\"");
    if ((k == "carpmak" || k == "carxx") && !e.isInt) return bad("is not a number");
    if (k == "carxx" && e.intValue != 1 && e.intValue != 2) return bad("is " + std::to_string(e.intValue));
    if (k == "carpmak" && e.intValue < 1) return bad("is " + std::to_string(e.intValue));
  }
  return true;
}

SoakResult runSoak(const SoakOptions& o) {
  SoakResult result;
  std::vector<std::string> scenes = o.scenes.empty() ? ShippedGame::sceneNames() : o.scenes;
  Monkey monkey(o.seed);
  for (const std::string& scene : scenes) {
    ShippedGame g;
    // Addresses that answer at once: the soak must not wait on a network it does not have.
    g.program.settings.set("net.connectivity_page", "http://127.0.0.1:9/");
    if (!g.load(scene)) {
      result.ok = false;
      result.failure = "scene " + scene + " does not load";
      return result;
    }
    result.scenesVisited.push_back(scene);
    for (long f = 0; f < o.framesPerScene; ++f) {
      auto events = monkey.frame(*g.runtime);
      auto t0 = std::chrono::steady_clock::now();
      g.runtime->runFrame(1.0 / 60.0, events);
      double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      result.slowestFrameMs = std::max(result.slowestFrameMs, ms);
      ++result.frames;
      std::string where = " (seed " + std::to_string(o.seed) + ", started in " + scene + ", now " +
                          g.runtime->sceneName() + ", frame " + std::to_string(f + 1) + ")";
      std::string why;
      if (g.runtime->componentErrors() != 0) {
        result.ok = false;
        auto lines = g.log.captured();
        std::string last;
        for (const auto& l : lines)
          if (l.rfind("error in ", 0) == 0) last = l;
        result.failure = "component error: " + last + where;
        return result;
      }
      if (ms > o.maxFrameMs) {
        result.ok = false;
        result.failure = "a frame took " + std::to_string(ms) + " ms" + where;
        return result;
      }
      if (!recordsFollowTheRules(g.memoryPrefs, &why)) {
        result.ok = false;
        result.failure = why + where;
        return result;
      }
      if (g.runtime->quitRequested()) break;
    }
    g.log.clearCaptured();
  }
  return result;
}

}  // namespace zb::test
