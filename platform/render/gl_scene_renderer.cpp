#include "platform/render/gl_scene_renderer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/render/gl_math.h"
#include "platform/render/gl_mesh_cache.h"
#include "platform/render/gl_text.h"
#include "platform/render/gl_texture_cache.h"

namespace zb {

namespace {

// 3D texts are rasterised at this size and scaled to their character height in the world.
constexpr int kTextRasterPx = 48;

float maxScale(const Mat4& m) {
  return std::max({columnAxis(m, 0).length(), columnAxis(m, 1).length(), columnAxis(m, 2).length()});
}

// The nearest and furthest depths along `fwd` (from `eye`) of a mesh's box placed by `model`.
Vec2 depthSpan(const GlMesh& mesh, const Mat4& model, Vec3 eye, Vec3 fwd) {
  const Vec3 half = (mesh.boundsMax - mesh.boundsMin) * 0.5f;
  float reach = 0;
  for (int i = 0; i < 3; ++i) reach += std::fabs(dot(columnAxis(model, i), fwd)) * (i == 0 ? half.x : i == 1 ? half.y : half.z);
  const float mid = dot(model.transformPoint(mesh.center()) - eye, fwd);
  return {mid - reach, mid + reach};
}

}  // namespace

Vec4 GlSceneRenderer::ShadowRect::lookups(int size) const {
  // A point's filtered tap reads the texels round p * size - 0.5: half a texel in from the
  // rect's sides it reads the rect's texels alone, and further out none that a caster covers.
  const float n = static_cast<float>(std::max(size, 1));
  auto low = [&](int t) { return t <= 0 ? 0.f : (static_cast<float>(t) + 0.5f) / n; };
  auto high = [&](int t) { return t >= size ? 1.f : (static_cast<float>(t) - 0.5f) / n; };
  return {low(x0), low(y0), high(x1), high(y1)};
}

GlSceneRenderer::GlSceneRenderer(GlLitPrograms lit, const GlProgram* shadow, GlMeshCache& meshes,
                                 GlTextureCache& textures, GlTextRenderer& texts, GlSceneSettings settings)
    : lit_(lit), shadow_(shadow), meshes_(meshes), textures_(textures), texts_(texts), settings_(settings) {}

GlSceneRenderer::~GlSceneRenderer() {
  if (shadowFbo_) gl::DeleteFramebuffers(1, &shadowFbo_);
  if (shadowTex_) gl::DeleteTextures(1, &shadowTex_);
}

int shadowMapTexels(int configured, int viewWidth, int viewHeight) {
  if (configured <= 0) return 0;
  // A view of up to 1280 x 720's pixels (the 3D view at the default qualities, on any screen)
  // shows no more of the map's detail at three quarters of its texels a side: the same shadows
  // from a little over half its memory. Larger views take the whole map.
  if (static_cast<long>(viewWidth) * viewHeight <= 1280L * 720L) return std::max(1, configured * 3 / 4);
  return configured;
}

void GlSceneRenderer::ensureShadowMap(int n) {
  if (shadowTex_ && shadowMapMade_ == n) return;
  if (shadowFbo_) gl::DeleteFramebuffers(1, &shadowFbo_);
  if (shadowTex_) gl::DeleteTextures(1, &shadowTex_);
  shadowMapMade_ = n;
  gl::GenTextures(1, &shadowTex_);
  gl::BindTexture(GL_TEXTURE_2D, shadowTex_);
  gl::TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, n, n, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, nullptr);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Hardware comparison: each tap returns a filtered lit fraction.
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  gl::GenFramebuffers(1, &shadowFbo_);
  gl::BindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
  GLenum none = GL_NONE;
  gl::DrawBuffers(1, &none);
  gl::ReadBuffer(GL_NONE);
}

