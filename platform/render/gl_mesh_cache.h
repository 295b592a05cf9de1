// Meshes on the GPU, made once per name: the built-in shapes, or model files from the models folder.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/core/asset_reader.h"
#include "platform/render/gl_api.h"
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
  // Gives up every GL object; the vertex data stays, so the next get() uploads it again.
  void releaseAll();

 private:
  std::string modelDir_;
  const AssetReader& assets_;
  Log& log_;
  const GlMesh* upload(const std::string& name, const MeshData& data);
  std::map<std::string, std::unique_ptr<GlMesh>, std::less<>> meshes_;  // null: failed before
  std::map<std::string, MeshData, std::less<>> kept_;  // what was uploaded, for a new context
};

}  // namespace zb
