// Model files: what a good file gives, and a clear file:line for every kind of mistake.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/render/gl_model_file.h"
#include "tests/support/temp_dir.h"

namespace zb {
namespace {

// Face corners read position/uv/normal, each counted from 1. The one normal has length 2, so a
// parser that copied it unchanged would fail the unit-length check below.
const char* kSquare =
    "zbmodel 1\n"
    "# a unit square on XY, facing -z\n"
    "position 0 0 0\nposition 0 1 0\nposition 1 1 0\nposition 1 0 0\n"
    "uv 0 0\nuv 0 1\nuv 1 1\nuv 1 0\n"
    "normal 0 0 -2\n"
    "face 1/1/1 2/2/1 3/3/1 4/4/1   # one quad\n";

TEST(ModelFile, QuadFaceBecomesTwoTrianglesSharingCorners) {
  ModelResult r = parseModelText(kSquare, "models/square.model");
  ASSERT_TRUE(r.ok()) << r.error;
  // The quad's two triangles have six corners between them, so four vertices and six indices show
  // that the two on the diagonal are reused.
  EXPECT_EQ(r.mesh.vertices.size(), 4u);
  EXPECT_EQ(r.mesh.indices.size(), 6u);
  // Index 2 assumes that vertices are stored in the order the face names its corners: the third
  // corner is 3/3/1, whose uv is 1 1.
  EXPECT_EQ(r.mesh.vertices[2].uv, (Vec2{1, 1}));
  EXPECT_EQ(r.mesh.vertices[0].normal, (Vec3{0, 0, -1})) << "normals are made unit length";
  EXPECT_EQ(r.mesh.boundsMax, (Vec3{1, 1, 0}));
}

TEST(ModelFile, FaceWithoutNormalsIsFlatAndWindsOutwards) {
  ModelResult r = parseModelText("zbmodel 1\nposition 0 0 0\nposition 1 0 0\nposition 0 1 0\nface 1 2 3\n", "t.model");
  ASSERT_TRUE(r.ok()) << r.error;
  ASSERT_EQ(r.mesh.vertices.size(), 3u);
  // The normal follows from the corner order: edges (1,0,0) and (0,1,0) have the cross product
  // (0,0,1). Listing the corners the other way round would give -z.
  for (const MeshVertex& v : r.mesh.vertices) EXPECT_EQ(v.normal, (Vec3{0, 0, 1}));
}

struct BadCase {
  const char* text;
  const char* where;  // "file:line"
  const char* what;
};

class ModelFileErrors : public ::testing::TestWithParam<BadCase> {};

TEST_P(ModelFileErrors, NameFileLineAndTheMistake) {
  ModelResult r = parseModelText(GetParam().text, "models/bad.model");
  EXPECT_FALSE(r.ok());
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test.
  EXPECT_EQ(r.error.rfind(GetParam().where, 0), 0u) << r.error;
  EXPECT_NE(r.error.find(GetParam().what), std::string::npos) << r.error;
  EXPECT_TRUE(r.mesh.vertices.empty() && r.mesh.indices.empty()) << "a failed load gives no half mesh";
}

INSTANTIATE_TEST_SUITE_P(
    All, ModelFileErrors,
    ::testing::Values(BadCase{"", "models/bad.model:1:", "empty"},
                      BadCase{"position 0 0 0\n", "models/bad.model:1:", "zbmodel 1"},
                      BadCase{"zbmodel 2\n", "models/bad.model:1:", "version"},
                      BadCase{"zbmodel 1\n\nposition 0 0\n", "models/bad.model:3:", "three numbers"},
                      BadCase{"zbmodel 1\nposition 0 0 x\n", "models/bad.model:2:", "three numbers"},
                      BadCase{"zbmodel 1\nposition 0 0 nan\n", "models/bad.model:2:", "three numbers"},
                      BadCase{"zbmodel 1\nuv 1\n", "models/bad.model:2:", "two numbers"},
                      BadCase{"zbmodel 1\nposition 0 0 0\nface 1 1\n", "models/bad.model:3:", "3 corners"},
                      BadCase{"zbmodel 1\nposition 0 0 0\nposition 1 0 0\nface 1 2 3\n", "models/bad.model:4:",
                              "position 3 does not exist"},
                      BadCase{"zbmodel 1\nposition 0 0 0\nface 1/1 1/1 1/1\n", "models/bad.model:3:", "uv 1"},
                      BadCase{"zbmodel 1\nposition 0 0 0\nface 1//4 1//4 1//4\n", "models/bad.model:3:", "normal 4"},
                      BadCase{"zbmodel 1\nposition 0 0 0\nface 0 1 1\n", "models/bad.model:3:", "bad corner"},
                      BadCase{"zbmodel 1\nposition 0 0 0\nface 1/ 1 1\n", "models/bad.model:3:", "bad corner"},
                      BadCase{"zbmodel 1\nposition 0 0 0\nface 1/1/1/1 1 1\n", "models/bad.model:3:", "bad corner"},
                      BadCase{"zbmodel 1\nvertex 0 0 0\n", "models/bad.model:2:", "unknown statement 'vertex'"},
                      BadCase{"zbmodel 1\nposition 0 0 0\n", "models/bad.model:2:", "no faces"}));

TEST(ModelFile, LoadsFromDiskAndAMissingFileSaysSo) {
  test::TempDir dir;
  std::string path = dir.write("square.model", kSquare);
  // The first argument is the path to open, the second the name that errors report, so messages
  // stay free of the temporary directory.
  EXPECT_TRUE(loadModelFile(path, "models/square.model").ok());
  ModelResult r = loadModelFile(dir.path() + "/absent.model", "models/absent.model");
  EXPECT_EQ(r.error.rfind("models/absent.model:0:", 0), 0u) << r.error;
}

TEST(ModelFile, ShippedModelsParseAndWindOutwards) {
  int models = 0;
  for (const auto& e : std::filesystem::directory_iterator(std::string(ZB_TEST_ASSET_DIR) + "/models")) {
    if (e.path().extension() != ".model") continue;
    // Counted before the wedge filter, so the final check covers every model file found.
    ++models;
    const std::string name = "models/" + e.path().filename().string();
    ModelResult r = loadModelFile(e.path().string(), name);
    ASSERT_TRUE(r.ok()) << r.error;
    // The wedge is convex: every face points away from its middle, or culling eats it. The other
    // models are built of several pieces; the look tests check those closed and turned outwards.
    if (e.path().filename() != "wedge.model") continue;
    Vec3 mid;
    // The mean of the vertices lies inside a convex solid even when corners are repeated for
    // separate normals; repeats only shift it.
    for (const MeshVertex& v : r.mesh.vertices) mid += v.position * (1.0f / static_cast<float>(r.mesh.vertices.size()));
    for (size_t i = 0; i < r.mesh.indices.size(); i += 3) {
      const MeshVertex &a = r.mesh.vertices[r.mesh.indices[i]], &b = r.mesh.vertices[r.mesh.indices[i + 1]],
                       &c = r.mesh.vertices[r.mesh.indices[i + 2]];
      Vec3 n = cross(b.position - a.position, c.position - a.position);
      Vec3 centroid = (a.position + b.position + c.position) * (1.0f / 3);
      // Only the sign matters, so n stays unnormalized. The value is positive when the middle lies
      // behind the face; a triangle without area gives 0 and fails too.
      EXPECT_GT(dot(n, centroid - mid), 0) << name << " triangle " << i / 3;
    }
  }
  // With no model files in the directory, the loop would check nothing and the test would pass.
  EXPECT_GT(models, 0);
}

}  // namespace
}  // namespace zb
