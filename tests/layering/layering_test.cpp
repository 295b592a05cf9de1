// The build's direction: game folders see no backend, interface headers show none, and no library
// compiles another folder's sources. The small trees first show that each rule catches its fault.
#include <gtest/gtest.h>

#include "tests/layering/layering.h"

using namespace zb::test;

// Works on small trees written in memory, so no file is read. The clean tree already holds the
// allowed exceptions: a Bullet header that includes Bullet, a source that includes that header,
// and wiring in app/ that does the same.
TEST(Layering, EachRuleCatchesItsFault) {
  // A tree that keeps the direction: game code over interfaces, Bullet inside its backend.
  const SourceTree clean = {
      {"platform/physics/physics_system.h", "#pragma once\n#include <memory>\n"},
      {"platform/physics/bullet_world.h", "#include <btBulletDynamicsCommon.h>\n"},
      {"platform/physics/bullet_world.cpp", "#include \"platform/physics/bullet_world.h\"\n"},
      {"platform/physics/CMakeLists.txt", "add_library(zb_physics STATIC\n  rigidbody.cpp\n)\n"},
      {"levelplay/progress.cpp", "#include \"platform/physics/physics_system.h\"\n#include <string>\n"},
      {"app/game_app.cpp", "#include \"platform/physics/bullet_world.h\"\n"},
  };
  // This has to be empty before the cases mean anything, because each of them starts from this
  // tree and expects exactly one line.
  EXPECT_EQ(joinedLines(layeringProblems(clean)), "");

  // The text is the file's whole content, and expected is a single problem without its newline,
  // which the loop adds. The first field is only printed when a case fails.
  struct Case {
    const char* what;
    std::string path, text;
    std::string expected;
  };
  // Several cases also hold something that must be tolerated: blanks around the # of an include, a
  // space before a call's parenthesis, a member call Window::open ahead of the real ::open, and
  // zb_core linked next to zb_physics_bullet. The expected line shows that only the real fault is
  // named, with the call's parenthesis trimmed off.
  const Case cases[] = {
      {"SQLite in level play", "levelplay/progress.cpp", "#include <sqlite3.h>\n",
       "levelplay/progress.cpp: game code reaches a backend: <sqlite3.h>"},
      {"curl in the front end", "frontend/x.cpp", "  #  include <curl/curl.h>\n",
       "frontend/x.cpp: game code reaches a backend: <curl/curl.h>"},
      {"SDL in driving, a folder down", "driving/camera/x.h", "#include <SDL2/SDL.h>\n",
       "driving/camera/x.h: game code reaches a backend: <SDL2/SDL.h>"},
      {"GL in layout", "layout/x.cpp", "#include <GLES3/gl3.h>\n", "layout/x.cpp: game code reaches a backend: <GLES3/gl3.h>"},
      {"our Bullet header in the ads", "ads/x.cpp", "#include \"platform/physics/bullet_world.h\"\n",
       "ads/x.cpp: game code reaches a backend: platform/physics/bullet_world.h"},
      {"the app's game code", "app/components.cpp", "#include \"platform/physics/bullet_world.h\"\n",
       "app/components.cpp: game code reaches a backend: platform/physics/bullet_world.h"},
      {"Bullet through an interface header", "platform/physics/rigidbody.h",
       "#include \"platform/physics/bullet_world.h\"\n",
       "platform/physics/rigidbody.h: interface header reaches a backend: platform/physics/bullet_world.h"},
      {"Bullet itself in an interface header", "platform/runtime/program.h", "#include <LinearMath/btVector3.h>\n",
       "platform/runtime/program.h: interface header reaches a backend: <LinearMath/btVector3.h>"},
      {"another folder's source", "frontend/CMakeLists.txt",
       "add_library(zb_frontend STATIC\n  menu.cpp\n  ${PROJECT_SOURCE_DIR}/layout/centering/ORTALA.cpp\n)\n",
       "frontend/CMakeLists.txt: compiles ${PROJECT_SOURCE_DIR}/layout/centering/ORTALA.cpp from another folder"},
      {"a sub-folder's source", "platform/CMakeLists.txt", "add_library(zb_core STATIC core/log.cpp)\n",
       "platform/CMakeLists.txt: compiles core/log.cpp from another folder"},
      {"a picture opened by its path in the renderer", "platform/render/picture.cpp",
       "  SDL_Surface* s = IMG_Load (path.c_str());\n",
       "platform/render/picture.cpp: opens a file itself (IMG_Load); assets are read through the asset reader"},
      {"a font opened by its path", "platform/render/gl_text.cpp", "  TTF_Font* f = TTF_OpenFont(path.c_str(), px);\n",
       "platform/render/gl_text.cpp: opens a file itself (TTF_OpenFont); assets are read through the asset reader"},
      {"a scene read with a stream in the game", "levelplay/x.cpp", "  std::ifstream in(scenePath);\n",
       "levelplay/x.cpp: opens a file itself (std::ifstream); assets are read through the asset reader"},
      {"a settings file read past the reader", "platform/runtime/settings.cpp",
       "  if (!readRegularFile(path, kMax, &text, &why)) return false;\n",
       "platform/runtime/settings.cpp: opens a file itself (readRegularFile); assets are read through the asset reader"},
      {"a shader opened by SDL itself", "platform/render/gl_effects.cpp",
       "  // SDL_RWFromFile(path) is not used here\n  SDL_RWops* rw = SDL_RWFromFile(path.c_str(), \"rb\");\n",
       "platform/render/gl_effects.cpp: opens a file itself (SDL_RWFromFile); assets are read through the asset reader"},
      {"a model opened with the system call", "platform/render/gl_model_file.cpp",
       "  Window::open(w);\n  int fd = ::open(path.c_str(), O_RDONLY);\n",
       "platform/render/gl_model_file.cpp: opens a file itself (::open); assets are read through the asset reader"},
      {"a backend linked by level play", "levelplay/CMakeLists.txt",
       "add_library(zb_levelplay STATIC progress.cpp)\ntarget_link_libraries(zb_levelplay PUBLIC zb_core zb_physics_bullet)\n",
       "levelplay/CMakeLists.txt: a game library links zb_physics_bullet"},
  };
  // The checks in this loop are not fatal, so one failing case still lets the later ones run.
  for (const Case& c : cases) {
    // A fresh copy for each case keeps one fault from showing up in the next.
    SourceTree t = clean;
    // Replaces a file of the clean tree when the path is already there, as with
    // levelplay/progress.cpp, and adds a new one otherwise.
    t[c.path] = c.text;
    // The whole output is compared, so a second, unexpected problem fails the case as surely as a
    // missing one.
    EXPECT_EQ(joinedLines(layeringProblems(t)), c.expected + "\n") << c.what;
  }

  // Through a chain of our own headers, the whole road is named.
  SourceTree chain = clean;
  // Only the interface header changes. levelplay/progress.cpp keeps its clean text and is now at
  // fault through what it includes.
  chain["platform/physics/physics_system.h"] = "#include \"platform/physics/bullet_world.h\"\n";
  // One bad include gives two lines, one for the game file that reaches it and one for the header
  // itself. They come in path order, "levelplay/" before "platform/". app/game_app.cpp stays
  // silent because it is wiring.
  EXPECT_EQ(joinedLines(layeringProblems(chain)),
            "levelplay/progress.cpp: game code reaches a backend: platform/physics/physics_system.h -> "
            "platform/physics/bullet_world.h\n"
            "platform/physics/physics_system.h: interface header reaches a backend: platform/physics/bullet_world.h\n");
}

// Runs the same rules over the real sources. ZB_SOURCE_DIR has to be the repository root, since
// every rule depends on paths relative to it.
TEST(Layering, TheGameKeepsTheDirection) {
  SourceTree tree = readSourceTree(ZB_SOURCE_DIR);
  // An empty tree has no problems, so with a wrong root the last check would pass without having
  // looked at anything. These two files, one from a game folder and one from the platform, prove
  // that both sides were read.
  ASSERT_TRUE(tree.count("levelplay/CMakeLists.txt")) << "sources not found under " << ZB_SOURCE_DIR;
  ASSERT_TRUE(tree.count("platform/runtime/runtime.h"));
  // Comparing with an empty string makes a failure print each problem on its own line.
  EXPECT_EQ(joinedLines(layeringProblems(tree)), "");
}
