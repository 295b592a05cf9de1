// The asset resolver: --assets, then $ZB_ASSET_DIR, then the build folder's marker, then the
// installed layout beside the binary; the pictures drawn at build time follow the binary.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/window/asset_folders.h"
#include "tests/support/temp_dir.h"

namespace zb {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// A source tree with its build folder, an installed tree (bin/ and games/ beside share/), a build
// folder whose source has gone, and a bare binary folder.
class AssetFoldersTest : public testing::Test {
 protected:
  void SetUp() override {
    root = t.path();
    t.write("src/assets/scenes/a.toml", "");
    t.write("build/pictures/p.png", "");
    // The marker holds one key=path line per folder, with absolute paths, so a binary in build/app
    // can find a source tree that is not beside it.
    t.write("build/app/" + std::string(kBuildTreeMarker),
            "assets=" + root + "/src/assets\npictures=" + root + "/build/pictures\n");
    t.write("usr/share/zembravo/scenes/a.toml", "");
    t.write("usr/share/zembravo/pictures/p.png", "");
    // No binary is needed: the resolver is given the folder it would sit in, and
    // "../share/zembravo" is taken from there.
    fs::create_directories(root + "/usr/bin");
    fs::create_directories(root + "/usr/games");
    // gone/assets is never created, and this marker has no pictures line, so it can supply neither
    // folder.
    t.write("stale/app/" + std::string(kBuildTreeMarker), "assets=" + root + "/gone/assets\n");
    t.write("copy/assets/scenes/a.toml", "");
    // Nothing is made at bare/share, so the installed layout fails from here too.
    fs::create_directories(root + "/bare/bin");
  }

  TempDir t;
  std::string root;
};

TEST_F(AssetFoldersTest, FirstMatchWinsAndThePicturesFollowTheBinary) {
  struct Case {
    const char* what;
    std::string configured, env, exeDir, wantAssets, wantPictures;
  };
  // Relative to the binary's folder: from usr/bin it leads to usr/share/zembravo.
  const std::string installed = "../share/zembravo";
  const std::string src = root + "/src/assets", built = root + "/build/pictures";
  const std::string share = root + "/usr/share/zembravo", copy = root + "/copy/assets";
  // Pictures are expected empty when the installed folder itself is the asset folder, even though
  // it has a pictures subfolder. Once --assets points elsewhere, that subfolder must be named
  // explicitly as share/pictures. In a build folder the marker's pictures path is expected
  // whichever assets win.
  for (const Case& c : {
           Case{"build folder", "", "", root + "/build/app", src, built},
           Case{"build folder, path with a slash", "", "", root + "/build/app/", src, built},
           Case{"installed in bin", "", "", root + "/usr/bin", share, ""},
           Case{"installed in games", "", "", root + "/usr/games/", share, ""},
           Case{"--assets over the build folder", copy, "", root + "/build/app", copy, built},
           Case{"--assets over the installed tree", copy, "", root + "/usr/bin", copy, share + "/pictures"},
           Case{"environment over the build folder", "", copy, root + "/build/app", copy, built},
           Case{"--assets over the environment", copy, src, root + "/usr/bin", copy, share + "/pictures"},
           Case{"a copied binary with no assets beside it", "", "", root + "/bare/bin", "", ""},
           Case{"a marker whose source is gone", "", "", root + "/stale/app", "", ""},
       }) {
    SCOPED_TRACE(c.what);
    AssetFolders f = findAssetFolders(c.configured, c.env, c.exeDir, installed);
    // Both sides are normalised so that usr/bin/../share and usr/share compare equal; an empty
    // path stays empty, so the "nothing found" rows still work.
    EXPECT_EQ(fs::path(f.assets).lexically_normal(), fs::path(c.wantAssets).lexically_normal());
    EXPECT_EQ(fs::path(f.pictures).lexically_normal(), fs::path(c.wantPictures).lexically_normal());
  }
}

TEST_F(AssetFoldersTest, NothingFoundNamesEveryFolderLookedAt) {
  AssetFolders bare = findAssetFolders("", "", root + "/bare/bin", "../share/zembravo");
  EXPECT_TRUE(bare.assets.empty());
  // With no --assets, environment or marker, the installed layout is the one candidate left.
  ASSERT_EQ(bare.tried.size(), 1u);
  // Compared as plain text, so the recorded path must already have its ".." resolved:
  // bare/bin/../share becomes bare/share.
  EXPECT_EQ(bare.tried[0], root + "/bare/share/zembravo");

  AssetFolders stale = findAssetFolders("", "", root + "/stale/app", "../share/zembravo");
  EXPECT_TRUE(stale.assets.empty());
  // A marker whose folder is missing does not end the search: its path is recorded first, then the
  // installed layout is tried.
  ASSERT_EQ(stale.tried.size(), 2u);
  EXPECT_EQ(stale.tried[0], root + "/gone/assets");
  EXPECT_EQ(stale.tried[1], root + "/stale/share/zembravo");
}

}  // namespace
}  // namespace zb
