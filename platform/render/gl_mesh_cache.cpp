#include "platform/render/gl_mesh_cache.h"

#include <cstddef>
#include <filesystem>

#include "platform/core/log.h"
#include "platform/render/gl_model_file.h"
#include "platform/render/gl_program.h"

namespace zb {

GlMeshCache::~GlMeshCache() {
  for (auto& [name, m] : meshes_) {
    if (!m) continue;
    gl::DeleteVertexArrays(1, &m->vao);
    gl::DeleteBuffers(1, &m->vbo);
    gl::DeleteBuffers(1, &m->ebo);
  }
}

const GlMesh* GlMeshCache::add(const std::string& name, const MeshData& data) {
  kept_[name] = data;
  return upload(name, data);
}

void GlMeshCache::releaseAll() {
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    if (!it->second) {
      ++it;  // a name that failed stays failed, without a second log line
      continue;
    }
    gl::DeleteVertexArrays(1, &it->second->vao);
    gl::DeleteBuffers(1, &it->second->vbo);
    gl::DeleteBuffers(1, &it->second->ebo);
    it = meshes_.erase(it);
  }
}

const GlMesh* GlMeshCache::upload(const std::string& name, const MeshData& data) {
  auto m = std::make_unique<GlMesh>();
  gl::GenVertexArrays(1, &m->vao);
  gl::BindVertexArray(m->vao);
  gl::GenBuffers(1, &m->vbo);
  gl::BindBuffer(GL_ARRAY_BUFFER, m->vbo);
  gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                 data.vertices.data(), GL_STATIC_DRAW);
  gl::GenBuffers(1, &m->ebo);
  gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m->ebo);
  gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint32_t)),
                 data.indices.data(), GL_STATIC_DRAW);
  const GLsizei stride = sizeof(MeshVertex);
  gl::EnableVertexAttribArray(kAttribPosition);
  gl::VertexAttribPointer(kAttribPosition, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(MeshVertex, position)));
  gl::EnableVertexAttribArray(kAttribNormal);
  gl::VertexAttribPointer(kAttribNormal, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(MeshVertex, normal)));
  gl::EnableVertexAttribArray(kAttribUv);
  gl::VertexAttribPointer(kAttribUv, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(MeshVertex, uv)));
  gl::BindVertexArray(0);
  m->indexCount = static_cast<GLsizei>(data.indices.size());
  m->boundsMin = data.boundsMin;
  m->boundsMax = data.boundsMax;
  auto& slot = meshes_[name];
  if (slot) {
    gl::DeleteVertexArrays(1, &slot->vao);
    gl::DeleteBuffers(1, &slot->vbo);
    gl::DeleteBuffers(1, &slot->ebo);
  }
  slot = std::move(m);
  return slot.get();
}

const GlMesh* GlMeshCache::get(const std::string& name) {
  if (auto it = meshes_.find(name); it != meshes_.end()) return it->second.get();
  if (auto it = kept_.find(name); it != kept_.end()) return upload(name, it->second);
  MeshData data;
  if (makeBuiltinMesh(name, &data)) return add(name, data);

  // Model names stay inside the models folder.
  bool safe = !name.empty() && name.find("..") == std::string::npos && name[0] != '/' && name.find('\\') == std::string::npos;
  if (!safe) {
    log_.line("render: refused model name '" + name + "'");
    meshes_[name] = nullptr;
    return nullptr;
  }
  namespace fs = std::filesystem;
  fs::path path = fs::path(modelDir_) / name;
  std::error_code ec;
  if (!assets_.exists(path.string()) && path.extension().empty()) path += ".model";
  std::string shown = "models/" + fs::relative(path, modelDir_, ec).generic_string();
  if (ec) shown = "models/" + name;
  ModelResult r = loadModelFile(path.string(), shown, assets_);
  if (!r.ok()) {
    log_.line("render: " + r.error);
    meshes_[name] = nullptr;
    return nullptr;
  }
  return add(name, r.mesh);
}

}  // namespace zb
