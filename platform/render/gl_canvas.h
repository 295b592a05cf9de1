// Batches the overlay's and the GUI's textured, tinted quads, in framebuffer pixels with the
// origin at the bottom-left, and draws them in the order given: one vertex upload per pass, one
// draw per run of quads that share a texture.
#pragma once

#include <vector>

#include "platform/core/math.h"
#include "platform/render/gl_api.h"
#include "platform/render/gl_program.h"

namespace zb {

class GlCanvas {
 public:
  // `program` tints; `plain` (may be null) draws a picture as it is, for quads in plain white.
  GlCanvas(const GlProgram* program, const GlProgram* plain);
  ~GlCanvas();
  GlCanvas(const GlCanvas&) = delete;
  GlCanvas& operator=(const GlCanvas&) = delete;

  // Sets the 2D state for a target of this size (already bound).
  void begin(int width, int height);
  // A quad with corners top-left, top-right, bottom-right, bottom-left of the picture, which get
  // texture coordinates (u0, v0), (u1, v0), (u1, v1), (u0, v1); v = 0 is the picture's top row.
  // `oneLevel`: the texture holds the one mipmap level the drawing reads, alone; it is then read
  // without the GPU working out a level at every pixel (the same pixels, at less cost).
  void quad(const Vec2 corners[4], Vec2 uv0, Vec2 uv1, Color color, GLuint texture, bool oneLevel = false);
  // Draws what is queued and gives texture unit 0 back its textures' own sampling.
  void end();
  // A render image's picture (row 0 at the bottom) stretched over the whole bound target of this
  // size, opaque, read bilinearly through `program` (the canvas's vertex stage and one texture
  // read): the capped 3D view scaled up onto a larger screen. Nothing may be queued.
  void stretch(const GlProgram& program, GLuint texture, int width, int height);

 private:
  struct Vertex {
    float x, y, u, v, r, g, b, a;
  };
  const GlProgram* program_;
  const GlProgram* plain_;
  GLuint vao_ = 0, vbo_ = 0, sampler_ = 0, oneLevelSampler_ = 0;
  struct Run {
    GLuint texture;
    GLsizei first, count;
    bool oneLevel;
    bool plain;  // drawn through plain_
  };
  std::vector<Vertex> vertices_;
  std::vector<Run> runs_;
};

}  // namespace zb
