/*
 * Plays the game with random input, scene after scene, and stops at the first broken rule. Each
 * frame, the monkey's events go into the runtime, then component errors, frame time, store time
 * and saved records are checked. With the lock holder on, one SQLite store serves all scenes
 * through a wrapper that times its calls and remembers what was written, while a forked process
 * keeps taking the write lock. At the end the holder stops, the store is flushed, closed and
 * reopened, and the file is compared with what the wrapper remembers.
 */
#include "tests/reliability/monkey.h"

#include <poll.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "platform/core/log.h"
#include "platform/overlay/overlay.h"
#include "platform/prefs/prefs.h"
#include "platform/prefs/sqlite_prefs_store.h"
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
// Includes an odd-sized screen and one taller than it is wide, so layouts meet uneven halves and
// portrait.
const Size kSizes[] = {{800, 480}, {1280, 720}, {1917, 1079}, {2400, 1080}, {2560, 1600}, {1024, 768}, {480, 800}};

InputEvent event(InputEvent::Type t, int finger, Vec2 p) {
  InputEvent e;
  e.type = t;
  e.finger = finger;
  e.position = p;
  return e;
}

}  // namespace

// About six times in ten this picks a point inside a random drawn image, so that touches often hit
// something. Otherwise, or when nothing is drawn, it picks a point up to 20 pixels beyond the
// edges: on a width of 800, x runs from -20 to 820.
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

