/*
 * Each describe method passes its component's fields by reference, paired with a name, to the
 * Fields object it is given, which decides what happens to them. The methods hold no state and
 * check no values.
 */
#include "platform/render/render_components.h"

namespace zb {

void MeshRenderer::describe(Fields& f) {
  f.field("mesh", mesh);
  f.field("color", color);
  f.field("texture", texture);
  f.field("textureScale", textureScale);
  f.field("emission", emission);
  f.field("unlit", unlit);
  f.field("transparent", transparent);
  f.field("castShadows", castShadows);
}

// The mesh itself is not listed, unlike MeshRenderer's mesh name: its contents are rewritten by
// another component as the scene plays.
void DynamicMeshRenderer::describe(Fields& f) {
  f.field("color", color);
  f.field("texture", texture);
  f.field("emission", emission);
  f.field("unlit", unlit);
  f.field("transparent", transparent);
  f.field("castShadows", castShadows);
}

void TextMesh::describe(Fields& f) {
  f.field("text", text);
  f.field("characterSize", characterSize);
  f.field("color", color);
}

void Camera::describe(Fields& f) {
  f.field("fov", fov);
  f.field("nearPlane", nearPlane);
  f.field("farPlane", farPlane);
  f.field("clearColor", clearColor);
}

void Light::describe(Fields& f) {
  f.field("color", color);
  f.field("intensity", intensity);
  f.field("shadows", shadows);
  f.field("ambient", ambient);
  f.field("groundAmbient", groundAmbient);
}

}  // namespace zb
