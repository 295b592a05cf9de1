#include "driving/camera/MotionBlurEdge.h"

#include <algorithm>
#include <cmath>

#include "platform/runtime/object.h"
#include "platform/runtime/runtime.h"

namespace zb {

namespace {
constexpr float kMinRadius = 0.01f, kMaxRadius = 10.f;
}

float viewSpeed(Vec3 forward, Vec3 position, Vec3 lastPos, float stepSeconds) {
  if (!(stepSeconds > 0)) return 0;
  return std::fabs(dot(forward, position - lastPos)) / stepSeconds;
}

float blurSpeedFactor(float speed, float minSpeed, float maxSpeed) {
  float span = maxSpeed - minSpeed;
  if (!(span > 0)) return 0;
  return std::clamp((speed - minSpeed) / span, 0.f, 1.f);
}

Vec4 blurCenterPos(int w, int h, float centerOffsetX, float centerOffsetY, float startPixels, float endPixels) {
  float span = endPixels - startPixels;
  // Equal radii would divide by zero: the ramp becomes a one-pixel edge instead.
  if (std::fabs(span) < 1) span = 1;
  return {static_cast<float>(w) * (centerOffsetX + 0.5f), static_cast<float>(h) * (centerOffsetY + 0.5f), 1 / span,
          startPixels / span};
}

void MotionBlurEdge::describe(Fields& f) {
  ImageEffect::describe(f);
  f.field("blurAmount", blurAmount);
  f.field("endRadius", endRadius);
  f.field("startRadius", startRadius);
  f.field("minSpeed", minSpeed);
  f.field("maxSpeed", maxSpeed);
  f.field("centerOffsetX", centerOffsetX);
  f.field("centerOffsetY", centerOffsetY);
  f.field("transitionCurve", transitionCurve);
  f.field("debugView", debugView);
  f.field("speedFactor", speedFactor);
  f.field("speed", speed);
  f.field("lastPos", lastPos);
}

void MotionBlurEdge::start() {
  myTransform = &object();
  ImageEffect::start();
}

void MotionBlurEdge::lateFrame() { measure(rt().deltaTime()); }

void MotionBlurEdge::measure(float seconds) {
  if (maxSpeed < 0) maxSpeed = 0;
  minSpeed = std::clamp(minSpeed, 0.f, maxSpeed);
  if (!(seconds > 0)) return;  // a paused game keeps its picture
  const SceneObject& cam = myTransform ? *myTransform : object();
  Vec3 position = cam.worldPosition();
  speed = viewSpeed(cam.forward(), position, lastPos, seconds);
  lastPos = position;
  speedFactor = blurSpeedFactor(speed, minSpeed, maxSpeed);
}

void MotionBlurEdge::afterRender(RenderImage& source, RenderImage& destination) {
  Graphics* g = graphics();
  Material* m = useMaterial();
  if (!g || !m) return passThrough(source, destination);
  const int w = source.width(), h = source.height();
  bool seeded = false;
  if (!accumTexture || accumTexture->width() != w || accumTexture->height() != h) {
    accumTexture.reset();
    accumTexture = g->createRenderImage(w, h, false);
    if (!accumTexture) return passThrough(source, destination);
    g->blit(&source, accumTexture.get(), nullptr);
    seeded = true;
  }
  if (debugView) {
    m->enableKeyword("MOTIONBLUREDGE_DEBUG");
    m->disableKeyword("MOTIONBLUREDGE_NORMAL");
  } else {
    m->enableKeyword("MOTIONBLUREDGE_NORMAL");
    m->disableKeyword("MOTIONBLUREDGE_DEBUG");
  }
  endRadius = std::clamp(endRadius, kMinRadius, kMaxRadius);
  startRadius = std::clamp(startRadius, kMinRadius, kMaxRadius);
  const float end = endRadius * static_cast<float>(h) * 0.5f;
  const float start = startRadius * static_cast<float>(h) * 0.5f;
  static const std::string kWindowsCorrection = "_WindowsCorrection";  // made once, not each frame
  g->setGlobalVector(kWindowsCorrection, {static_cast<float>(w), static_cast<float>(h), 0, 0});
  m->setTexture("_MainTex", accumTexture.get());
  m->setFloat("_AccumOrig", 1 - blurAmount * speedFactor);
  m->setVector("_CenterPos", blurCenterPos(w, h, centerOffsetX, centerOffsetY, start, end));
  m->setFloat("_TransitionCurve", transitionCurve);
  // At rest (most of a parking game) the blend keeps all of the new frame everywhere: a plain
  // copy gives the same pixels as the full-screen shader pass, for a fraction of its cost. So it
  // does on the frame that seeded the history (a level's first): any blend of a frame with itself
  // is that frame, whatever speed the camera's first step seemed to have.
  const bool still = !debugView && (seeded || m->getFloat("_AccumOrig") >= 1);
  if (still || destination.width() != w || destination.height() != h) {
    if (!seeded) g->blit(&source, accumTexture.get(), still ? nullptr : m);
    g->blit(accumTexture.get(), &destination, nullptr);
    return;
  }
  // On the move the blend goes straight into the destination, and the history becomes a copy of
  // it: the renderer hands the picture over when the camera's images are done, so the history
  // needs neither a spare image nor a copy of its own.
  g->blit(&source, &destination, m);
  g->blit(&destination, accumTexture.get(), nullptr);
}

}  // namespace zb
