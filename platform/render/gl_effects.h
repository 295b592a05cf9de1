// Camera-effect shaders: fragment shaders from the shader folder, compiled once per set of
// keywords, and the material's values and the global vectors set on them.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/asset_reader.h"
#include "platform/render/gl_program.h"
#include "platform/render/graphics.h"

namespace zb {

class Log;

class GlEffects {
 public:
  GlEffects(std::string shaderDir, bool gles, Log& log, const AssetReader& assets = plainFileAssets());

  // Whether the shader's plain variant compiles; logs why not (once per shader).
  bool load(const std::string& shader);
  // The program for a shader and keyword set; null (logged once) when it does not compile.
  const GlProgram* variant(const std::string& shader, const std::set<std::string>& keywords);
  void setGlobal(const std::string& name, Vec4 value) { globals_[name] = value; }
  // Gives up every compiled program (a lost context); they compile again as they are used.
  void releaseAll() { variants_.clear(); }

  // A texture the effect reads: its GL name and size in pixels.
  struct Input {
    GLuint texture = 0;
    int width = 0, height = 0;
  };
  using Inputs = std::vector<std::pair<std::string, Input>>;  // by uniform name, sorted by it
  // Uses `program` and sets, in order, the global vectors, the material's floats and vectors, and
  // the textures in `inputs` (units given in their order) with their "<name>_TexelSize".
  void apply(const GlProgram& program, const Material& material, const Inputs& inputs) const;

 private:
  bool readSource(const std::string& shader, std::string* text, std::string* error);
  std::string shaderDir_;
  const AssetReader& assets_;
  bool gles_;
  Log& log_;
  std::string vertexSource_;
  bool vertexRead_ = false;
  std::map<std::string, std::unique_ptr<GlProgram>, std::less<>> variants_;  // null: failed, already logged
  std::string key_;  // reused: looking a variant up allocates nothing
  std::map<std::string, Vec4> globals_;
};

// Shader names are plain file names under the shader folder.
bool isSafeShaderName(const std::string& name);
// Keywords become preprocessor names, so only identifiers are passed on.
bool isShaderIdentifier(const std::string& name);

}  // namespace zb
