#include "platform/render/gl_canvas.h"

#include <cstddef>
#include <initializer_list>

namespace zb {

GlCanvas::GlCanvas(const GlProgram* program, const GlProgram* plain) : program_(program), plain_(plain) {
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
  gl::GenSamplers(1, &oneLevelSampler_);
  for (GLuint s : {sampler_, oneLevelSampler_}) {
    gl::SamplerParameteri(s, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl::SamplerParameteri(s, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl::SamplerParameteri(s, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  }
  // Pictures are drawn at about one size all along, so one mipmap level read bilinearly looks as
  // good as blending two, at half the reads: the overlay covers half the screen while driving.
  gl::SamplerParameteri(sampler_, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
  // A texture of that one level alone: nothing to choose, so software GL skips the choice.
  gl::SamplerParameteri(oneLevelSampler_, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
}

GlCanvas::~GlCanvas() {
  gl::DeleteSamplers(1, &sampler_);
  gl::DeleteSamplers(1, &oneLevelSampler_);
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
  for (const GlProgram* p : {plain_, program_}) {
    if (!p) continue;
    p->use();
    p->setVec2("u_screen", static_cast<float>(width), static_cast<float>(height));
    p->setInt("u_tex", 0);
  }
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
    bool oneLevel = false, plain = false;  // as begin() left them
    for (const Run& r : runs_) {
      if (r.plain != plain) {
        plain = r.plain;
        (plain ? plain_ : program_)->use();
      }
      if (r.oneLevel != oneLevel) {
        oneLevel = r.oneLevel;
        gl::BindSampler(0, oneLevel ? oneLevelSampler_ : sampler_);
      }
      gl::BindTexture(GL_TEXTURE_2D, r.texture);
      gl::DrawArrays(GL_TRIANGLES, r.first, r.count);
    }
    gl::BindVertexArray(0);
  }
  vertices_.clear();
  runs_.clear();
  gl::BindSampler(0, 0);
}

void GlCanvas::stretch(const GlProgram& program, GLuint texture, int width, int height) {
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  // Two triangles with the picture's coordinates inside 0..1: software GL draws such an upright
  // rectangle on its fast path, which a triangle past the target's edges misses.
  const Vertex tl{0, h, 0, 1, 1, 1, 1, 1}, tr{w, h, 1, 1, 1, 1, 1, 1}, br{w, 0, 1, 0, 1, 1, 1, 1}, bl{0, 0, 0, 0, 1, 1, 1, 1};
  vertices_.assign({tl, tr, br, tl, br, bl});
  gl::Viewport(0, 0, width, height);
  gl::Disable(GL_DEPTH_TEST);
  gl::Disable(GL_CULL_FACE);
  gl::Disable(GL_BLEND);
  gl::DepthMask(GL_FALSE);
  program.use();
  program.setVec2("u_screen", w, h);
  program.setInt("u_tex", 0);
  gl::ActiveTexture(GL_TEXTURE0);
  gl::BindTexture(GL_TEXTURE_2D, texture);
  gl::BindSampler(0, oneLevelSampler_);
  gl::BindVertexArray(vao_);
  gl::BindBuffer(GL_ARRAY_BUFFER, vbo_);
  gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)), vertices_.data(),
                 GL_STREAM_DRAW);
  gl::DrawArrays(GL_TRIANGLES, 0, 6);
  gl::BindVertexArray(0);
  gl::BindSampler(0, 0);
  gl::BindTexture(GL_TEXTURE_2D, 0);
  gl::DepthMask(GL_TRUE);
  vertices_.clear();
}

void GlCanvas::quad(const Vec2 c[4], Vec2 uv0, Vec2 uv1, Color col, GLuint texture, bool oneLevel) {
  if (texture == 0 || col.a <= 0) return;
  // An untinted picture of one level, on its own or among others like it, goes without the tint:
  // on software GL such a run is drawn on the fast path for plain copies.
  const bool plain = plain_ && oneLevel && col.r == 1 && col.g == 1 && col.b == 1 && col.a == 1;
  if (runs_.empty() || runs_.back().texture != texture || runs_.back().oneLevel != oneLevel || runs_.back().plain != plain)
    runs_.push_back({texture, static_cast<GLsizei>(vertices_.size()), 0, oneLevel, plain});
  runs_.back().count += 6;
  Vertex tl{c[0].x, c[0].y, uv0.x, uv0.y, col.r, col.g, col.b, col.a};
  Vertex tr{c[1].x, c[1].y, uv1.x, uv0.y, col.r, col.g, col.b, col.a};
  Vertex br{c[2].x, c[2].y, uv1.x, uv1.y, col.r, col.g, col.b, col.a};
  Vertex bl{c[3].x, c[3].y, uv0.x, uv1.y, col.r, col.g, col.b, col.a};
  for (const Vertex& v : {tl, tr, br, tl, br, bl}) vertices_.push_back(v);
}

}  // namespace zb
