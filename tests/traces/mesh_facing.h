// Which way a rewritten mesh's triangles face, for the traces' tests.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "platform/render/graphics.h"

namespace zb::test {

// Every drawn triangle of a mesh faces `toward(point)`: the side the renderer draws.
inline void expectFacing(const DynamicMesh& m, const std::function<Vec3(Vec3)>& toward, const char* what) {
  ASSERT_GT(m.indexCount, 0u) << what;
  for (size_t i = 0; i + 2 < m.indexCount; i += 3) {
    Vec3 a = m.vertices[m.indices[i]].position, b = m.vertices[m.indices[i + 1]].position,
         c = m.vertices[m.indices[i + 2]].position;
    Vec3 n = cross(b - a, c - a);
    if (n.length() < 1e-6f) continue;  // a spent piece, folded to a point
    ASSERT_GT(dot(n, toward(a)), 0) << what << ": triangle " << i / 3 << " faces away";
  }
}

}  // namespace zb::test
