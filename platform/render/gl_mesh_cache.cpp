/*
 * Keeps meshes on the GPU in two maps: named ones, uploaded on first request and held, and copies
 * of meshes that change, found by id and refreshed by version. Named lookups fall through from
 * uploaded meshes to handed-in vertices, built-in shapes and finally model files, and a failure is
 * remembered as a null entry. The dynamic copies age with each sweep and are freed when no longer
 * asked for. Uploading and freeing call GL directly, so a context must be current, also at
 * destruction.
 */
#include "platform/render/gl_mesh_cache.h"

#include <algorithm>
#include <cstddef>
#include <filesystem>

#include "platform/core/log.h"
#include "platform/render/gl_model_file.h"
#include "platform/render/gl_program.h"

namespace zb {

namespace {

// A copy not drawn for this many scenes belongs to a mesh that is gone or hidden.
constexpr int kDynamicIdleSweeps = 120;

// dynamic() uploads DynamicMesh vertices with MeshVertex's size and offsets. Only the sizes are
// compared here, so a change of field order has to be made in both structs.
static_assert(sizeof(DynamicMesh::Vertex) == sizeof(MeshVertex), "one vertex layout for every mesh");

// The vertex array and its vertex buffer must both be bound before this call: each attribute
// pointer records the buffer bound to GL_ARRAY_BUFFER at that moment.
void describeVertices() {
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
}

}  // namespace

GlMeshCache::~GlMeshCache() {
  for (auto& [name, m] : meshes_)
    if (m) freeMesh(*m);
  for (auto& [id, d] : dynamic_) freeMesh(d.mesh);
}

// GL ignores the name 0 when deleting, so zeroing the names makes a second call harmless.
void GlMeshCache::freeMesh(GlMesh& m) {
  gl::DeleteVertexArrays(1, &m.vao);
  gl::DeleteBuffers(1, &m.vbo);
  gl::DeleteBuffers(1, &m.ebo);
  m.vao = m.vbo = m.ebo = 0;
}

// The pointer stays valid until sweepDynamic or releaseAll drops the copy, since map entries do
// not move. Owners must change the version whenever vertices, indices or bounds change; with the
// same version only the index count is taken over.
const GlMesh* GlMeshCache::dynamic(const DynamicMesh& mesh) {
  auto [it, fresh] = dynamic_.try_emplace(mesh.id);
  DynamicCopy& d = it->second;
  d.idleSweeps = 0;
  // Clamped so that a draw never reads past the indices in the array.
  size_t indexCount = std::min(mesh.indexCount, mesh.indices.size());
  if (!fresh && d.version == mesh.version && d.mesh.vao) {
    d.mesh.indexCount = static_cast<GLsizei>(indexCount);
    return &d.mesh;
  }
  const GLsizeiptr vbytes = static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(MeshVertex));
  const GLsizeiptr ibytes = static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(uint32_t));
  // Capacities are the exact sizes of the last allocation: after 100 vertices, 80 or 100 reuse the
  // buffer and 101 remakes it. If either array outgrows its buffer, both buffers and the vertex
  // array are made anew.
  if (!d.mesh.vao || mesh.vertices.size() > d.vertexCapacity || mesh.indices.size() > d.indexCapacity) {
    if (d.mesh.vao) freeMesh(d.mesh);
    gl::GenVertexArrays(1, &d.mesh.vao);
    gl::BindVertexArray(d.mesh.vao);
    gl::GenBuffers(1, &d.mesh.vbo);
    gl::BindBuffer(GL_ARRAY_BUFFER, d.mesh.vbo);
    gl::BufferData(GL_ARRAY_BUFFER, vbytes, mesh.vertices.data(), GL_DYNAMIC_DRAW);
    gl::GenBuffers(1, &d.mesh.ebo);
    gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, d.mesh.ebo);
    gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, ibytes, mesh.indices.data(), GL_DYNAMIC_DRAW);
    describeVertices();
    gl::BindVertexArray(0);
    d.vertexCapacity = mesh.vertices.size();
    d.indexCapacity = mesh.indices.size();
  } else {
    gl::BindBuffer(GL_ARRAY_BUFFER, d.mesh.vbo);
    if (vbytes > 0) gl::BufferSubData(GL_ARRAY_BUFFER, 0, vbytes, mesh.vertices.data());
    gl::BindVertexArray(d.mesh.vao);  // the element buffer belongs to the vertex array
    if (ibytes > 0) gl::BufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, ibytes, mesh.indices.data());
    gl::BindVertexArray(0);
  }
  d.version = mesh.version;
  d.mesh.indexCount = static_cast<GLsizei>(indexCount);
  d.mesh.boundsMin = mesh.boundsMin;
  d.mesh.boundsMax = mesh.boundsMax;
  return &d.mesh;
}

void GlMeshCache::sweepDynamic() {
  for (auto it = dynamic_.begin(); it != dynamic_.end();) {
    // dynamic() resets the count to 0, so a copy survives 120 sweeps without a request and goes on
    // the 121st.
    if (++it->second.idleSweeps > kDynamicIdleSweeps) {
      freeMesh(it->second.mesh);
      it = dynamic_.erase(it);
    } else {
      ++it;
    }
  }
}

// The CPU copy in kept_ outlives releaseAll, which lets get() upload the mesh again. Adding under
// a name already in use frees the earlier mesh, so pointers to it must not be held across this
// call.
const GlMesh* GlMeshCache::add(const std::string& name, const MeshData& data) {
  kept_[name] = data;
  return upload(name, data);
}

void GlMeshCache::releaseAll() {
  // Their owners still hold the vertices: the next frame uploads them again.
  for (auto& [id, d] : dynamic_) freeMesh(d.mesh);
  dynamic_.clear();
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    if (!it->second) {
      ++it;  // a name that failed stays failed, without a second log line
      continue;
    }
    freeMesh(*it->second);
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
  describeVertices();
  // Unbound before any other element buffer is bound, because that binding is part of the vertex
  // array and would be replaced.
  gl::BindVertexArray(0);
  m->indexCount = static_cast<GLsizei>(data.indices.size());
  m->boundsMin = data.boundsMin;
  m->boundsMax = data.boundsMax;
  auto& slot = meshes_[name];
  if (slot) freeMesh(*slot);
  slot = std::move(m);
  return slot.get();
}

// The order decides who wins: a mesh handed in as "box" hides the built-in box, and a built-in
// name never reaches the model files. A stored null is returned at once, so a failed name is
// neither read nor logged again until add() replaces it.
const GlMesh* GlMeshCache::get(const std::string& name) {
  if (auto it = meshes_.find(name); it != meshes_.end()) return it->second.get();
  if (auto it = kept_.find(name); it != kept_.end()) return upload(name, it->second);
  // Built-in shapes and model files are made or read again after a lost context: no CPU copy of
  // theirs is kept once they are on the GPU, only of meshes handed in (add).
  MeshData data;
  if (makeBuiltinMesh(name, &data)) return upload(name, data);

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
  // "tree" becomes "tree.model" only if no file "tree" exists; a name with a dot, such as
  // "rock.v2", already has an extension and is left alone.
  if (!assets_.exists(path.string()) && path.extension().empty()) path += ".model";
  std::string shown = "models/" + fs::relative(path, modelDir_, ec).generic_string();
  if (ec) shown = "models/" + name;
  ModelResult r = loadModelFile(path.string(), shown, assets_);
  if (!r.ok()) {
    log_.line("render: " + r.error);
    meshes_[name] = nullptr;
    return nullptr;
  }
  return upload(name, r.mesh);
}

}  // namespace zb
