/*
 * Builds GL programs from the effect shaders in a folder and sets their uniforms and textures for
 * a draw. variant() and fused() look a program up in variants_ by a text key and build it on a
 * miss, and a failed build is kept as null so it is not tried again. Two effects become one
 * program when stageSource renames each one's uniforms with a suffix, and applyFused later fills
 * those same suffixed names. key_ and name_ are scratch strings the methods overwrite, so their
 * contents last only until the next lookup.
 */
#include "platform/render/gl_effects.h"

#include <filesystem>
#include <regex>
#include <sstream>

#include "platform/core/asset_reader.h"
#include "platform/core/log.h"

namespace zb {

// The name becomes part of a file path, so slashes and ".." are refused, as are an empty name and
// one over 128 characters. "blur.v2" passes; "a/b" and "a..b" do not.
bool isSafeShaderName(const std::string& name) {
  if (name.empty() || name.size() > 128 || name.find("..") != std::string::npos) return false;
  for (char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.'))
      return false;
  return true;
}

// Keywords end up in #define lines, so they must be plain identifiers of 1 to 64 characters: "X2"
// passes, "2X" and "a-b" do not.
bool isShaderIdentifier(const std::string& name) {
  if (name.empty() || name.size() > 64 || (name[0] >= '0' && name[0] <= '9')) return false;
  for (char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}

GlEffects::GlEffects(std::string shaderDir, bool gles, Log& log, const AssetReader& assets)
    : shaderDir_(std::move(shaderDir)), assets_(assets), gles_(gles), log_(log) {}

namespace {

// Shader sources are small; a folder or fifo where one should be is refused, never waited on.
bool readFile(const AssetReader& assets, const std::filesystem::path& p, std::string* out) {
  // The reason is dropped, so readSource reports a file refused for any cause as missing.
  std::string why;
  return assets.read(p.string(), 1u << 20, out, &why) == AssetStatus::ok;
}

}  // namespace

bool GlEffects::readSource(const std::string& shader, std::string* text, std::string* error) {
  if (!isSafeShaderName(shader)) {
    *error = "refused shader name '" + shader + "'";
    return false;
  }
  // The vertex shader is read once per object, and the flag is set before the attempt, so a failed
  // read is not repeated. Callers pass vertexSource_ to the build only after readSource has
  // succeeded, because this is where it gets filled.
  if (!vertexRead_) {
    vertexRead_ = true;
    readFile(assets_, std::filesystem::path(shaderDir_) / "effect.vert", &vertexSource_);
  }
  if (vertexSource_.empty()) {
    *error = "shaders/effect.vert is missing";
    return false;
  }
  if (!readFile(assets_, std::filesystem::path(shaderDir_) / (shader + ".frag"), text)) {
    *error = "shaders/" + shader + ".frag is missing";
    return false;
  }
  return true;
}

// Tells whether the shader builds without keywords, looking first at a kept program, then at the
// remembered answer, and only then building. After a failure the null entry stays in variants_.
bool GlEffects::load(const std::string& shader) {
  key_.clear();
  makeKey(shader, {});
  if (auto it = variants_.find(key_); it != variants_.end()) return it->second != nullptr;
  if (auto it = builds_.find(shader); it != builds_.end()) return it->second;
  const std::string key = key_;
  const bool builds = variant(shader, {}) != nullptr;
  // Built only to learn that the shader builds: the level's effects draw variants with keywords,
  // and a program kept holds about a megabyte of the software GL's. It is built again if drawn.
  if (builds) variants_.erase(key);
  return builds_[shader] = builds;
}

// Appends to key_ without clearing it, so that fused() can chain two keys; other callers clear it
// first. The set is sorted, so "blur" with HIGH and FAST always gives "blur FAST HIGH". Refused
// keywords are left out here just as they are from the defines.
void GlEffects::makeKey(const std::string& shader, const std::set<std::string>& keywords, bool scaled) {
  key_.append(shader);
  for (const std::string& k : keywords)
    if (isShaderIdentifier(k)) {
      key_ += ' ';
      key_ += k;
    }
  if (scaled) key_ += " (scaled)";  // not an identifier: no keyword can clash with it
}

// The returned program belongs to variants_. Null means it could not be built, which is logged
// once, since the stored null answers later calls.
const GlProgram* GlEffects::variant(const std::string& shader, const std::set<std::string>& keywords, bool scaled) {
  key_.clear();
  makeKey(shader, keywords, scaled);
  if (auto it = variants_.find(key_); it != variants_.end()) return it->second.get();
  const std::string key = key_;
  std::vector<std::string> defines;
  for (const std::string& k : keywords)
    if (isShaderIdentifier(k)) defines.push_back(k);
  if (scaled) defines.push_back("ZB_SCALED");
  std::string source, error;
  std::unique_ptr<GlProgram> prog;
  if (readSource(shader, &source, &error))
    prog = GlProgram::build(vertexSource_, source, gles_, defines, "shaders/" + shader + ".frag", &error, cache_);
  if (!prog) log_.line("render: shader " + key + " unavailable: " + error);
  return (variants_[key] = std::move(prog)).get();
}

// Renames through macros instead of editing the text: with suffix "_s1", "#define _MainTex
// _MainTex_s1" makes the stage declare and read _MainTex_s1. The #undef lines at the end stop
// these names from reaching the next stage. The pattern takes the word just before the semicolon,
// so each uniform needs a declaration of its own.
std::string GlEffects::stageSource(const std::string& text, const std::set<std::string>& keywords,
                                   const std::string& suffix) {
  // Every uniform and the pixel function take the stage's suffix, so two stages never clash;
  // the stage's keywords hold for its text alone.
  static const std::regex uniformName(R"(\buniform\s+[^;]*?(\w+)\s*;)");
  // effectPixel is a function, which the uniform pattern does not find, so it is put in by hand.
  // The set also drops duplicates, such as a uniform declared in two #if branches.
  std::set<std::string> names{"effectPixel"};
  for (auto it = std::sregex_iterator(text.begin(), text.end(), uniformName); it != std::sregex_iterator(); ++it)
    names.insert((*it)[1].str());
  std::string out;
  for (const std::string& k : keywords)
    if (isShaderIdentifier(k)) out += "#define " + k + " 1\n";
  for (const std::string& n : names) out += "#define " + n + " " + n + suffix + "\n";
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    // The fused program declares its input and output once.
    if (line == "in vec2 v_uv;" || line == "out vec4 fragColor;") line.clear();
    out += line + "\n";
  }
  for (const std::string& n : names) out += "#undef " + n + "\n";
  for (const std::string& k : keywords)
    if (isShaderIdentifier(k)) out += "#undef " + k + "\n";
  return out;
}

// Joins the stages into one fragment shader. Each pass of the loop wraps the call so far, so two
// stages give effectPixel_s1(effectPixel_s0(c)) and the first stage runs first. The first stage
// must declare _MainTex, which main() reads as _MainTex_s0.
std::unique_ptr<GlProgram> GlEffects::buildStages(const std::vector<const Material*>& stages, const std::string& label,
                                                  bool scaled) {
  std::string source = "in vec2 v_uv;\nout vec4 fragColor;\n#define ZB_PIXEL_STAGE 1\n", text, error, call = "c";
  for (size_t i = 0; i < stages.size(); ++i) {
    if (!readSource(stages[i]->shader(), &text, &error)) return nullptr;
    const std::string suffix = "_s" + std::to_string(i);
    source += stageSource(text, stages[i]->keywords, suffix);
    call = "effectPixel" + suffix + "(" + call + ")";
  }
  source += "void main() {\n";
  // texelFetch reads the texel at the pixel's own position without filtering: the pixel centred on
  // (0.5, 0.5) reads texel (0, 0). That suits a source as large as the target; a scaled one is
  // sampled by v_uv instead.
  source += scaled ? "  vec4 c = texture(_MainTex_s0, v_uv);\n"
                   : "  vec4 c = texelFetch(_MainTex_s0, ivec2(gl_FragCoord.xy), 0);\n";
  source += "  fragColor = " + call + ";\n}\n";
  // A variant without a pixel function does not compile here: it is simply drawn on its own.
  return GlProgram::build(vertexSource_, source, gles_, {}, label, &error, cache_);
}

// Finds out whether an effect can be a stage by building it as the only one. Just the answer is
// kept in stages_; the trial program is dropped.
bool GlEffects::pixelStage(const std::string& shader, const std::set<std::string>& keywords) {
  key_.clear();
  makeKey(shader, keywords);
  if (auto it = stages_.find(key_); it != stages_.end()) return it->second;
  const std::string key = key_;
  Material probe(shader);
  probe.keywords = keywords;
  return stages_[key] = buildStages({&probe}, key) != nullptr;
}

// The key reads like "fused: blur FAST | tint (scaled)"; the scaled mark at its end holds for the
// whole program. A failed build is kept as null and, unlike in variant(), not logged.
const GlProgram* GlEffects::fused(const Material& first, const Material& second, bool scaled) {
  key_.assign("fused: ");
  makeKey(first.shader(), first.keywords);
  key_ += " | ";
  makeKey(second.shader(), second.keywords, scaled);
  if (auto it = variants_.find(key_); it != variants_.end()) return it->second.get();
  const std::string key = key_;
  return (variants_[key] = buildStages({&first, &second}, key, scaled)).get();
}

void GlEffects::apply(const GlProgram& program, const Material& material, const Inputs& inputs) {
  // Must come before applyStage, because the gl::Uniform calls write to the program in use.
  program.use();
  int unit = 0;
  applyStage(program, material, inputs, "", &unit);
}

// The suffixes must match those buildStages numbers out. The second stage gets no inputs, since
// its picture is the colour returned by the first, and the shared counter keeps its texture units
// from overlapping.
void GlEffects::applyFused(const GlProgram& program, const Material& first, const Inputs& firstInputs,
                           const Material& second) {
  program.use();
  int unit = 0;
  applyStage(program, first, firstInputs, "_s0", &unit);
  applyStage(program, second, {}, "_s1", &unit);
}

// Globals are set before the material's values, so a material wins where both use a name.
void GlEffects::applyStage(const GlProgram& program, const Material& material, const Inputs& inputs,
                           const char* suffix, int* nextUnit) {
  // The suffix goes last because stageSource renames whole names: "_MainTex", "_TexelSize" and
  // "_s0" give "_MainTex_TexelSize_s0".
  auto named = [&](const std::string& name, const char* more = "") -> const GlUniform* {
    name_.assign(name);
    name_ += more;
    name_ += suffix;
    return program.find(name_);
  };
  auto setVector = [&](const std::string& name, Vec4 v, const char* more = "") {
    const GlUniform* u = named(name, more);
    if (!u) return;
    // GL rejects a call that does not fit the uniform's declared type, so the program's type picks
    // the call and spare components are dropped.
    switch (u->type) {
      case GL_FLOAT_VEC4: gl::Uniform4f(u->location, v.x, v.y, v.z, v.w); break;
      case GL_FLOAT_VEC3: gl::Uniform3f(u->location, v.x, v.y, v.z); break;
      case GL_FLOAT_VEC2: gl::Uniform2f(u->location, v.x, v.y); break;
      case GL_FLOAT: gl::Uniform1f(u->location, v.x); break;
      default: break;
    }
  };
  for (const auto& [name, v] : globals_) setVector(name, v);
  for (const auto& [name, v] : material.vectors) setVector(name, v);
  for (const auto& [name, f] : material.floats) {
    const GlUniform* u = named(name);
    if (!u) continue;
    // For an int or bool uniform the cast cuts towards zero, so 2.9 becomes 2.
    if (u->type == GL_FLOAT) gl::Uniform1f(u->location, f);
    else if (u->type == GL_INT || u->type == GL_BOOL) gl::Uniform1i(u->location, static_cast<int>(f));
  }
  // Samplers the effect declares but nobody fills read from an empty unit: black.
  constexpr int kEmptyUnit = 15;
  int& unit = *nextUnit;
  // Uniforms keep their values between draws, so every sampler is first pointed at the empty unit.
  // Once a stage has bound a texture this is skipped, or the second stage would undo the first
  // one's samplers.
  if (unit == 0) {
    gl::ActiveTexture(GL_TEXTURE0 + kEmptyUnit);
    gl::BindTexture(GL_TEXTURE_2D, 0);
    for (const auto& [name, u] : program.uniforms())
      if (u.type == GL_SAMPLER_2D) gl::Uniform1i(u.location, kEmptyUnit);
  }
  for (const auto& [name, in] : inputs) {
    const GlUniform* u = named(name);
    // Inputs can use units 0 to 14. One that is skipped for lack of a texture or a free unit
    // leaves its sampler on the empty unit.
    if (!u || u->type != GL_SAMPLER_2D || !in.texture || unit >= kEmptyUnit) continue;
    gl::ActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    gl::BindTexture(GL_TEXTURE_2D, in.texture);
    gl::Uniform1i(u->location, unit);
    // A 256 by 128 texture gives (0.00390625, 0.0078125, 256, 128), so a shader can step by one
    // texel.
    setVector(name,
              {1.f / static_cast<float>(in.width), 1.f / static_cast<float>(in.height), static_cast<float>(in.width),
               static_cast<float>(in.height)},
              "_TexelSize");
    ++unit;
  }
  // Leaves unit 0 active, so a later BindTexture that selects no unit itself lands there.
  gl::ActiveTexture(GL_TEXTURE0);
}

}  // namespace zb