bool GlSceneRenderer::fitShadow(const RenderScene& scene, float aspect, Vec2 receivers, std::vector<Draw>& draws,
                                Mat4* lightViewProj, float* texelWorld, ShadowRect* drawn) {
  const CameraDesc& cam = scene.camera;
  Vec3 L = normalize(scene.light.direction);
  if (L == Vec3{}) L = {0, -1, 0};
  Vec3 up = std::fabs(L.y) > 0.99f ? Vec3{0, 0, 1} : Vec3{0, 1, 0};
  Vec3 r = normalize(cross(up, L));
  Vec3 u = cross(L, r);

  // The part of the view that receives shadows, bounded by a sphere so the map's size does not
  // change as the camera turns (which would make shadow edges crawl).
  Vec3 pos = columnAxis(cam.world, 3);
  Vec3 fwd = normalize(columnAxis(cam.world, 2));
  float n = std::max(cam.nearPlane, 0.01f);
  float f = std::clamp(settings_.shadowDistance, n + 0.1f, std::max(cam.farPlane, n + 0.1f));
  // A view from high above (the top-down camera rises to 160 m to show the goal and the trailer)
  // meets its lit surfaces only far off: the slice starts where they start and ends where they
  // end, or the ground past the shadow distance, most of that view, would get no shadows.
  if (receivers.x > n) {
    n = receivers.x;
    f = std::clamp(receivers.y, n + 0.1f, std::max(n + settings_.shadowDistance, n + 0.1f));
  }
  float t = std::tan(std::clamp(cam.fovDeg, 1.f, 179.f) * kDegToRad * 0.5f);
  // The smallest sphere round that slice of the view: its centre sits on the view's axis where
  // the near and the far corners are equally far, or at the far end when the far corners alone
  // decide (a wide view), not at the corners' average, which wastes a tenth of the map's texels.
  float k = t * t * (aspect * aspect + 1);  // a corner's squared distance off the axis, per depth squared
  float mid = std::min((f + n) * (1 + k) * 0.5f, f);
  Vec3 c = pos + fwd * mid;
  float R = std::sqrt(std::max((f - mid) * (f - mid) + f * f * k, (mid - n) * (mid - n) + n * n * k));
  R = std::ceil(R * 16.f) / 16.f;
  if (!(R > 0)) return false;

  float texel = 2 * R / static_cast<float>(shadowMapSize_);
  float cx = std::floor(dot(c, r) / texel) * texel, cy = std::floor(dot(c, u) / texel) * texel, cz = dot(c, L);
  float zNear = cz - R, zFar = cz + R;
  // Casters between the sun and the view still throw their shadows into it. The map is only
  // cleared and drawn over the texels they cover (their boxes seen from the sun), the rest of it
  // reads as lit: most of a yard's map is open ground, and clearing the whole map cost more
  // than drawing every caster into it.
  const float left = cx - R, bottom = cy - R;
  const int size = shadowMapSize_;
  ShadowRect casters{size, size, 0, 0};
  // The texels a span covers, one more on each side for the filtered tap's 2 x 2 texels.
  auto texel0 = [&](float w, float origin) { return static_cast<int>(std::floor((w - origin) / texel)) - 1; };
  auto texel1 = [&](float w, float origin) { return static_cast<int>(std::ceil((w - origin) / texel)) + 1; };
  for (Draw& d : draws) {
    if (!d.castShadows) continue;
    float dx = std::fabs(dot(d.center, r) - cx), dy = std::fabs(dot(d.center, u) - cy);
    d.inShadowMap = dx <= R + d.radius && dy <= R + d.radius && dot(d.center, L) - d.radius <= cz + R;
    if (!d.inShadowMap) continue;
    zNear = std::min(zNear, dot(d.center, L) - d.radius);
    const Vec2 across = depthSpan(*d.mesh, d.model, {}, r), up = depthSpan(*d.mesh, d.model, {}, u);
    casters.x0 = std::min(casters.x0, std::max(texel0(across.x, left), 0));
    casters.y0 = std::min(casters.y0, std::max(texel0(up.x, bottom), 0));
    casters.x1 = std::max(casters.x1, std::min(texel1(across.y, left), size));
    casters.y1 = std::max(casters.y1, std::min(texel1(up.y, bottom), size));
  }
  *drawn = casters;
  zNear = std::max(zNear, cz - R - 1000.f);
  if (!(casters.x1 > casters.x0 && casters.y1 > casters.y0)) return false;  // nothing throws a shadow into the view

  Mat4 view;
  for (int col = 0; col < 3; ++col) {
    view.at(0, col) = col == 0 ? r.x : col == 1 ? r.y : r.z;
    view.at(1, col) = col == 0 ? u.x : col == 1 ? u.y : u.z;
    view.at(2, col) = col == 0 ? L.x : col == 1 ? L.y : L.z;
  }
  *lightViewProj = orthoForward(cx - R, cx + R, cy - R, cy + R, zNear, zFar) * view;
  *texelWorld = texel;
  return true;
}

