#include "platform/render/gl_canvas.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <initializer_list>

namespace zb {

GlCanvas::GlCanvas(const GlProgram* program) : program_(program) {
  gl::GenVertexArrays(1, &vao_);
  gl::BindVertexArray(vao_);
  gl::GenBuffers(1, &vbo_);
  gl::BindBuffer(GL_ARRAY_BUFFER, vbo_);
  const GLsizei stride = sizeof(Vertex);
  gl::EnableVertexAttribArray(kAttribPosition);
  gl::VertexAttribPointer(kAttribPosition, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(Vertex, x)));
  gl::EnableVertexAttribArray(kAttribUv);
  gl::VertexAttribPointer(kAttribUv, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(Vertex, u)));
  gl::EnableVertexAttribArray(kAttribColor);
  gl::VertexAttribPointer(kAttribColor, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(Vertex, r)));
  gl::BindVertexArray(0);
  // Pictures repeat in the 3D view (ground lines); on screen their edges must not wrap around
  // and bleed the opposite edge in.
  gl::GenSamplers(1, &sampler_);
  gl::SamplerParameteri(sampler_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl::SamplerParameteri(sampler_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  gl::SamplerParameteri(sampler_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // Pictures are drawn at about one size all along, so one mipmap level read bilinearly looks as
  // good as blending two, at half the reads: the overlay covers half the screen while driving.
  gl::SamplerParameteri(sampler_, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
}

GlCanvas::~GlCanvas() {
  gl::DeleteSamplers(1, &sampler_);
  gl::DeleteBuffers(1, &vbo_);
  gl::DeleteVertexArrays(1, &vao_);
}

void GlCanvas::begin(int width, int height) {
  vertices_.clear();
  runs_.clear();
  gl::Viewport(0, 0, width, height);
  gl::Disable(GL_DEPTH_TEST);
  gl::Disable(GL_CULL_FACE);
  gl::DepthMask(GL_FALSE);
  gl::Enable(GL_BLEND);
  // Alpha builds up towards opaque, so a screenshot of a translucent panel stays opaque.
  gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  program_->use();
  program_->setVec2("u_screen", static_cast<float>(width), static_cast<float>(height));
  program_->setInt("u_tex", 0);
  gl::BindSampler(0, sampler_);
}

void GlCanvas::end() {
  if (!vertices_.empty()) {
    program_->use();
    gl::ActiveTexture(GL_TEXTURE0);
    gl::BindVertexArray(vao_);
    gl::BindBuffer(GL_ARRAY_BUFFER, vbo_);
    gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)), vertices_.data(),
                   GL_STREAM_DRAW);
    bool blending = true;  // as begin() left it
    for (const Run& r : runs_) {
      if (r.blend != blending) {
        blending = r.blend;
        if (blending) gl::Enable(GL_BLEND);
        else gl::Disable(GL_BLEND);
      }
      gl::BindTexture(GL_TEXTURE_2D, r.texture);
      gl::DrawArrays(GL_TRIANGLES, r.first, r.count);
    }
    if (!blending) gl::Enable(GL_BLEND);
    gl::BindVertexArray(0);
  }
  vertices_.clear();
  runs_.clear();
  gl::BindSampler(0, 0);
}

void GlCanvas::quad(const Vec2 c[4], Vec2 uv0, Vec2 uv1, Color col, GLuint texture, bool blend) {
  if (texture == 0 || col.a <= 0) return;
  if (runs_.empty() || runs_.back().texture != texture || runs_.back().blend != blend)
    runs_.push_back({texture, static_cast<GLsizei>(vertices_.size()), 0, blend});
  runs_.back().count += 6;
  Vertex tl{c[0].x, c[0].y, uv0.x, uv0.y, col.r, col.g, col.b, col.a};
  Vertex tr{c[1].x, c[1].y, uv1.x, uv0.y, col.r, col.g, col.b, col.a};
  Vertex br{c[2].x, c[2].y, uv1.x, uv1.y, col.r, col.g, col.b, col.a};
  Vertex bl{c[3].x, c[3].y, uv0.x, uv1.y, col.r, col.g, col.b, col.a};
  for (const Vertex& v : {tl, tr, br, tl, br, bl}) vertices_.push_back(v);
}

}  // namespace zb

namespace zb {

namespace {

// Exact at the ends: the outer edges of a cut picture are those of the whole quad.
Vec2 lerp(Vec2 a, Vec2 b, float t) { return t >= 1 ? b : Vec2{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }
float length(Vec2 a, Vec2 b) { return std::hypot(b.x - a.x, b.y - a.y); }

}  // namespace

void GlCanvas::pictureQuad(const Vec2 c[4], const PictureCoverage& coverage, Color col, GLuint texture) {
  const float w = static_cast<float>(coverage.width), h = static_cast<float>(coverage.height);
  // Only an upright quad is cut: there every piece's edges fall on the same lines exactly, while
  // the pieces of a turned one (the wheel while steering) would meet at slightly different
  // places and draw a pixel twice or not at all.
  const bool upright = c[0].y == c[1].y && c[3].y == c[2].y && c[0].x == c[3].x && c[1].x == c[2].x;
  if (!upright || !coverage.worthCutting() || length(c[0], c[1]) * 4 < w || length(c[0], c[3]) * 4 < h)
    return quad(c, {0, 0}, {1, 1}, col, texture);
  // A point of the quad at picture place (u, v), the same for every cell that shares it, so
  // neighbouring pieces meet without a gap or a seam drawn twice.
  auto at = [&](float u, float v) { return lerp(lerp(c[0], c[1], u), lerp(c[3], c[2], u), v); };
  const bool opaqueColour = col.a >= 1;
  const int cell = PictureCoverage::kCell;
  for (int row = 0; row < coverage.rows; ++row) {
    const float v0 = static_cast<float>(row * cell) / h;
    const float v1 = static_cast<float>(std::min((row + 1) * cell, coverage.height)) / h;
    for (int column = 0; column < coverage.columns;) {
      const PictureCoverage::Cell kind = coverage.at(column, row);
      int end = column + 1;  // cells alike along the row go as one piece
      while (end < coverage.columns && coverage.at(end, row) == kind) ++end;
      if (kind != PictureCoverage::clear) {
        const float u0 = static_cast<float>(column * cell) / w;
        const float u1 = static_cast<float>(std::min(end * cell, coverage.width)) / w;
        const Vec2 piece[4] = {at(u0, v0), at(u1, v0), at(u1, v1), at(u0, v1)};
        quad(piece, {u0, v0}, {u1, v1}, col, texture, !(kind == PictureCoverage::opaque && opaqueColour));
      }
      column = end;
    }
  }
}

}  // namespace zb