// Held fingers, keys and the mouse button are remembered between calls, so a lift follows an
// earlier press. Events are only returned; the caller hands them to the runtime.
std::vector<InputEvent> Monkey::frame(Runtime& rt) {
  std::vector<InputEvent> out;
  std::uniform_real_distribution<float> unit(0, 1);
  // Fingers: new ones (up to five at once), drags, lifts and cancels.
  if (held_.size() < 5 && unit(rng_) < 0.12f) {
    // Takes the lowest free number: with 0 and 2 held, the new finger is 1. With at most five
    // held, ids stay within 0 to 4.
    int id = 0;
    while (std::find(held_.begin(), held_.end(), id) != held_.end()) ++id;
    held_.push_back(id);
    out.push_back(event(InputEvent::FingerDown, id, target(rt)));
  }
  // One roll settles each finger's frame: below 0.01 cancel, below 0.08 lift, below 0.5 move, else
  // rest. After an erase the next finger slides into place i, so i must not advance. A finger put
  // down just above takes part too.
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
    // Drawing a key toggles it: down if it was up, up if it was held. The type is read from the
    // iterator before the list changes, since push_back can invalidate it.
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
    // One text has multi-byte UTF-8 letters, the other is a run of twenty plain characters.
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

// Adds the call's duration to ms_ from a destructor, so void and value-returning calls share one
// path and a call that throws is counted too. The auto return type means this definition must
// stand before its uses.
template <class F>
auto WatchedPrefs::timed(F&& f) {
  auto t0 = std::chrono::steady_clock::now();
  struct Stop {
    double& ms;
    std::chrono::steady_clock::time_point t0;
    ~Stop() { ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count(); }
  } stop{ms_, t0};
  return f();
}

// Runs after each change has gone to the inner store. A write counts as kept back when the store
// still has unsaved changes at that moment.
void WatchedPrefs::wrote() {
  ++writes;
  if (!allSaved_()) ++writesKeptBack;
}

int32_t WatchedPrefs::getInt(std::string_view key, int32_t def) {
  return timed([&] { return inner_.getInt(key, def); });
}
std::string WatchedPrefs::getString(std::string_view key, std::string_view def) {
  return timed([&] { return inner_.getString(key, def); });
}
void WatchedPrefs::setInt(std::string_view key, int32_t value) {
  timed([&] { inner_.setInt(key, value); });
  // Records the change once the inner call has returned; a later write to the same key replaces
  // it. The key is copied because a string_view may not outlive the call.
  acknowledged_.insert_or_assign(std::string(key), PrefEntry{std::string(key), true, value, {}});
  wrote();
}
void WatchedPrefs::setString(std::string_view key, std::string_view value) {
  timed([&] { inner_.setString(key, value); });
  acknowledged_.insert_or_assign(std::string(key), PrefEntry{std::string(key), false, 0, std::string(value)});
  wrote();
}
bool WatchedPrefs::hasKey(std::string_view key) {
  return timed([&] { return inner_.hasKey(key); });
}
std::optional<PrefEntry> WatchedPrefs::entry(std::string_view key) {
  return timed([&] { return inner_.entry(key); });
}
std::vector<PrefEntry> WatchedPrefs::list() {
  return timed([&] { return inner_.list(); });
}
void WatchedPrefs::reset() {
  timed([&] { inner_.reset(); });
  // After a reset the final comparison expects none of the earlier records in the file.
  acknowledged_.clear();
  wrote();
}
bool WatchedPrefs::flush(int waitMs) {
  return timed([&] { return inner_.flush(waitMs); });
}
// Returns the time gathered since the previous call and starts again from zero.
double WatchedPrefs::takeMs() {
  double ms = ms_;
  ms_ = 0;
  return ms;
}

namespace {

// Another process that keeps taking the store's write lock, as a second copy of the game or a
// backup tool might: it holds it for hold..2*hold ms, lets go for up to hold/4 ms, and again,
// until its pipe closes. It writes each spell's start to the pipe it reports on.
class LockHolder {
 public:
  // Two pipes join the processes: closing the first tells the child to stop, the second carries
  // one byte per spell. If a pipe or the fork fails, pid_ is not positive and started() is false.
  LockHolder(const std::string& file, int holdMs, uint64_t seed) {
    int stop[2], spells[2];
    if (pipe(stop) != 0 || pipe(spells) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      // Each side closes the ends it does not use. If the child kept its copy of the stop pipe's
      // write end, it would never see that pipe close; if the parent kept the spell pipe's, its
      // read in stop() would never end.
      close(stop[1]);
      close(spells[0]);
      run(file, holdMs, seed, stop[0], spells[1]);
    }
    close(stop[0]);
    close(spells[1]);
    stop_ = stop[1];
    spells_ = spells[0];
  }
  // Stops the holder (its lock goes with it) and returns the number of spells it held the lock.
  long stop() {
    // Makes a second call, such as the destructor's after an explicit stop, do nothing.
    if (pid_ <= 0) return 0;
    // Must come before the reading: the child exits only after this closes, and its exit ends the
    // byte stream counted below. waitpid then reaps it.
    close(stop_);
    long n = 0;
    char c;
    while (read(spells_, &c, 1) == 1) ++n;
    close(spells_);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = 0;
    return n;
  }
  ~LockHolder() { stop(); }
  bool started() const { return pid_ > 0; }

 private:
  // Leaves through _exit, so the child runs none of the destructors or exit handlers it copied
  // from the test process.
  [[noreturn]] static void run(const std::string& file, int holdMs, uint64_t seed, int stopFd, int spellFd) {
    std::mt19937_64 rng(seed);
    pollfd pfd{stopFd, POLLIN, 0};
    // Waits for the game's store, then for each spell; true when told to stop.
    auto wait = [&](int ms) { return poll(&pfd, 1, ms) != 0; };
    while (!std::filesystem::exists(file))
      if (wait(5)) _exit(0);
    sqlite3* db = nullptr;
    // Opens without the create flag, so the holder never makes the store itself.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) _exit(3);
    sqlite3_busy_timeout(db, 5000);
    for (;;) {
      // IMMEDIATE takes the write lock at once, without changing a row; COMMIT lets it go. If the
      // lock cannot be had within the busy timeout, the loop pauses and tries again.
      if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK) {
        if (write(spellFd, "x", 1) != 1) _exit(4);
        // With holdMs 200 the lock is held for 200 to 400 ms, and the pause below lasts 0 to 50
        // ms.
        bool stop = wait(holdMs + static_cast<int>(rng() % static_cast<uint64_t>(holdMs + 1)));
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        if (stop) break;
      }
      if (wait(static_cast<int>(rng() % static_cast<uint64_t>(holdMs / 4 + 1)))) break;
    }
    sqlite3_close(db);
    _exit(0);
  }
  pid_t pid_ = -1;
  int stop_ = -1;
  int spells_ = -1;
};

}  // namespace

