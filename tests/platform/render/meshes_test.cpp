// The built-in meshes: sizes as documented and faces that wind outwards, so culling keeps them.
#include <gtest/gtest.h>

#include "platform/render/gl_meshes.h"

namespace zb {
namespace {

// The name both selects the mesh and becomes the suffix of the generated test, so it must be
// unique and made of letters, digits or underscores.
struct MeshCase {
  const char* name;
  Vec3 min, max;
};

class BuiltinMesh : public ::testing::TestWithParam<MeshCase> {};

TEST_P(BuiltinMesh, HasItsDocumentedBoundsAndOutwardWinding) {
  const MeshCase& c = GetParam();
  MeshData m;
  ASSERT_TRUE(makeBuiltinMesh(c.name, &m));
  // An empty index list would skip the triangle loop and let the winding check pass without
  // testing anything.
  ASSERT_FALSE(m.indices.empty());
  ASSERT_EQ(m.indices.size() % 3, 0u);
  EXPECT_NEAR(m.boundsMin.x, c.min.x, 1e-4f);
  EXPECT_NEAR(m.boundsMin.y, c.min.y, 1e-4f);
  EXPECT_NEAR(m.boundsMin.z, c.min.z, 1e-4f);
  EXPECT_NEAR(m.boundsMax.x, c.max.x, 1e-4f);
  EXPECT_NEAR(m.boundsMax.y, c.max.y, 1e-4f);
  EXPECT_NEAR(m.boundsMax.z, c.max.z, 1e-4f);
  for (size_t i = 0; i < m.indices.size(); i += 3) {
    ASSERT_LT(m.indices[i + 2], m.vertices.size());
    const MeshVertex &a = m.vertices[m.indices[i]], &b = m.vertices[m.indices[i + 1]], &d = m.vertices[m.indices[i + 2]];
    // By the right-hand rule, this points to the side from which a, b, d run counter-clockwise.
    // Its length is twice the triangle's area, so near zero it has no usable direction.
    Vec3 n = cross(b.position - a.position, d.position - a.position);
    if (n.length() < 1e-9f) continue;  // a sliver at a pole
    // A dot product above 0.5 means less than 60 degrees between face and vertex normal. That
    // leaves room for curved meshes, where the two differ, while a reversed triangle gives a
    // negative value.
    EXPECT_GT(dot(normalize(n), a.normal), 0.5f) << c.name << " triangle " << i / 3;
    EXPECT_NEAR(a.normal.length(), 1, 1e-4f);
  }
}

INSTANTIATE_TEST_SUITE_P(All, BuiltinMesh,
                         ::testing::Values(MeshCase{"box", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
                                           MeshCase{"cylinder", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
                                           MeshCase{"plane", {-5, 0, -5}, {5, 0, 5}},
                                           MeshCase{"sphere", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
                                           MeshCase{"quad", {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BuiltinMeshes, PlaneFacesUpQuadFacesMinusZAndUnknownNamesAreNotBuiltIn) {
  MeshData plane = makePlaneMesh(), quad = makeQuadMesh();
  for (const MeshVertex& v : plane.vertices) EXPECT_EQ(v.normal, (Vec3{0, 1, 0}));
  for (const MeshVertex& v : quad.vertices) EXPECT_EQ(v.normal, (Vec3{0, 0, -1}));
  MeshData m;
  EXPECT_FALSE(makeBuiltinMesh("truck", &m));
  EXPECT_FALSE(makeBuiltinMesh("", &m));
}

TEST(BuiltinMeshes, SphereVerticesLieOnTheRadius) {
  // Looping over the member directly keeps the temporary mesh alive until the loop ends.
  for (const MeshVertex& v : makeSphereMesh().vertices) EXPECT_NEAR(v.position.length(), 0.5f, 1e-5f);
}

}  // namespace
}  // namespace zb
