/*
 * Folds the raw bytes of what a frame draws into one running 64-bit hash, h_. The add overloads
 * pass each value through pod, text or picture, which all end in bytes(). The result depends on
 * the order of the bytes, so frames can be compared only when their parts were added in the same
 * order. Nothing resets h_, so each frame needs a fresh object.
 */
#include "platform/render/frame_signature.h"

#include <string>

namespace zb {

// One FNV-1a step per byte: xor first, then multiply, with unsigned overflow wrapping modulo 2^64.
// With n = 0 the hash stays as it was, so an empty list or string leaves a trace only through its
// separately hashed count.
void FrameSignature::bytes(const void* p, size_t n) {
  const auto* b = static_cast<const unsigned char*>(p);
  for (size_t i = 0; i < n; ++i) {
    h_ ^= b[i];
    h_ *= 1099511628211ull;
  }
}

// Hashes the pointer's value and the version, not the pixels, so a picture repainted in place is
// noticed only if its version changes. A null picture adds just the null pointer.
void FrameSignature::picture(const PictureRef& p) {
  const Picture* raw = p.get();
  pod(raw);
  if (raw) pod(raw->version);
}

void FrameSignature::add(int width, int height) {
  pod(width);
  pod(height);
}

void FrameSignature::add(const RenderScene& s) {
  // The flag goes in first and guards the fields, so values left over in an unused camera cannot
  // change the fingerprint. The light works the same way.
  pod(s.hasCamera);
  if (s.hasCamera) {
    pod(s.camera.world);
    pod(s.camera.fovDeg);
    pod(s.camera.nearPlane);
    pod(s.camera.farPlane);
    pod(s.camera.clear);
  }
  pod(s.hasLight);
  if (s.hasLight) {
    pod(s.light.direction);
    pod(s.light.color);
    pod(s.light.intensity);
    pod(s.light.shadows);
    pod(s.light.ambient);
    pod(s.light.groundAmbient);
  }
  const size_t n = s.items.size();
  pod(n);
  // A field that affects the drawing has to be hashed here, or a change to it alone leaves the
  // fingerprint equal.
  for (const RenderItem& it : s.items) {
    bytes(it.mesh.data(), it.mesh.size());
    // Id and version stand in for the contents of changing geometry; an item without any adds 0
    // and 0.
    const uint64_t dynamicId = it.dynamic ? it.dynamic->id : 0, dynamicVersion = it.dynamic ? it.dynamic->version : 0;
    pod(dynamicId);
    pod(dynamicVersion);
    pod(it.world);
    pod(it.material.color);
    picture(it.material.texture);
    pod(it.material.textureScale);
    pod(it.material.emission);
    pod(it.material.unlit);
    pod(it.material.transparent);
    pod(it.castShadows);
    text(it.text);
    pod(it.textSize);
  }
}

void FrameSignature::text(const std::string& t) {
  const size_t n = t.size();
  pod(n);
  bytes(t.data(), n);
}

void FrameSignature::add(const std::vector<OverlayDraw>& draws) {
  const size_t n = draws.size();
  pod(n);
  for (const OverlayDraw& d : draws) {
    pod(d.kind);
    pod(d.rect);
    pod(d.color);
    picture(d.picture);
    text(d.text);
    pod(d.fontSize);
    pod(d.position);
    pod(d.alignment);
  }
}

// Draws are hashed in list order, so the same draws in another order give another value.
void FrameSignature::add(const std::vector<GuiDraw>& draws) {
  const size_t n = draws.size();
  pod(n);
  for (const GuiDraw& d : draws) {
    pod(d.kind);
    pod(d.rect);
    pod(d.transform);
    text(d.text);
    picture(d.picture);
    pod(d.contentColor);
    pod(d.backgroundColor);
    pod(d.fontSize);
    pod(d.alignment);
    pod(d.hot);
    pod(d.focused);
    pod(d.depth);
    pod(d.drawBackground);
  }
}

}  // namespace zb
