// Meshes on the GPU, made once per name: the built-in shapes, or model files from the models folder.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/core/asset_reader.h"
#include "platform/render/gl_api.h"
#include "platform/render/graphics.h"
#include "platform/render/gl_meshes.h"

namespace zb {

class Log;

struct GlMesh {
  GLuint vao = 0, vbo = 0, ebo = 0;
  GLsizei indexCount = 0;
  Vec3 boundsMin, boundsMax;
  Vec3 center() const { return (boundsMin + boundsMax) * 0.5f; }
  float radius() const { return (boundsMax - boundsMin).length() * 0.5f; }
};

class GlMeshCache {
 public:
  GlMeshCache(std::string modelDir, Log& log, const AssetReader& assets = plainFileAssets())
      : modelDir_(std::move(modelDir)), assets_(assets), log_(log) {}
  ~GlMeshCache();
  GlMeshCache(const GlMeshCache&) = delete;
  GlMeshCache& operator=(const GlMeshCache&) = delete;

  // The mesh for a name, or null (logged once) when a model file is missing or broken.
  const GlMesh* get(const std::string& name);
  // Uploads vertex data as a mesh that the cache owns under `name`.
  const GlMesh* add(const std::string& name, const MeshData& data);
  // The GPU copy of a mesh its owner rewrites: buffers made once (again when the arrays grow),
  // refreshed in place when the version moved on. Copies not asked for over many frames go.
  const GlMesh* dynamic(const DynamicMesh& mesh);
  // Once per drawn scene: ages the dynamic copies and frees those no longer drawn.
  void sweepDynamic();
  // Gives up every GL object; the next get() uploads the mesh again (from the vertices handed to
  // add, or made or read again).
  void releaseAll();

 private:
  struct DynamicCopy {
    GlMesh mesh;
    size_t vertexCapacity = 0, indexCapacity = 0;
    uint64_t version = 0;
    int idleSweeps = 0;
  };
  void freeMesh(GlMesh& m);

  std::string modelDir_;
  const AssetReader& assets_;
  Log& log_;
  std::map<uint64_t, DynamicCopy> dynamic_;
  const GlMesh* upload(const std::string& name, const MeshData& data);
  std::map<std::string, std::unique_ptr<GlMesh>, std::less<>> meshes_;  // null: failed before
  std::map<std::string, MeshData, std::less<>> kept_;  // meshes handed in, for a new context
};

}  // namespace zb
