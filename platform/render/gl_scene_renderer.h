// The 3D pass: the sun's shadow map fitted around the camera's view, opaque meshes front to back
// (what is hidden is not shaded), then transparent meshes and 3D texts back to front without depth
// writes. Whatever lies wholly outside the view, or outside the shadow map, is not drawn there.
#pragma once

#include <memory>
#include <vector>

#include "platform/render/gl_api.h"
#include "platform/render/gl_program.h"
#include "platform/render/graphics.h"

namespace zb {

class GlMeshCache;
class GlTextureCache;
class GlTextRenderer;
struct GlMesh;

// The lit shader's variants: plain, with the sun's shadow map, and unlit; the first two also
// without a picture, for the many meshes drawn in their colour alone (optional: where null, those
// draw through the pictured variant with a white picture, as they look the same).
struct GlLitPrograms {
  const GlProgram* lit = nullptr;
  const GlProgram* shadowed = nullptr;
  const GlProgram* unlit = nullptr;
  const GlProgram* litUntextured = nullptr;
  const GlProgram* shadowedUntextured = nullptr;
};

struct GlSceneSettings {
  int shadowMapSize = 2048;
  // World units of the view that receive shadows: from the camera, or in a view from high above,
  // from the nearest lit surface in it.
  float shadowDistance = 60;
};

// Texels a side of the sun's map for a view of viewWidth x viewHeight pixels, `configured` the
// largest (0: no shadows).
int shadowMapTexels(int configured, int viewWidth, int viewHeight);

class GlSceneRenderer {
 public:
  GlSceneRenderer(GlLitPrograms lit, const GlProgram* shadow, GlMeshCache& meshes, GlTextureCache& textures,
                  GlTextRenderer& texts, GlSceneSettings settings = {});
  ~GlSceneRenderer();
  GlSceneRenderer(const GlSceneRenderer&) = delete;
  GlSceneRenderer& operator=(const GlSceneRenderer&) = delete;

  // Draws into the framebuffer `fbo` (with a depth buffer) of the given size.
  void render(const RenderScene& scene, GLuint fbo, int width, int height);

 private:
  struct Draw {
    const GlMesh* mesh = nullptr;
    Mat4 model;
    GLuint texture = 0;
    Color color{1, 1, 1, 1};
    Color emission{0, 0, 0, 1};
    Vec2 texScale{1, 1};
    bool unlit = false;
    bool untextured = false;  // no picture (or not up yet): drawn in its colour alone
    float sortDepth = 0;
    Vec3 center;
    float radius = 0;
    bool castShadows = false;
    bool inView = true;         // some of it may be on screen
    bool inShadowMap = true;    // some of it may throw a shadow into the fitted map
    unsigned order = 0;         // place in the scene: ties keep it, so frames are repeatable
  };
  // The texels of the map that casters are drawn into, [x0, x1) x [y0, y1); the rest is not
  // touched and reads as lit.
  struct ShadowRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // In map coordinates, what the lit shader may look up: the points whose filtered tap reads
    // texels of the rect alone (the map's own edges as they are).
    Vec4 lookups(int size) const;
  };
  // `receivers` is the span of depths along the view where lit surfaces in view lie. False when
  // no shadow falls into the view.
  bool fitShadow(const RenderScene& scene, float aspect, Vec2 receivers, std::vector<Draw>& draws, Mat4* lightViewProj,
                 float* texelWorld, ShadowRect* drawn);
  void drawShadowMap(const Mat4& lightViewProj, const ShadowRect& drawn, const std::vector<Draw>& draws);
  void drawItems(const std::vector<Draw>& draws, const GlProgram* litProgram, const GlProgram* untexturedProgram);
  void drawItem(const GlProgram& p, const Draw& d);
  // The map at `texels` a side, made again when that changes (the view's size crossed a step).
  void ensureShadowMap(int texels);

  GlLitPrograms lit_;
  const GlProgram* shadow_;
  GlMeshCache& meshes_;
  GlTextureCache& textures_;
  GlTextRenderer& texts_;
  GlSceneSettings settings_;
  GLuint shadowFbo_ = 0, shadowTex_ = 0;
  int shadowMapMade_ = 0;  // texels a side of the map made
  int shadowMapSize_ = 0;  // of the map this view draws (shadowMapTexels)
  std::vector<Draw> opaque_, transparent_;
};

}  // namespace zb
