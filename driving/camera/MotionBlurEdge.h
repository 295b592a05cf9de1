// The camera's speed blur: the picture's edges smear as the camera moves faster.
// The camera's speed blur: the edges of the picture smear into the previous frames as the camera
// moves faster along its view, while the centre stays sharp.
#pragma once

#include <memory>

#include "driving/camera/image_effect.h"

namespace zb {

class SceneObject;

// The speed along the view direction, whichever way the camera moves; 0 for no time.
float viewSpeed(Vec3 forward, Vec3 position, Vec3 lastPos, float stepSeconds);
// 0 at or below minSpeed, 1 at or above maxSpeed; 0 when the two are equal.
float blurSpeedFactor(float speed, float minSpeed, float maxSpeed);
// "_CenterPos" for an image of w x h pixels: the ramp centre in pixels, then the two numbers that
// turn a pixel distance r into r * z - w, 0 at the start radius and 1 at the end radius. The
// radii are in pixels; a ramp narrower than a pixel is drawn one pixel wide.
Vec4 blurCenterPos(int w, int h, float centerOffsetX, float centerOffsetY, float startPixels, float endPixels);

class MotionBlurEdge : public ImageEffect {
  ZB_COMPONENT(MotionBlurEdge)
 public:
  float blurAmount = 0.8f;     // blur strength at full speed
  float endRadius = 0.5f;      // end of the radial ramp, in half image heights
  float startRadius = 0.2f;    // start of the radial ramp, same unit
  float minSpeed = 10;         // units per second along the view at which the blur starts
  float maxSpeed = 60;         // units per second at which it is full
  float centerOffsetX = 0;     // ramp centre, fractions of the width from the middle
  float centerOffsetY = 0;     // and of the height
  float transitionCurve = 1;   // shapes the ramp in the shader
  bool debugView = false;      // shows the ramp instead of the blur
  float speedFactor = 0;       // 0..1, recomputed every frame
  float speed = 0;             // measured speed along the view
  Vec3 lastPos;                // camera position at the previous frame
  SceneObject* myTransform = nullptr;          // the camera object, taken when the effect starts
  std::unique_ptr<RenderImage> accumTexture;   // the frame history, always the source's size

  void describe(Fields& f) override;
  void start() override;
  // Measured over the frame the camera moves in, not over physics steps: at 60 frames and 50
  // steps a second the two do not line up, and a per-step speed pulsed at a steady speed.
  void lateFrame() override;
  // Takes the camera's speed over the last `seconds` (no time: the last speed stands).
  void measure(float seconds);
  void afterRender(RenderImage& source, RenderImage& destination) override;

 protected:
  void releaseImages() override { accumTexture.reset(); }
};

}  // namespace zb
