// The OpenGL renderer (desktop GL 3.3 core or GLES 3.0) behind the Graphics interface. Made by
// the front ends once their GL context is current; the rest of the game sees only Graphics.
#pragma once

#include <memory>
#include <string>

#include "platform/core/asset_reader.h"
#include "platform/render/graphics.h"

namespace zb {

class Log;

struct GlGraphicsOptions {
  std::string assetDir;          // shaders/, models/ and fonts/ live here
  const AssetReader* assets = nullptr;  // reads them; null: plain files
  bool gles = false;             // the context is GLES 3: shaders get "#version 300 es"
  bool presentToWindow = true;   // the frame is drawn in the window's framebuffer
  bool windowDepth = false;      // that framebuffer has a depth buffer (else the 3D view is drawn apart)
  int shadowMapSize = 2048;      // texels on a side; 0 turns shadows off
  float shadowDistance = 60;     // world units from the camera that receive shadows
  std::string programCacheDir;   // linked programs kept for the next start; empty: none kept
};

// Needs a current GL context whose functions SDL_GL_GetProcAddress finds. Null, with the reason
// in *error, when the driver lacks something or the renderer's own shaders do not compile.
std::unique_ptr<Graphics> makeGlGraphics(const GlGraphicsOptions& options, Log& log, std::string* error);

}  // namespace zb
