// What the frame loop hands the renderer each frame, and the renderer's interface. The GL backend
// draws it; the headless backend without a GPU keeps only sizes, so effects still run in tests.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/picture.h"

namespace zb {

struct MaterialDesc {
  Color color{1, 1, 1, 1};
  PictureRef texture;        // multiplied with color; null = plain colour
  Vec2 textureScale{1, 1};   // repeats, for ground lines and stripes
  Color emission{0, 0, 0, 1};
  bool unlit = false;        // glowing goal zones, lights
  bool transparent = false;  // drawn after the opaque pass, no depth write
};

// Vertex data that its owner rewrites while the scene plays (tyre marks, dust, guide lines). The
// owner sizes the arrays once and bumps `version` after each change; the renderer keeps one set of
// GPU buffers per mesh and refreshes them only when the version moved on, so a busy frame costs an
// upload and no allocation. Only the first `indexCount` indices are drawn.
struct DynamicMesh {
  struct Vertex {  // the layout of every mesh the renderer draws
    Vec3 position;
    Vec3 normal{0, 1, 0};
    Vec2 uv;  // (0, 0) is the picture's bottom-left corner
  };
  DynamicMesh();
  DynamicMesh(const DynamicMesh&) = delete;
  DynamicMesh& operator=(const DynamicMesh&) = delete;

  std::vector<Vertex> vertices;
  std::vector<uint32_t> indices;
  size_t indexCount = 0;
  Vec3 boundsMin, boundsMax;  // of what is drawn, in the item's own space
  uint64_t version = 0;
  const uint64_t id;  // unique for the program's run, so the renderer never mistakes one for another
};

struct RenderItem {
  std::string mesh;  // "box", "cylinder", "plane", "sphere", "quad", or a model file name
  const DynamicMesh* dynamic = nullptr;  // drawn instead of `mesh` when set
  Mat4 world;
  MaterialDesc material;
  bool castShadows = true;
  std::string text;       // a 3D text: drawn on the item's local XY plane, `text` rendered with
  float textSize = 0.1f;  // this character height in world units (mesh is ignored)
};

struct CameraDesc {
  Mat4 world;  // camera object's world matrix; looks down its local +z, y up
  float fovDeg = 60;
  float nearPlane = 0.1f;
  float farPlane = 500;
  Color clear{0.45f, 0.62f, 0.85f, 1};
};

struct LightDesc {
  Vec3 direction{-0.4f, -1, 0.3f};  // travel direction of the light
  Color color{1, 0.97f, 0.9f, 1};
  float intensity = 1;
  bool shadows = true;
  Color ambient{0.35f, 0.38f, 0.45f, 1};        // light from the sky, on faces turned up
  Color groundAmbient{0.35f, 0.38f, 0.45f, 1};  // light off the ground, on faces turned down
};

struct RenderScene {
  bool hasCamera = false;
  CameraDesc camera;
  bool hasLight = false;
  LightDesc light;
  std::vector<RenderItem> items;
};

// Screen-space overlay, already sorted back to front. Rectangles in pixels, origin bottom-left.
struct OverlayDraw {
  enum Kind { Image, Text } kind = Image;
  Rect rect;  // Image: the drawn rectangle
  Color color{1, 1, 1, 1};
  PictureRef picture;  // Image without a picture draws nothing
  std::string text;    // Text
  int fontSize = 16;   // Text: pixels
  Vec2 position;       // Text: pixel position of the anchor point
  int alignment = 0;   // Text: 0 left, 1 centre, 2 right; vertical centre on position.y
};

// A 2D affine transform for the GUI pass (pixels, origin top-left): x' = a*x + c*y + tx, ...
struct Affine2 {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  Affine2 operator*(const Affine2& o) const {
    return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d,
            b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
  }
  Affine2 inverse() const;
  static Affine2 rotationAbout(float degreesClockwise, Vec2 pivot);
};

// One immediate-mode GUI drawing, in the order the pass drew it; lower depth draws later (on top).
struct GuiDraw {
  enum Kind { Box, Label, Button, Texture, TextField } kind = Box;
  Rect rect;  // pixels, origin top-left, before `transform`
  Affine2 transform;
  std::string text;
  PictureRef picture;
  Color contentColor{1, 1, 1, 1};
  Color backgroundColor{1, 1, 1, 1};
  int fontSize = 0;        // 0 = the skin's default for the kind
  int alignment = 0;       // 0 upper-left, 1 centre, 2 upper-right (labels); buttons centre
  bool hot = false;        // pointer down inside (buttons draw pressed)
  bool focused = false;    // text field with the keyboard
  int depth = 0;
  bool drawBackground = true;  // picture buttons with a clear background draw only the picture
};

// An image the after-render effects read and write (the camera's picture, accumulation buffers).
class RenderImage {
 public:
  virtual ~RenderImage() = default;
  virtual int width() const = 0;
  virtual int height() const = 0;
};

// A shader with its inputs. Keywords select shader variants; unknown names are ignored by shaders.
// Effects set their inputs every frame: a name already set, or a keyword switched off and on
// again, reuses its storage, so a steady frame allocates nothing.
class Material {
 public:
  explicit Material(std::string shader) : shader_(std::move(shader)) {}
  virtual ~Material() = default;
  const std::string& shader() const { return shader_; }
  void setFloat(std::string_view n, float v) { slot(floats, n) = v; }
  void setVector(std::string_view n, Vec4 v) { slot(vectors, n) = v; }
  // A null image unsets the texture (the renderer binds none under that name).
  void setTexture(std::string_view n, RenderImage* img) { slot(textures, n) = img; }
  void enableKeyword(std::string_view k) {
    probe_.assign(k);
    if (keywords.count(probe_)) return;
    if (spareKeywords_.empty()) {
      keywords.insert(probe_);
      return;
    }
    auto node = std::move(spareKeywords_.back());
    spareKeywords_.pop_back();
    node.value().assign(k);
    keywords.insert(std::move(node));
  }
  void disableKeyword(std::string_view k) {
    probe_.assign(k);
    if (auto it = keywords.find(probe_); it != keywords.end()) spareKeywords_.push_back(keywords.extract(it));
  }
  void disableAllKeywords() {
    while (!keywords.empty()) spareKeywords_.push_back(keywords.extract(keywords.begin()));
  }
  bool isKeywordEnabled(const std::string& k) const { return keywords.count(k) != 0; }
  float getFloat(const std::string& n) const { auto it = floats.find(n); return it == floats.end() ? 0.f : it->second; }
  Vec4 getVector(const std::string& n) const { auto it = vectors.find(n); return it == vectors.end() ? Vec4{} : it->second; }
  RenderImage* getTexture(const std::string& n) const { auto it = textures.find(n); return it == textures.end() ? nullptr : it->second; }

