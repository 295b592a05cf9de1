/*
 * Parses the command line into a CommandLine and holds the matching help text. parseCommandLine
 * walks the arguments once: flags set a field, options with a value take the next argument through
 * a small lambda, and the word prefs hands the rest to the preference command. The first bad
 * argument stops parsing with a message in `error`. Nothing is acted on here; asking for help or
 * the version only sets a field.
 */
#include "app/cli.h"

#include <charconv>

namespace zb {

namespace {

bool toNumber(const std::string& s, long long* out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), *out);
  // from_chars stops at the first character it cannot use, so "12x" fails the end test, and a
  // number too large for long long fails through `ec`. Leading blanks and "+" are refused too. On
  // failure *out may already hold the part that was read.
  return ec == std::errc() && p == s.data() + s.size() && !s.empty();
}

bool parseSize(const std::string& s, int* w, int* h) {
  auto x = s.find('x');
  long long a = 0, b = 0;
  // "1280x720" splits at index 4 into "1280" and "720". Only the first x splits, so "1280x720x2"
  // fails on "720x2".
  if (x == std::string::npos || !toNumber(s.substr(0, x), &a) || !toNumber(s.substr(x + 1), &b)) return false;
  // Checked while still long long, so the casts to int lose nothing; the outputs are written only
  // once both sides pass.
  if (a < 16 || b < 16 || a > 16384 || b > 16384) return false;
  *w = static_cast<int>(a);
  *h = static_cast<int>(b);
  return true;
}

}  // namespace

std::string usageText() {
  return "usage: zembravo [options]\n"
         "       zembravo [--data-dir DIR] prefs list|get KEY|set [--text|--int] KEY VALUE|reset\n"
         "options:\n"
         "  --scene NAME        first scene (default: the settings' first scene)\n"
         "  --headless          no window: fixed 1/60 s frames, no display needed\n"
         "  --size WxH          screen size in pixels (default 1280x720)\n"
         "  --frames N          run N frames, then exit 0\n"
         "  --input FILE        scripted touches and keys\n"
         "  --data-dir DIR      where the preference store lives\n"
         "  --platform NAME     android (default), ios, desktop or editor\n"
         "  --settings FILE     links and addresses (default: the shipped settings)\n"
         "  --screenshot FILE   write a PNG of the screen at --at-frame (else at exit)\n"
         "  --at-frame N        frame for --screenshot and --dump-overlays\n"
         "  --dump-overlays     print every shown overlay image and text\n"
         "  --quality N         graphics quality level 0..5 over the player's setting\n"
         "                      (default: the setting; on auto 3, lowered while frames run long)\n"
         "  --assets DIR        the game's assets folder\n"
         "  --stats             at exit, log start-up, frames drawn and skipped, frame work\n"
         "                      time (median, 99th percentile, longest) and peak memory\n"
         "  --telemetry FILE    write the truck's pose, speed, inputs and camera, one CSV line a frame\n"
         "  --uncapped          run the window with neither pacing nor vsync\n"
         "  --fps               show the frame-rate counter (the F key switches it too)\n"
         "  --version           print the game's version\n"
         "  --help              this text\n";
}

bool parseCommandLine(const std::vector<std::string>& args, CommandLine* out, std::string* error) {
  // Filled locally and copied to *out at the end, so a failed parse leaves the caller's options as
  // they were. An option given twice keeps its last value.
  CommandLine c;
  auto fail = [&](const std::string& msg) {
    *error = msg;
    return false;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string* v) {
      // The step below moves the outer index on, so the loop does not read the value as an option.
      // The value is taken as it stands, even with leading dashes.
      if (i + 1 >= args.size()) return false;
      *v = args[++i];
      return true;
    };
    std::string v;
    long long n = 0;
    if (a == "prefs") {
      c.prefsCommand = true;
      // Words after prefs, except --data-dir and its folder, are kept in order for that command:
      // "prefs set --int coins 5" collects "set", "--int", "coins" and "5". Options given before
      // prefs still count.
      for (size_t j = i + 1; j < args.size(); ++j) {
        if (args[j] == "--data-dir") {
          if (j + 1 >= args.size()) return fail("--data-dir needs a folder");
          c.dataDir = args[++j];
        } else {
          c.prefsArgs.push_back(args[j]);
        }
      }
      break;
    } else if (a == "--help" || a == "-h") {
      // Parsing goes on, so an unknown option later on still fails the whole line.
      c.help = true;
    } else if (a == "--version") {
      c.version = true;
    } else if (a == "--headless") {
      c.headless = true;
    } else if (a == "--dump-overlays") {
      c.dumpOverlays = true;
    } else if (a == "--stats") {
      c.stats = true;
    } else if (a == "--uncapped") {
      c.uncapped = true;
    } else if (a == "--fps") {
      c.fps = true;
    } else if (a == "--scene") {
      if (!value(&c.scene) || c.scene.empty()) return fail("--scene needs a scene name");
    } else if (a == "--size") {
      if (!value(&v) || !parseSize(v, &c.width, &c.height)) return fail("--size wants WIDTHxHEIGHT, each from 16 to 16384, e.g. 1280x720");
    } else if (a == "--frames") {
      // Zero is accepted here, while --at-frame counts from 1.
      if (!value(&v) || !toNumber(v, &n) || n < 0) return fail("--frames wants a whole number of frames");
      c.frames = n;
    } else if (a == "--at-frame") {
      if (!value(&v) || !toNumber(v, &n) || n < 1) return fail("--at-frame wants a frame number from 1");
      c.atFrame = n;
    } else if (a == "--quality") {
      if (!value(&v) || !toNumber(v, &n) || n < 0 || n > 5) return fail("--quality wants a level from 0 to 5");
      c.quality = static_cast<int>(n);
      // Tells an explicit level from the field's default.
      c.qualityGiven = true;
    } else if (a == "--platform") {
      if (!value(&v) || !parsePlatformName(v, &c.platform)) return fail("--platform wants android, ios, desktop or editor");
    } else if (a == "--input") {
      if (!value(&c.inputFile) || c.inputFile.empty()) return fail("--input needs a file");
    } else if (a == "--data-dir") {
      if (!value(&c.dataDir) || c.dataDir.empty()) return fail("--data-dir needs a folder");
    } else if (a == "--settings") {
      if (!value(&c.settingsFile) || c.settingsFile.empty()) return fail("--settings needs a file");
    } else if (a == "--screenshot") {
      if (!value(&c.screenshotFile) || c.screenshotFile.empty()) return fail("--screenshot needs a file");
    } else if (a == "--telemetry") {
      if (!value(&c.telemetryFile) || c.telemetryFile.empty()) return fail("--telemetry needs a file");
    } else if (a == "--assets") {
      if (!value(&c.assetDir) || c.assetDir.empty()) return fail("--assets needs a folder");
    } else {
      return fail("unknown option '" + a + "' (see --help)");
    }
  }
  *out = c;
  return true;
}

}  // namespace zb
