// A linked GL program with its active uniforms looked up once, built from the game's shader
// text with the version line and precision for the context in front.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/gl_api.h"
#include "platform/render/gl_program_cache.h"

namespace zb {

// Attribute slots shared by every program (bound before linking).
enum GlAttrib : GLuint { kAttribPosition = 0, kAttribNormal = 1, kAttribUv = 2, kAttribColor = 3 };

struct GlUniform {
  GLint location = -1;
  GLenum type = 0;
};

class GlProgram {
 public:
  // `defines` become "#define NAME" lines after the version line. Errors name `label`. With a
  // `cache`, a program kept there for the same sources links from its binary, and one compiled
  // here is kept for the next start.
  static std::unique_ptr<GlProgram> build(const std::string& vertexSource, const std::string& fragmentSource,
                                          bool gles, const std::vector<std::string>& defines,
                                          const std::string& label, std::string* error,
                                          GlProgramCache* cache = nullptr);
  ~GlProgram();
  GlProgram(const GlProgram&) = delete;
  GlProgram& operator=(const GlProgram&) = delete;

  GLuint id() const { return id_; }
  void use() const;
  const GlUniform* find(const std::string& name) const;
  GLint location(const std::string& name) const;
  const std::map<std::string, GlUniform>& uniforms() const { return uniforms_; }

  // Setters for uniforms the shader may not have; missing names are skipped.
  void setInt(const std::string& name, int v) const;
  void setFloat(const std::string& name, float v) const;
  void setVec2(const std::string& name, float x, float y) const;
  void setVec3(const std::string& name, Vec3 v) const;
  void setVec4(const std::string& name, float x, float y, float z, float w) const;
  void setColor(const std::string& name, Color c) const { setVec4(name, c.r, c.g, c.b, c.a); }
  void setMat4(const std::string& name, const Mat4& m) const;
  void setMat3(const std::string& name, const float* m9) const;

 private:
  explicit GlProgram(GLuint id) : id_(id) {}
  GLuint id_ = 0;
  std::map<std::string, GlUniform> uniforms_;
};

// The text put in front of every shader: version, precision, the context's define and `defines`.
std::string shaderPrelude(bool gles, const std::vector<std::string>& defines);

}  // namespace zb