  // Looked up by the name as given, without making a string of it (every effect sets its inputs
  // every frame, drawn or not).
  std::map<std::string, float, std::less<>> floats;
  std::map<std::string, Vec4, std::less<>> vectors;
  std::map<std::string, RenderImage*, std::less<>> textures;
  std::set<std::string> keywords;

 private:
  template <typename Map>
  typename Map::mapped_type& slot(Map& map, std::string_view n) {
    auto it = map.find(n);
    return it != map.end() ? it->second : map.emplace(std::string(n), typename Map::mapped_type{}).first->second;
  }
  std::string shader_;
  std::string probe_;  // the name looked up, in kept storage
  std::vector<std::set<std::string>::node_type> spareKeywords_;
};

class Graphics {
 public:
  virtual ~Graphics() = default;
  // Starts a frame of the given screen size.
  virtual void beginFrame(int width, int height) = 0;
  // Draws the 3D scene into `target`, or to the screen when target is null.
  virtual void renderScene(const RenderScene& scene, RenderImage* target) = 0;
  virtual std::unique_ptr<RenderImage> createRenderImage(int width, int height, bool depth) = 0;
  // A material for a shader in the game's shader folder; null when this device cannot run it.
  virtual std::unique_ptr<Material> createMaterial(const std::string& shader) = 0;
  virtual bool supportsImageEffects() const = 0;
  // Copies `src` into `dst` (null = screen), through `material` when given.
  virtual void blit(RenderImage* src, RenderImage* dst, Material* material) = 0;
  // The frame being drawn, as an image the last camera effect can write straight into, saving a
  // full-screen copy; it is never an effect's input. Null where frames have no such image.
  virtual RenderImage* screenImage() { return nullptr; }
  // What `image` shows is not needed any more (it is drawn over before it is read again), so work
  // still owed to it may be left undone: the camera's effect images once the frame has its picture.
  virtual void discard(RenderImage* image) { (void)image; }
  virtual void setGlobalVector(const std::string& name, Vec4 value) = 0;
  virtual void drawOverlay(const std::vector<OverlayDraw>& draws) = 0;
  virtual void drawGui(const std::vector<GuiDraw>& draws) = 0;
  // Text width in pixels for a font size, so the GUI can lay out labels; 0 where nothing draws.
  virtual float textWidth(const std::string& text, int fontSize) = 0;
  virtual void endFrame() = 0;
  // Whether the frame just ended showed a picture not yet as it will be (going up in slices, or
  // drawn from the levels it has while it is read again): the next frame must be drawn as well.
  virtual bool frameProvisional() const { return false; }
  // The finished frame as RGBA, top row first; false where nothing is drawn.
  virtual bool readPixels(std::vector<uint8_t>& rgba, int& width, int& height) = 0;
  // A phone may lose the GL context in the background. The renderer gives up every GL object
  // (deleting them while the context still lives) and draws nothing until restoreGpuObjects(),
  // called with the new context current, has made them all again from what it keeps: meshes,
  // pictures (read again from their files where their pixels were freed), shaders, and the
  // render images at their sizes (cleared). Backends without GL have nothing to do.
  virtual void releaseGpuObjects(bool contextAlive) { (void)contextAlive; }
  virtual bool restoreGpuObjects(std::string* error) {
    (void)error;
    return true;
  }
  // Low memory: frees the GPU copies of pictures that no longer exist, at once rather than at the
  // next periodic sweep. Returns how many went.
  virtual size_t releaseUnused() { return 0; }
  // Between frames, for a scene that starts soon: draws it once into a small image of its own
  // (for a screen of width x height), so that its programs are built, its meshes, pictures and
  // texts uploaded and the driver's first-draw work done now rather than in its first frame.
  // Nothing of it is shown; the image goes at once. Backends without a GPU have nothing to do.
  virtual void rehearse(const RenderScene& scene, int width, int height) {
    (void)scene, (void)width, (void)height;
  }
};

// Graphics for headless runs without a GPU: it draws nothing, but render images keep their sizes
// and materials their values, so the camera effects behave as on a device.
std::unique_ptr<Graphics> makeNullGraphics();

}  // namespace zb