void GlSceneRenderer::drawShadowMap(const Mat4& lightViewProj, const ShadowRect& drawn, const std::vector<Draw>& draws) {
  ensureShadowMap(shadowMapSize_);
  // The map is sampled from unit 1 in the main pass; it must not be bound while written.
  gl::ActiveTexture(GL_TEXTURE1);
  gl::BindTexture(GL_TEXTURE_2D, 0);
  gl::ActiveTexture(GL_TEXTURE0);
  gl::BindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  gl::Viewport(0, 0, shadowMapSize_, shadowMapSize_);
  gl::DepthMask(GL_TRUE);
  gl::Enable(GL_SCISSOR_TEST);
  gl::Scissor(drawn.x0, drawn.y0, drawn.x1 - drawn.x0, drawn.y1 - drawn.y0);
  gl::Clear(GL_DEPTH_BUFFER_BIT);
  // Casters draw their faces turned away from the sun: the ground's plane then costs nothing
  // (it has no back), and acne stays on sides the sun does not light anyway.
  gl::CullFace(GL_FRONT);
  gl::Enable(GL_POLYGON_OFFSET_FILL);
  gl::PolygonOffset(1.5f, 2.0f);
  shadow_->use();
  shadow_->setMat4("u_lightViewProj", lightViewProj);
  for (const Draw& d : draws) {
    if (!d.castShadows || !d.inShadowMap) continue;
    gl::FrontFace(det3(d.model) < 0 ? GL_CCW : GL_CW);
    shadow_->setMat4("u_model", d.model);
    gl::BindVertexArray(d.mesh->vao);
    gl::DrawElements(GL_TRIANGLES, d.mesh->indexCount, GL_UNSIGNED_INT, nullptr);
  }
  gl::Disable(GL_POLYGON_OFFSET_FILL);
  gl::Disable(GL_SCISSOR_TEST);
  gl::CullFace(GL_BACK);
}

void GlSceneRenderer::drawItem(const GlProgram& p, const Draw& d) {
  // The view mirrors z (left-handed world), so outward faces wind clockwise on screen.
  gl::FrontFace(det3(d.model) < 0 ? GL_CCW : GL_CW);
  p.setMat4("u_model", d.model);
  if (!d.unlit) {
    float nm[9];
    normalMatrix(d.model, nm);
    p.setMat3("u_normalMatrix", nm);
  }
  p.setColor("u_color", d.color);
  p.setColor("u_emission", d.emission);
  p.setVec2("u_texScale", d.texScale.x, d.texScale.y);
  gl::ActiveTexture(GL_TEXTURE0);
  gl::BindTexture(GL_TEXTURE_2D, d.texture);
  gl::BindVertexArray(d.mesh->vao);
  gl::DrawElements(GL_TRIANGLES, d.mesh->indexCount, GL_UNSIGNED_INT, nullptr);
}

// Draws in the given order, switching between the lit and the unlit program as items need; a lit
// item without a picture skips the picture's read, a filtered read for every pixel it covers.
void GlSceneRenderer::drawItems(const std::vector<Draw>& draws, const GlProgram* litProgram,
                                const GlProgram* untexturedProgram) {
  const GlProgram* current = nullptr;
  for (const Draw& d : draws) {
    if (!d.inView) continue;
    const GlProgram* p = d.unlit ? lit_.unlit : untexturedProgram && d.untextured ? untexturedProgram : litProgram;
    if (p != current) {
      p->use();
      current = p;
    }
    drawItem(*p, d);
  }
}

