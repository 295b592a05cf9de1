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
  // Programs are linked from (and kept in) `cache` where it has them.
  void useProgramCache(GlProgramCache* cache) { cache_ = cache; }

  // Whether the shader's plain variant compiles; logs why not (once per shader). Its program is
  // not kept for drawing unless it was drawn already.
  bool load(const std::string& shader);
  // The program for a shader and keyword set; null (logged once) when it does not compile.
  // `scaled`: the pass draws its picture onto a target of another size (the 3D view onto the
  // screen), so it reads it filtered ("ZB_SCALED" is defined) instead of texel by texel.
  const GlProgram* variant(const std::string& shader, const std::set<std::string>& keywords, bool scaled = false);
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
  void apply(const GlProgram& program, const Material& material, const Inputs& inputs);

  // Two passes in one: where the second pass's shader only turns each colour of its picture into
  // another (its variant defines "vec4 effectPixel(vec4)" under ZB_PIXEL_STAGE, see copy.frag),
  // and so does the first's, one full-screen pass draws the second's result from the first's
  // inputs. Null, quietly and once per pair, where either variant is not such a shader.
  const GlProgram* fused(const Material& first, const Material& second, bool scaled = false);
  // Whether a shader variant is such a pixel stage (found out once per variant, quietly).
  bool pixelStage(const std::string& shader, const std::set<std::string>& keywords);
  // Sets a fused program's uniforms: the first pass's material and inputs, then the second's.
  void applyFused(const GlProgram& program, const Material& first, const Inputs& firstInputs, const Material& second);

 private:
  bool readSource(const std::string& shader, std::string* text, std::string* error);
  // Puts the key of a shader and its keywords into key_.
  void makeKey(const std::string& shader, const std::set<std::string>& keywords, bool scaled = false);
  // Sets a material's values and inputs on `program`, each name followed by `suffix` (a fused
  // stage's), textures from unit *unit on.
  void applyStage(const GlProgram& program, const Material& material, const Inputs& inputs, const char* suffix,
                  int* unit);
  std::string stageSource(const std::string& text, const std::set<std::string>& keywords, const std::string& suffix);
  // A program of pixel stages, drawn from the first stage's "_MainTex"; null if any is none.
  std::unique_ptr<GlProgram> buildStages(const std::vector<const Material*>& stages, const std::string& label,
                                         bool scaled = false);
  GlProgramCache* cache_ = nullptr;
  std::string shaderDir_;
  const AssetReader& assets_;
  bool gles_;
  Log& log_;
  std::string vertexSource_;
  bool vertexRead_ = false;
  std::map<std::string, std::unique_ptr<GlProgram>, std::less<>> variants_;  // null: failed, already logged
  std::map<std::string, bool, std::less<>> builds_;  // load()'s answers by shader, their programs not kept
  std::string key_;   // reused: looking a variant up allocates nothing
  std::string name_;  // reused: a uniform's name with its stage's suffix
  std::map<std::string, Vec4> globals_;
  std::map<std::string, bool, std::less<>> stages_;  // pixelStage's answers by variant
};

// Shader names are plain file names under the shader folder.
bool isSafeShaderName(const std::string& name);
// Keywords become preprocessor names, so only identifiers are passed on.
bool isShaderIdentifier(const std::string& name);

}  // namespace zb
