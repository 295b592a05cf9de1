// What the 3D view shows: meshes with materials, the camera and the sun.
#pragma once

#include "platform/render/graphics.h"
#include "platform/runtime/component.h"

namespace zb {

class MeshRenderer : public Component {
  ZB_COMPONENT(MeshRenderer)
 public:
  std::string mesh = "box";  // box, cylinder, plane, sphere, quad, or a model file name
  Color color{1, 1, 1, 1};
  PictureRef texture;
  Vec2 textureScale{1, 1};
  Color emission{0, 0, 0, 1};
  bool unlit = false;
  bool transparent = false;
  bool castShadows = true;
  void describe(Fields& f) override;
};

// A mesh that another component on the same object rewrites as the scene plays (tyre marks, dust,
// guide lines), drawn with a material like a MeshRenderer's; its vertices are in the object's space.
class DynamicMeshRenderer : public Component {
  ZB_COMPONENT(DynamicMeshRenderer)
 public:
  Color color{1, 1, 1, 1};
  PictureRef texture;
  Color emission{0, 0, 0, 1};
  bool unlit = false;
  bool transparent = false;
  bool castShadows = false;
  DynamicMesh mesh;  // nothing is drawn while mesh.indexCount is 0
  void describe(Fields& f) override;
};

// A text in the 3D scene (dashboard read-outs on board), on the object's local XY plane.
class TextMesh : public Component {
  ZB_COMPONENT(TextMesh)
 public:
  std::string text;
  float characterSize = 0.1f;
  Color color{1, 1, 1, 1};
  void describe(Fields& f) override;
};

class Camera : public Component {
  ZB_COMPONENT(Camera)
 public:
  float fov = 60;
  float nearPlane = 0.1f;
  float farPlane = 500;
  Color clearColor{0.45f, 0.62f, 0.85f, 1};
  void describe(Fields& f) override;
};

class Light : public Component {
  ZB_COMPONENT(Light)
 public:
  Color color{1, 0.97f, 0.9f, 1};
  float intensity = 1;
  bool shadows = true;
  Color ambient{0.35f, 0.38f, 0.45f, 1};
  // The ambient from below; left unset (alpha 0) the ambient is the same from every side.
  Color groundAmbient{0, 0, 0, 0};
  void describe(Fields& f) override;  // direction: the object's forward (+z)
};

}  // namespace zb
