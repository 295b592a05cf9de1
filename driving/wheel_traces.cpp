/*
 * Finds the truck a trace component follows and gets that component's quad mesh ready. The
 * triangle indices are laid down here for the full quad count, while the drawn index count starts
 * at 0, so nothing shows until a caller raises it.
 */
#include "driving/wheel_traces.h"

#include "platform/render/render_components.h"
#include "platform/runtime/object.h"
#include "platform/runtime/runtime.h"

namespace zb {

VehiclePhysics* traceTruck(Component& owner, SceneObject* truck, const char* missing) {
  VehiclePhysics* v = truck ? truck->get<VehiclePhysics>() : nullptr;
  if (!v)
    owner.rt().log(std::string(owner.typeName()) + " " + owner.object().path() + ": no truck with VehiclePhysics; " +
                   missing);
  return v;
}

DynamicMeshRenderer& traceQuads(Component& owner, size_t quads) {
  auto* r = owner.object().get<DynamicMeshRenderer>();
  if (!r) r = owner.object().add<DynamicMeshRenderer>();
  DynamicMesh& m = r->mesh;
  m.vertices.assign(quads * 4, DynamicMesh::Vertex{});
  m.indices.resize(quads * 6);
  // The game's view mirrors z, so the side a viewer sees winds clockwise on the screen.
  const uint32_t q[6] = {0, 2, 1, 0, 3, 2};
  // Quad i owns corners 4i to 4i + 3, so quad 1 gets the indices 4, 6, 5, 4, 7, 6.
  for (size_t i = 0; i < quads; ++i)
    for (size_t k = 0; k < 6; ++k) m.indices[i * 6 + k] = static_cast<uint32_t>(i * 4 + q[k]);
  m.indexCount = 0;
  ++m.version;
  return *r;
}

}  // namespace zb