void GlSceneRenderer::render(const RenderScene& scene, GLuint fbo, int width, int height) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  gl::DepthMask(GL_TRUE);
  gl::ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  gl::Disable(GL_BLEND);
  if (!scene.hasCamera) {
    // No camera renders nothing: the player sees black.
    gl::BindFramebuffer(GL_FRAMEBUFFER, fbo);
    gl::Viewport(0, 0, width, height);
    gl::ClearColor(0, 0, 0, 1);
    gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return;
  }
  const CameraDesc& cam = scene.camera;
  const float aspect = static_cast<float>(width) / static_cast<float>(height);
  const float nearP = std::max(cam.nearPlane, 1e-3f);
  const float farP = std::max(cam.farPlane, nearP * 1.01f + 0.01f);
  const Mat4 viewProj = perspective(std::clamp(cam.fovDeg, 1.f, 179.f), aspect, nearP, farP) * viewFromCameraWorld(cam.world);
  const Vec3 camPos = columnAxis(cam.world, 3);
  const Vec3 camFwd = normalize(columnAxis(cam.world, 2));
  const Frustum frustum(viewProj);

  opaque_.clear();
  transparent_.clear();
  Vec2 receivers{std::numeric_limits<float>::max(), -std::numeric_limits<float>::max()};
  meshes_.sweepDynamic();
  const GlMesh* quad = meshes_.get("quad");
  for (const RenderItem& item : scene.items) {
    Draw d;
    if (!item.text.empty()) {
      const GlTextImage* img = texts_.get(item.text, kTextRasterPx);
      if (!img || !quad) continue;
      // Centred on the item, on its local XY plane, read from the side a default camera sees.
      float s = item.textSize / static_cast<float>(kTextRasterPx);
      Mat4 size;
      size.at(0, 0) = static_cast<float>(img->width) * s;
      size.at(1, 1) = static_cast<float>(img->height) * s;
      d.mesh = quad;
      d.model = item.world * size;
      d.texture = img->texture;
      d.color = item.material.color;
      d.unlit = true;
    } else {
      d.mesh = item.dynamic ? meshes_.dynamic(*item.dynamic) : meshes_.get(item.mesh);
      if (!d.mesh || d.mesh->indexCount == 0) continue;
      d.model = item.world;
      d.texture = textures_.get(item.material.texture);
      d.untextured = !d.texture;
      if (d.untextured) d.texture = textures_.white();
      d.color = item.material.color;
      d.emission = item.material.emission;
      d.texScale = item.material.textureScale;
      d.unlit = item.material.unlit;
      d.castShadows = item.castShadows && !item.material.transparent;
    }
    d.center = d.model.transformPoint(d.mesh->center());
    d.radius = d.mesh->radius() * maxScale(d.model);
    d.sortDepth = dot(d.center - camPos, camFwd);
    d.inView = frustum.sees(d.center, d.radius);
    if (d.inView && !d.unlit) {
      const Vec2 span = depthSpan(*d.mesh, d.model, camPos, camFwd);
      receivers = {std::min(receivers.x, span.x), std::max(receivers.y, span.y)};
    }
    d.order = static_cast<unsigned>(opaque_.size() + transparent_.size());
    bool transparent = !item.text.empty() || item.material.transparent;
    // Opaque items out of view stay for the shadows they may throw into it.
    if (!d.inView && (transparent || !d.castShadows)) continue;
    (transparent ? transparent_ : opaque_).push_back(d);
  }

  const bool lightOn = scene.hasLight;
  shadowMapSize_ = shadowMapTexels(settings_.shadowMapSize, width, height);
  bool shadowsOn = lightOn && scene.light.shadows && shadowMapSize_ > 0;
  Mat4 lightViewProj;
  float texelWorld = 0;
  ShadowRect drawn;
  gl::Enable(GL_DEPTH_TEST);
  gl::DepthFunc(GL_LESS);
  gl::Enable(GL_CULL_FACE);
  gl::CullFace(GL_BACK);
  // Nothing lit in view: nothing to receive a shadow.
  if (receivers.x > receivers.y) shadowsOn = false;
  if (shadowsOn) shadowsOn = fitShadow(scene, aspect, receivers, opaque_, &lightViewProj, &texelWorld, &drawn);
  if (shadowsOn) drawShadowMap(lightViewProj, drawn, opaque_);

  gl::BindFramebuffer(GL_FRAMEBUFFER, fbo);
  gl::Viewport(0, 0, width, height);
  gl::ClearColor(cam.clear.r, cam.clear.g, cam.clear.b, cam.clear.a);
  gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  const LightDesc light = lightOn ? scene.light : LightDesc{};
  float gain = lightOn ? std::max(light.intensity, 0.f) : 0.f;
  Vec3 toLight = -normalize(light.direction);
  if (toLight == Vec3{}) toLight = {0, 1, 0};
  const GlProgram* litProgram = shadowsOn ? lit_.shadowed : lit_.lit;
  const GlProgram* untexturedProgram = shadowsOn ? lit_.shadowedUntextured : lit_.litUntextured;
  for (const GlProgram* p : {lit_.lit, lit_.shadowed, lit_.unlit, lit_.litUntextured, lit_.shadowedUntextured}) {
    if (!p) continue;
    p->use();
    p->setMat4("u_viewProj", viewProj);
    p->setMat4("u_lightViewProj", lightViewProj);
    p->setVec3("u_lightDir", toLight);
    p->setVec3("u_lightColor", Vec3{light.color.r, light.color.g, light.color.b} * gain);
    p->setVec3("u_ambient", {light.ambient.r, light.ambient.g, light.ambient.b});
    p->setVec3("u_groundAmbient", {light.groundAmbient.r, light.groundAmbient.g, light.groundAmbient.b});
    p->setVec3("u_cameraPos", camPos);
    p->setFloat("u_normalOffset", shadowsOn ? texelWorld * 1.5f : 0.f);
    const Vec4 rect = drawn.lookups(shadowMapSize_);
    p->setVec4("u_shadowRect", rect.x, rect.y, rect.z, rect.w);
    p->setInt("u_tex", 0);
    p->setInt("u_shadowMap", 1);
  }
  // Only the shadowed program samples the map; without shadows it is never made.
  gl::ActiveTexture(GL_TEXTURE1);
  gl::BindTexture(GL_TEXTURE_2D, shadowsOn ? shadowTex_ : 0);

  // Opaque lit items first, then unlit ones (fewer program switches), each front to back by their
  // far side: the ground, which reaches furthest, comes last and is not shaded where the truck
  // and the props already hide it.
  std::sort(opaque_.begin(), opaque_.end(), [](const Draw& a, const Draw& b) {
    if (a.unlit != b.unlit) return !a.unlit;
    float fa = a.sortDepth + a.radius, fb = b.sortDepth + b.radius;
    return fa != fb ? fa < fb : a.order < b.order;
  });
  drawItems(opaque_, litProgram, untexturedProgram);

  if (!transparent_.empty()) {
    std::sort(transparent_.begin(), transparent_.end(), [](const Draw& a, const Draw& b) {
      return a.sortDepth != b.sortDepth ? a.sortDepth > b.sortDepth : a.order < b.order;
    });
    gl::Enable(GL_BLEND);
    gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl::DepthMask(GL_FALSE);
    drawItems(transparent_, litProgram, untexturedProgram);
    gl::DepthMask(GL_TRUE);
    gl::Disable(GL_BLEND);
  }
  gl::BindVertexArray(0);
  gl::ActiveTexture(GL_TEXTURE0);
  gl::FrontFace(GL_CCW);
  gl::Disable(GL_CULL_FACE);
  gl::Disable(GL_DEPTH_TEST);
}

}  // namespace zb