// Stops at the first record that breaks a rule and describes it in why, which must not be null.
// Keys that match none of the patterns are accepted.
bool recordsFollowTheRules(Prefs& prefs, std::string* why) {
  for (const PrefEntry& e : prefs.list()) {
    const std::string& k = e.key;
    auto bad = [&](const std::string& what) {
      *why = "record '" + k + "' " + what;
      return false;
    };
    // "level" and "star" make nine characters, so a longer key has something between them:
    // "level7star" has ten. "level12" is an unlock key, while "level" and "level1x" are neither.
    bool starKey = k.size() > 9 && k.rfind("level", 0) == 0 && k.substr(k.size() - 4) == "star";
    bool unlockKey = !starKey && k.rfind("level", 0) == 0 && k.size() > 5 &&
                     std::all_of(k.begin() + 5, k.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (starKey && (e.isInt || (e.textValue != "0" && e.textValue != "1" && e.textValue != "2" && e.textValue != "3")))
      return bad("holds '" + e.textValue + "', not a star count as text");
    if (unlockKey && (e.isInt || e.textValue != "unlocked")) return bad("holds '" + e.textValue + "', not \"unlocked\"");
    // The type is checked first, so the range checks below read a real number.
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
  // With the lock holder, one real store for the whole soak, as a player's store is across scenes.
  // The holder starts before the store opens, so it is forked with no SQLite state of ours.
  std::unique_ptr<TempDir> storeDir;
  std::unique_ptr<LockHolder> holder;
  // Destruction runs upwards from here on an early return: the wrapper goes before the store it
  // refers to, the store before its log, and the folder last.
  Log storeLog;
  storeLog.capture(true, false);
  std::unique_ptr<SqlitePrefsStore> store;
  std::unique_ptr<WatchedPrefs> watched;
  if (o.lockHolder) {
    storeDir = std::make_unique<TempDir>();
    std::string file = (std::filesystem::path(storeDir->path()) / SqlitePrefsStore::kFileName).string();
    holder = std::make_unique<LockHolder>(file, o.lockHoldMs, o.seed);
    store = SqlitePrefsStore::open(storeDir->path(), storeLog);
    watched = std::make_unique<WatchedPrefs>(*store, [s = store.get()] { return s->allSaved(); });
    // A store in another mode would not meet the lock on the file, so the soak would prove nothing
    // about it.
    if (!holder->started() || store->mode() != SqlitePrefsStore::Mode::File) {
      result.ok = false;
      result.failure = "the lock holder or the store did not start";
      return result;
    }
  }
  for (const std::string& scene : scenes) {
    ShippedGame g;
    // Records written in earlier scenes are therefore still there when a later one loads.
    if (watched) g.program.prefs = watched.get();
    // Addresses that answer at once: the soak must not wait on a network it does not have.
    g.program.settings.set("net.connectivity_page", "http://127.0.0.1:9/");
    if (!g.load(scene)) {
      result.ok = false;
      result.failure = "scene " + scene + " does not load";
      return result;
    }
    result.scenesVisited.push_back(scene);
    for (long f = 0; f < o.framesPerScene; ++f) {
      // The monkey outlives each game, so a new scene can receive the lift of a finger or key
      // pressed in the one before.
      auto events = monkey.frame(*g.runtime);
      auto t0 = std::chrono::steady_clock::now();
      // Game time advances by a fixed step, however long the frame really takes; the real time is
      // measured around the call.
      g.runtime->runFrame(1.0 / 60.0, events);
      double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      result.slowestFrameMs = std::max(result.slowestFrameMs, ms);
      // Covers store calls since the last take, so scene loading and the previous frame's record
      // check count as well.
      double storeMs = watched ? watched->takeMs() : 0;
      result.slowestStoreMs = std::max(result.slowestStoreMs, storeMs);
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
      if (storeMs > o.maxStoreMs) {
        result.ok = false;
        result.failure = "a frame waited " + std::to_string(storeMs) + " ms for the store" + where;
        return result;
      }
      if (!recordsFollowTheRules(*g.program.prefs, &why)) {
        result.ok = false;
        result.failure = why + where;
        return result;
      }
      // Comes after the checks, so the frame that quits is checked too; the soak then goes on to
      // the next scene.
      if (g.runtime->quitRequested()) break;
    }
    g.log.clearCaptured();
  }
  if (watched) {
    // As at exit: the lock goes, everything the game was told was written must reach the file.
    result.lockSpells = holder->stop();
    result.writes = watched->writes;
    result.writesKeptBack = watched->writesKeptBack;
    if (!store->flush(kPrefsExitWaitMs)) {
      result.ok = false;
      result.failure = "changes still unsaved after the lock holder stopped";
      return result;
    }
    // Closing first makes the reopened store read from the file. The wrapper still refers to the
    // closed store, so from here only its counters and remembered writes may be used.
    store.reset();
    Log log;
    log.capture(true, false);
    auto reopened = SqlitePrefsStore::open(storeDir->path(), log);
    auto inFile = reopened->list();
    for (const auto& [key, want] : watched->acknowledged()) {
      auto got = reopened->entry(key);
      // Type and value must both match: the number 1 and the text "1" count as different.
      bool same = got && got->isInt == want.isInt && (want.isInt ? got->intValue == want.intValue : got->textValue == want.textValue);
      if (!same) {
        result.ok = false;
        result.failure = "the write of '" + key + "' was lost (seed " + std::to_string(o.seed) + ")";
        return result;
      }
    }
    // The loop proved that every expected key is there, so a different size means extra records,
    // such as ones a reset should have removed.
    if (inFile.size() != watched->acknowledged().size()) {
      result.ok = false;
      result.failure = "the file holds " + std::to_string(inFile.size()) + " records, the game wrote " +
                       std::to_string(watched->acknowledged().size());
    }
  }
  return result;
}

}  // namespace zb::test
