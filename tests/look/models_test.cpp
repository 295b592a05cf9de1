// The model files: each one loads, is closed with every face turned outwards, and every mesh a
// shipped scene or part names exists.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <tuple>

#include "platform/render/gl_model_file.h"
#include "platform/render/render_components.h"
#include "platform/runtime/object.h"
#include "tests/look/look_support.h"
#include "tests/scenario/shipped_game.h"

using namespace zb;
using namespace zb::test;

namespace {

std::vector<std::string> modelNames() {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(modelFolder()))
    if (e.path().extension() == ".model") names.push_back(e.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

using Key = std::tuple<float, float, float>;
Key key(Vec3 p) { return {p.x, p.y, p.z}; }

// Mesh name -> the first object that draws it.
void collectMeshes(const SceneObject& o, std::map<std::string, std::string>& out) {
  if (const MeshRenderer* mr = o.get<MeshRenderer>()) out.emplace(mr->mesh, o.path());
  for (const auto& c : o.children()) collectMeshes(*c, out);
}

}  // namespace

TEST(Models, EveryModelIsClosedAndTurnedOutwards) {
  std::vector<std::string> names = modelNames();
  ASSERT_GE(names.size(), 30u);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    ModelResult r = loadModelFile(modelFolder() + "/" + name + ".model", name);
    ASSERT_TRUE(r.ok()) << r.error;
    const MeshData& m = r.mesh;
    // Closed and consistently wound: every edge from a to b is met by one from b to a.
    std::map<std::pair<Key, Key>, int> edges;
    double volume = 0;
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
      Vec3 p[3] = {m.vertices[m.indices[i]].position, m.vertices[m.indices[i + 1]].position,
                   m.vertices[m.indices[i + 2]].position};
      for (int k = 0; k < 3; ++k) {
        Key a = key(p[k]), b = key(p[(k + 1) % 3]);
        ++edges[{a, b}];
        --edges[{b, a}];
      }
      volume += dot(p[0], cross(p[1], p[2])) / 6.0;
      // A corner's smooth normal leans the way its face does.
      Vec3 flat = cross(p[1] - p[0], p[2] - p[0]);
      for (int k = 0; k < 3; ++k)
        EXPECT_GT(dot(m.vertices[m.indices[i + k]].normal, flat), 0) << "triangle " << i / 3;
    }
    int open = 0;
    for (const auto& [e, n] : edges) open += n != 0;
    EXPECT_EQ(open, 0) << "edges without a matching opposite edge (a hole or a face turned inwards)";
    EXPECT_GT(volume, 0) << "faces turned inwards";
  }
}

TEST(Models, EveryMeshTheShippedScenesAndPartsNameExists) {
  std::vector<std::string> scenes = ShippedGame::sceneNames();
  for (const auto& e : std::filesystem::directory_iterator(std::string(ZB_TEST_ASSET_DIR) + "/scenes/parts/props"))
    if (e.path().extension() == ".toml") scenes.push_back("props/" + e.path().stem().string());
  for (const std::string& s : scenes) {
    SCOPED_TRACE(s);
    ShippedGame g;
    ASSERT_TRUE(s.rfind("props/", 0) == 0 ? loadProp(g, s.substr(6)) : g.load(s));
    std::map<std::string, std::string> meshes;
    collectMeshes(g.runtime->scene()->root(), meshes);
    for (const auto& [mesh, path] : meshes) {
      MeshData m;
      EXPECT_TRUE(meshNamed(mesh, &m)) << path << " draws '" << mesh << "', which is neither built in nor a model";
    }
  }
}
