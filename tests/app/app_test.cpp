// Runs the real game binary: command-line contract, scripted headless runs, overlay dumps,
// screenshots with and without a display, and the prefs tool on the game's own store.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/render/sdl_image_decoder.h"
#include "tests/support/temp_dir.h"

extern char** environ;

using namespace zb;
using zb::test::TempDir;

namespace {

struct GameRun {
  int code = -1;
  std::string out, err;
};

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Starts `binary` with `args` (no shell) in the folder `cwd` (empty: this one), waits for it, and
// returns its exit code and output. The asset folder variable is never passed on.
GameRun runBinary(const std::string& binary, const std::vector<std::string>& args, bool withDisplay,
                  const std::string& cwd) {
  TempDir io;
  std::string outPath = io.path() + "/out", errPath = io.path() + "/err";
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&fa, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&fa, cwd.c_str());
  std::vector<std::string> all = {binary};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> envStore;
  for (char** e = environ; *e; ++e) {
    std::string v = *e;
    if (!withDisplay && v.rfind("DISPLAY=", 0) == 0) continue;
    if (v.rfind("ZB_ASSET_DIR=", 0) == 0) continue;
    envStore.push_back(v);
  }
  std::vector<char*> envp;
  for (auto& v : envStore) envp.push_back(v.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  GameRun r;
  if (posix_spawn(&pid, binary.c_str(), &fa, nullptr, argv.data(), envp.data()) != 0) return r;
  posix_spawn_file_actions_destroy(&fa);
  int status = 0;
  waitpid(pid, &status, 0);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.out = slurp(outPath);
  r.err = slurp(errPath);
  return r;
}

GameRun runGame(const std::vector<std::string>& args, bool withDisplay = false) {
  return runBinary(ZB_GAME_BINARY, args, withDisplay, "");
}
// The sandbox example, on the same runner as the game.
GameRun runSandbox(const std::vector<std::string>& args, bool withDisplay = false) {
  return runBinary(ZB_SANDBOX_BINARY, args, withDisplay, "");
}

// The same with the environment changed (NAME=VALUE replaces NAME, NAME= drops it) and, when
// `fileSizeLimit` >= 0, the file-size limit that `ulimit -f` sets.
GameRun runGameWith(const std::vector<std::string>& args, const std::vector<std::string>& env, long fileSizeLimit) {
  TempDir io;
  std::string outPath = io.path() + "/out", errPath = io.path() + "/err";
  std::vector<std::string> all = {ZB_GAME_BINARY};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> envStore;
  for (char** e = environ; *e; ++e) {
    std::string v = *e;
    bool replaced = false;
    for (const std::string& x : env) replaced |= v.rfind(x.substr(0, x.find('=') + 1), 0) == 0;
    if (!replaced) envStore.push_back(v);
  }
  for (const std::string& x : env)
    if (x.back() != '=') envStore.push_back(x);
  std::vector<char*> envp;
  for (auto& v : envStore) envp.push_back(v.data());
  envp.push_back(nullptr);
  GameRun r;
  pid_t pid = fork();
  if (pid < 0) return r;
  if (pid == 0) {
    int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(out, 1);
    dup2(err, 2);
    if (fileSizeLimit >= 0) {
      struct rlimit limit {static_cast<rlim_t>(fileSizeLimit), static_cast<rlim_t>(fileSizeLimit)};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    execve(ZB_GAME_BINARY, argv.data(), envp.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.out = slurp(outPath);
  r.err = slurp(errPath);
  return r;
}

}  // namespace

TEST(GameBinary, HelpListsTheOptions) {
  GameRun r = runGame({"--help"});
  EXPECT_EQ(r.code, 0);
  for (const char* flag : {"--scene", "--headless", "--size", "--frames", "--input", "--data-dir", "--platform",
                           "--settings", "--screenshot", "--at-frame", "--dump-overlays", "--quality", "--version"})
    EXPECT_NE(r.out.find(flag), std::string::npos) << flag;
}

TEST(GameBinary, VersionPrintsTheProjectsVersion) {
  GameRun r = runGame({"--version"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, "zembravo " ZB_EXPECTED_VERSION "\n");
}

// A copy of the binary carries no way back to the build: it finds the assets installed beside it
// (share/zembravo next to its bin/), from whatever folder it starts in, or says where it looked.
TEST(GameBinary, ACopyFindsOnlyTheAssetsInstalledBesideIt) {
  namespace fs = std::filesystem;
  TempDir tree, elsewhere;
  fs::create_directories(tree.path() + "/bin");
  const std::string copy = tree.path() + "/bin/zembravo";
  fs::copy_file(ZB_GAME_BINARY, copy);

  GameRun lost = runBinary(copy, {"--headless", "--frames", "1", "--data-dir", elsewhere.path()}, false,
                           elsewhere.path());
  EXPECT_EQ(lost.code, 2);
  EXPECT_NE(lost.err.find("cannot find the game's assets"), std::string::npos) << lost.err;
  EXPECT_NE(lost.err.find(tree.path() + "/share/zembravo"), std::string::npos) << lost.err;

  const std::string share = tree.path() + "/share/zembravo";
  fs::create_directories(share);
  for (const char* part : {"scenes", "settings", "shaders", "models"})
    fs::create_directory_symlink(std::string(ZB_TEST_ASSET_DIR) + "/" + part, share + "/" + part);
  fs::create_directory_symlink(ZB_TEST_PICTURE_DIR, share + "/pictures");
  GameRun found = runBinary(copy, {"--headless", "--scene", "level_1", "--frames", "3", "--dump-overlays",
                                   "--data-dir", elsewhere.path()},
                            false, elsewhere.path());
  ASSERT_EQ(found.code, 0) << found.err;
  EXPECT_NE(found.err.find("scene: level_1"), std::string::npos) << found.err;
  EXPECT_NE(found.out.find("UI/Controls/Handbrake"), std::string::npos) << found.out;
}

TEST(GameBinary, UnknownFlagsAndBadValuesExitWithCodeTwo) {
  const std::vector<std::vector<std::string>> cases = {
      {"--bogus"},          {"--size", "12"},         {"--size", "800by480"}, {"--frames", "x"},
      {"--frames"},         {"--platform", "pc"},     {"--quality", "9"},     {"--at-frame", "0"},
      {"--scene"},          {"--input", "/nonexistent/script.txt", "--headless"},
      {"--settings", "/nonexistent/settings.toml", "--headless"},
  };
  for (const auto& c : cases) {
    GameRun r = runGame(c);
    EXPECT_EQ(r.code, 2) << c[0] << ": " << r.err;
    EXPECT_NE(r.err.find("zembravo:"), std::string::npos) << r.err;
  }
}

TEST(GameBinary, SizeErrorSaysTheAcceptedRange) {
  GameRun r = runGame({"--size", "8x20000"});
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("each from 16 to 16384"), std::string::npos) << r.err;
}

TEST(GameBinary, APathThatIsNotARegularFileIsRefusedWithCodeTwo) {
  TempDir d;
  std::filesystem::create_directories(d.path() + "/folder");
  std::filesystem::create_directories(d.path() + "/assets/scenes/start.toml");
  std::string pipe = d.path() + "/pipe";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  const Case cases[] = {
      {{"--settings", d.path() + "/folder"}, "cannot read the settings file: is a folder, not a file"},
      {{"--settings", pipe}, "cannot read the settings file: is a pipe, not a file"},
      {{"--input", d.path() + "/folder"}, "cannot read the input script: is a folder, not a file"},
      {{"--input", pipe}, "cannot read the input script: is a pipe, not a file"},
      {{"--assets", d.path() + "/assets", "--scene", "start"}, "start.toml:0: cannot read the scene: is a folder, not a file"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--headless", "--frames", "3", "--data-dir", d.path()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    GameRun r = runGame(args);
    EXPECT_EQ(r.code, 2) << c.args[0] << ": " << r.err;
    EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
  }
}

TEST(GameBinary, AWindowGameWithoutAUsableDisplaySaysSoAndFails) {
  TempDir d;
  // A display number no X server answers on: SDL would fall back to drawing nowhere.
  GameRun r = runGameWith({"--scene", "main_menu", "--frames", "30", "--data-dir", d.path()},
                          {"DISPLAY=:4711", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="}, -1);
  EXPECT_NE(r.code, 0);
  EXPECT_NE(r.err.find("no usable display"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("scene: main_menu"), std::string::npos) << "no scene ran unseen";
  // The store opens beside the renderer's set-up, only once the display is found usable.
  EXPECT_FALSE(std::filesystem::exists(d.path() + "/prefs.db")) << "no store made for a game that never showed";
}

TEST(GameBinary, AFileSizeLimitNeverKillsTheGame) {
  TempDir d;
  // Every write to a file fails: the store's and the screenshot's alike.
  GameRun r = runGameWith({"--headless", "--scene", "main_menu", "--frames", "5", "--data-dir", d.path()}, {}, 0);
  EXPECT_LT(r.code, 128) << "killed by signal " << r.code - 128;
  GameRun prefs = runGameWith({"prefs", "set", "carpmak", "4", "--data-dir", d.path() + "/other"}, {}, 0);
  EXPECT_LT(prefs.code, 128) << "killed by signal " << prefs.code - 128;
  EXPECT_NE(prefs.code, 0) << "a write that could not be made is not a success";
}

TEST(GameBinary, MalformedInputScriptIsRefusedWithItsLineBeforeAnyFrame) {
  TempDir d;
  std::string script = d.write("drive.txt", "# drive\n10 down 0 5 5\n12 key down Warp\n");
  GameRun r = runGame({"--headless", "--frames", "10", "--input", script, "--data-dir", d.path()});
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("drive.txt:3: unknown key name 'Warp'"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("scene:"), std::string::npos) << "no scene was loaded";
}

TEST(GameBinary, BrokenSceneNamesFileAndLineAndTheGameDoesNotStart) {
  TempDir assets;
  assets.write("scenes/start.toml", "[[object]]\nname = \"A\"\n[[object.component]]\ntype = \"Nope\"\n");
  GameRun r = runGame({"--headless", "--frames", "5", "--assets", assets.path(), "--scene", "start", "--data-dir",
                   assets.path()});
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("start.toml:4: unknown component 'Nope'"), std::string::npos) << r.err;
}

TEST(GameBinary, ScriptedSandboxRunDumpsThePlacedOverlays) {
  TempDir d;
  std::string script = d.write("tap.txt", "30 down 0 1160 60\n31 up 0 1160 60\n");
  GameRun r = runSandbox({"--headless", "--frames", "120", "--input", script, "--dump-overlays",
                   "--at-frame", "100", "--data-dir", d.path()});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.err.find("scene: sandbox"), std::string::npos);
  EXPECT_NE(r.out.find("UI/ShowButton 1060 20 200 80 sandbox_button"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("UI/TriggerLabel"), std::string::npos);
  EXPECT_NE(r.out.find("\"inside: Crate"), std::string::npos) << r.out;
}

TEST(GameBinary, TheSandboxDoesNotShipInTheGame) {
  TempDir d;
  GameRun r = runGame({"--headless", "--scene", "sandbox", "--frames", "5", "--data-dir", d.path()});
  EXPECT_EQ(r.code, 2) << "an unknown first scene is bad input";
  EXPECT_NE(r.err.find("sandbox"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("scene: sandbox"), std::string::npos) << "it did not load";
}

TEST(GameBinary, HeadlessScreenshotWithoutADisplay) {
  TempDir d;
  std::string png = d.path() + "/shot.png";
  GameRun r = runSandbox({"--headless", "--size", "640x360", "--frames", "20", "--screenshot", png,
                   "--at-frame", "15", "--data-dir", d.path()});
  ASSERT_EQ(r.code, 0) << r.err;
  std::string error;
  auto pic = makeSdlImageDecoder()->load(png, "shot", &error);
  ASSERT_NE(pic, nullptr) << error;
  EXPECT_EQ(pic->width, 640);
  EXPECT_EQ(pic->height, 360);
  // The sky fills the top-left corner; the ground the bottom middle: not one flat colour.
  const uint8_t* top = &pic->rgba[(5 * 640 + 5) * 4];
  const uint8_t* bottom = &pic->rgba[(350 * 640 + 320) * 4];
  EXPECT_GT(top[2], top[1]) << "sky is blue";
  EXPECT_GT(bottom[1], bottom[2]) << "ground is green";
}

TEST(GameBinary, WindowScreenshotUnderADisplay) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display (CI starts one)";
  TempDir d;
  std::string png = d.path() + "/window.png";
  GameRun r = runSandbox({"--size", "800x480", "--frames", "30", "--screenshot", png, "--data-dir",
                   d.path()},
                  true);
  ASSERT_EQ(r.code, 0) << r.err;
  std::string error;
  auto pic = makeSdlImageDecoder()->load(png, "shot", &error);
  ASSERT_NE(pic, nullptr) << error;
  EXPECT_EQ(pic->width, 800);
  EXPECT_EQ(pic->height, 480);
}

// The first start keeps the renderer's programs in the data folder; the next links them from
// there and draws the very same picture.
TEST(GameBinary, AWindowGameKeepsItsProgramsAndDrawsTheSameFromThem) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display (CI starts one)";
  TempDir d;
  const std::string data = d.path() + "/data";
  auto shot = [&](const std::string& png) {
    GameRun r = runGame({"--scene", "anasayfaa", "--size", "800x480", "--frames", "20", "--at-frame", "15",
                         "--screenshot", png, "--data-dir", data},
                        true);
    EXPECT_EQ(r.code, 0) << r.err;
    std::string error;
    auto pic = makeSdlImageDecoder()->load(png, "shot", &error);
    EXPECT_NE(pic, nullptr) << error;
    return pic;
  };
  auto first = shot(d.path() + "/first.png");
  ASSERT_TRUE(std::filesystem::is_directory(data + "/programs"));
  EXPECT_FALSE(std::filesystem::is_empty(data + "/programs"));
  auto next = shot(d.path() + "/next.png");
  ASSERT_TRUE(first && next);
  EXPECT_TRUE(first->rgba == next->rgba);
}

// The first screen in a window is usable as soon as it shows: a tap that begins on the next frame
// (the earliest a player can answer what they see) starts the game, while the sound device, the
// rumbling devices and the controllers are still coming up behind it.
TEST(GameBinary, AWindowsFirstScreenTakesATapAsSoonAsItShows) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display (CI starts one)";
  TempDir d;
  // The offline home screen's "start" image, as --dump-overlays places it at 1280x720.
  std::string tap = d.write("tap.txt", "2 down 0 180 557\n3 up 0 180 557\n");
  GameRun r = runGameWith({"--scene", "anasayfaa", "--size", "1280x720", "--frames", "8", "--input", tap, "--data-dir",
                           d.path(), "--stats"},
                          {"SDL_AUDIODRIVER=dummy"}, -1);
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.err.find("scene: main_menu"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("first frame presented"), std::string::npos) << r.err;
}

TEST(GameBinary, PrefsToolReadsAndWritesTheGamesStore) {
  TempDir d;
  EXPECT_EQ(runGame({"prefs", "set", "--text", "level1star", "3", "--data-dir", d.path()}).code, 0);
  EXPECT_EQ(runGame({"prefs", "set", "carpmak", "4", "--data-dir", d.path()}).code, 0);
  GameRun get = runGame({"prefs", "get", "level1star", "--data-dir", d.path()});
  EXPECT_EQ(get.code, 0);
  EXPECT_EQ(get.out, "3\n");
  GameRun list = runGame({"prefs", "list", "--data-dir", d.path()});
  EXPECT_NE(list.out.find("carpmak\tint\t4"), std::string::npos) << list.out;
  EXPECT_NE(list.out.find("level1star\ttext\t3"), std::string::npos) << list.out;
  EXPECT_EQ(runGame({"prefs", "reset", "--data-dir", d.path()}).code, 0);
  EXPECT_EQ(runGame({"prefs", "get", "carpmak", "--data-dir", d.path()}).code, 1);
  EXPECT_EQ(runGame({"prefs", "frobnicate", "--data-dir", d.path()}).code, 2);
}

TEST(GameBinary, OverlayDumpShowsRectanglesPlacedByRoleOnAnOddScreen) {
  TempDir d;
  GameRun r = runGame({"--headless", "--scene", "level_1", "--size", "1917x1079", "--frames", "2", "--dump-overlays",
                       "--data-dir", d.path()});
  ASSERT_EQ(r.code, 0) << r.err;
  // The gear panel's x is W - W/6.7 and y H - H/1.7 in single precision: 1630.88 and 444.294.
  EXPECT_NE(r.out.find("UI/Controls/Gear 1630.88 444.294 286.119 273.857 gear_button"), std::string::npos) << r.out;
  // What the GUI pass draws is listed too, under the drawing object's path and the element's name.
  EXPECT_NE(r.out.find("UI/Controls/Wheel/wheel 8 8 539.5 539.5 steering_wheel"), std::string::npos) << r.out;
  // The level select's promotion hides the grid until its feed ends: a local address that refuses
  // at once ends it, but the download runs on its own thread while headless frames take
  // microseconds, so a loaded machine may need more frames before the refusal arrives.
  std::string settings = d.write("local.toml", "[promo]\nfeed_url = \"http://127.0.0.1:9/feed.txt\"\n");
  GameRun menu;
  for (const char* frames : {"600", "6000", "60000"}) {
    menu = runGame({"--headless", "--scene", "main_menu", "--frames", frames, "--dump-overlays", "--settings", settings,
                    "--data-dir", d.path()});
    ASSERT_EQ(menu.code, 0) << menu.err;
    if (menu.out.find("Page1/Level1 ") != std::string::npos) break;
  }
  EXPECT_NE(menu.out.find("Page1/Level1 127.289 580.547 98.4615 98.4615 BotonLevel1"), std::string::npos) << menu.out;
  EXPECT_NE(menu.out.find("Page1/Level2 286.676 580.547 98.4615 98.4615 BotonLevelCandado"), std::string::npos);
}
