/*
 * Builds GL programs from shader text and sets their uniforms by name. A build puts the prelude
 * before both shaders, then asks the cache for a kept binary or a kept failure; without either it
 * compiles and links, and gives the outcome to the cache. The active uniforms are then read into a
 * map, which the setters use to find locations. Setters act on the program in use, so use() has to
 * come before them, and everything here needs a current GL context.
 */
#include "platform/render/gl_program.h"

namespace zb {

std::string shaderPrelude(bool gles, const std::vector<std::string>& defines) {
  std::string s = gles ? "#version 300 es\n"
                         "precision highp float;\n"
                         "precision highp int;\n"
                         "precision highp sampler2D;\n"
                         "precision highp sampler2DShadow;\n"
                         "#define ZB_GLES 1\n"
                       : "#version 330 core\n";
  for (const std::string& d : defines) s += "#define " + d + " 1\n";
  // Compiler messages then count lines from the top of the game's own file.
  s += "#line 1\n";
  return s;
}

namespace {

// Returns a shader the caller must delete, or 0 with the driver's log in *error, the failed shader
// being deleted here.
GLuint compile(GLenum kind, const std::string& source, const std::string& label, std::string* error) {
  GLuint sh = gl::CreateShader(kind);
  const char* text = source.c_str();
  gl::ShaderSource(sh, 1, &text, nullptr);
  gl::CompileShader(sh);
  GLint ok = 0;
  gl::GetShaderiv(sh, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    gl::GetShaderiv(sh, GL_INFO_LOG_LENGTH, &len);
    // At least one byte, so there is a buffer even when the driver has no log. The length GL
    // reports counts the closing zero, which is trimmed below together with trailing newlines.
    std::string log(static_cast<size_t>(len > 1 ? len : 1), '\0');
    gl::GetShaderInfoLog(sh, len, nullptr, log.data());
    while (!log.empty() && (log.back() == '\0' || log.back() == '\n')) log.pop_back();
    if (error) *error = label + (kind == GL_VERTEX_SHADER ? " (vertex): " : " (fragment): ") + log;
    gl::DeleteShader(sh);
    return 0;
  }
  return sh;
}

// The attribute slots every program is linked with; part of what a kept binary was made from.
struct Attribute {
  GLuint slot;
  const char* name;
};
constexpr Attribute kAttributes[] = {
    {kAttribPosition, "a_position"}, {kAttribNormal, "a_normal"}, {kAttribUv, "a_uv"}, {kAttribColor, "a_color"}};

// Gives "a_position=0 a_normal=1 a_uv=2 a_color=3 ". It joins the cached sources, so a changed
// slot no longer matches a binary linked with the old ones.
std::string bindingsText() {
  std::string s;
  for (const Attribute& a : kAttributes) {
    s += a.name;
    s += '=';
    s += std::to_string(a.slot);
    s += ' ';
  }
  return s;
}

GLuint link(const std::string& vertex, const std::string& fragment, const std::string& label, std::string* error,
            const GlProgramCache* cache) {
  GLuint v = compile(GL_VERTEX_SHADER, vertex, label, error);
  if (!v) return 0;
  GLuint f = compile(GL_FRAGMENT_SHADER, fragment, label, error);
  if (!f) {
    gl::DeleteShader(v);
    return 0;
  }
  GLuint p = gl::CreateProgram();
  // The cache's hint and the attribute slots take effect at the next link, so both must come
  // before LinkProgram.
  if (cache) cache->prepare(p);
  gl::AttachShader(p, v);
  gl::AttachShader(p, f);
  for (const Attribute& a : kAttributes) gl::BindAttribLocation(p, a.slot, a.name);
  gl::LinkProgram(p);
  // The shaders are still attached, so GL only marks them and frees them along with the program.
  // This holds whether or not the link worked.
  gl::DeleteShader(v);
  gl::DeleteShader(f);
  GLint ok = 0;
  gl::GetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    gl::GetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
    std::string log(static_cast<size_t>(len > 1 ? len : 1), '\0');
    gl::GetProgramInfoLog(p, len, nullptr, log.data());
    while (!log.empty() && (log.back() == '\0' || log.back() == '\n')) log.pop_back();
    if (error) *error = label + " (link): " + log;
    gl::DeleteProgram(p);
    return 0;
  }
  return p;
}

}  // namespace

std::unique_ptr<GlProgram> GlProgram::build(const std::string& vs, const std::string& fs, bool gles,
                                            const std::vector<std::string>& defines, const std::string& label,
                                            std::string* error, GlProgramCache* cache) {
  const std::string prelude = shaderPrelude(gles, defines);
  const std::string vertex = prelude + vs, fragment = prelude + fs;
  // Kept by its label, defines and context kind, for everything it is linked from.
  std::string name, sources;
  GLuint p = 0;
  if (cache) {
    // The name picks the cache file and the sources decide whether it still fits. Label "sky" with
    // define FOG on ES is "sky FOG es", so variants of one shader do not overwrite each other.
    name = label;
    for (const std::string& d : defines) {
      name += ' ';
      name += d;
    }
    name += gles ? " es" : " gl";
    sources = vertex;
    // The zero byte marks where one text ends, so text moved from one shader to the other cannot
    // give the same bytes.
    sources += '\0';
    sources += fragment;
    sources += '\0';
    sources += bindingsText();
    std::string failure;
    p = cache->load(name, sources, &failure);
    // load gives 0 both for nothing usable and for sources known not to build; only the second
    // fills in failure, and then compiling again is pointless.
    if (!p && !failure.empty()) {
      if (error) *error = failure;
      return nullptr;
    }
  }
  if (!p) {
    std::string why;
    // Empties GL's error queue first, so an out-of-memory error found after the link belongs to
    // this build.
    while (cache && gl::GetError() != GL_NO_ERROR) {
    }
    p = link(vertex, fragment, label, &why, cache);
    if (!p) {
      // A failure of the moment (the driver out of memory) is not the sources' own: not kept.
      bool outOfMemory = false;
      for (GLenum e = cache ? gl::GetError() : GL_NO_ERROR; e != GL_NO_ERROR; e = gl::GetError())
        outOfMemory |= e == GL_OUT_OF_MEMORY;
      if (cache && !outOfMemory) cache->storeFailure(name, sources, why);
      if (error) *error = why;
      return nullptr;
    }
    if (cache) cache->store(name, sources, p);
  }
  std::unique_ptr<GlProgram> prog(new GlProgram(p));
  GLint count = 0;
  gl::GetProgramiv(p, GL_ACTIVE_UNIFORMS, &count);
  for (GLint i = 0; i < count; ++i) {
    char name[256];
    GLsizei nameLen = 0;
    GLint size = 0;
    GLenum type = 0;
    gl::GetActiveUniform(p, static_cast<GLuint>(i), sizeof name, &nameLen, &size, &type, name);
    std::string n(name, static_cast<size_t>(nameLen));
    // Arrays report "name[0]"; the game sets them by their plain name.
    if (auto br = n.find('['); br != std::string::npos) n.resize(br);
    // Asks with the name as the driver reported it, not the shortened one. Uniforms without a
    // location, such as members of a uniform block, stay out of the map.
    GLint loc = gl::GetUniformLocation(p, name);
    if (loc >= 0) prog->uniforms_[n] = {loc, type};
  }
  return prog;
}

// Deletes the GL program, so the context that owns it must still be current.
GlProgram::~GlProgram() {
  if (id_) gl::DeleteProgram(id_);
}

void GlProgram::use() const { gl::UseProgram(id_); }

// The pointer leads into the map, which does not change after build, so it stays valid as long as
// the program does.
const GlUniform* GlProgram::find(const std::string& name) const {
  auto it = uniforms_.find(name);
  return it == uniforms_.end() ? nullptr : &it->second;
}

GLint GlProgram::location(const std::string& name) const {
  const GlUniform* u = find(name);
  return u ? u->location : -1;
}

// Also the way to set a sampler, whose value is the number of its texture unit.
void GlProgram::setInt(const std::string& n, int v) const {
  if (GLint l = location(n); l >= 0) gl::Uniform1i(l, v);
}
void GlProgram::setFloat(const std::string& n, float v) const {
  if (GLint l = location(n); l >= 0) gl::Uniform1f(l, v);
}
void GlProgram::setVec2(const std::string& n, float x, float y) const {
  if (GLint l = location(n); l >= 0) gl::Uniform2f(l, x, y);
}
void GlProgram::setVec3(const std::string& n, Vec3 v) const {
  if (GLint l = location(n); l >= 0) gl::Uniform3f(l, v.x, v.y, v.z);
}
void GlProgram::setVec4(const std::string& n, float x, float y, float z, float w) const {
  if (GLint l = location(n); l >= 0) gl::Uniform4f(l, x, y, z, w);
}
// GL_FALSE means no transpose: GL reads the 16 floats column by column.
void GlProgram::setMat4(const std::string& n, const Mat4& m) const {
  if (GLint l = location(n); l >= 0) gl::UniformMatrix4fv(l, 1, GL_FALSE, m.m);
}
// m9 must point to nine floats, also column by column.
void GlProgram::setMat3(const std::string& n, const float* m9) const {
  if (GLint l = location(n); l >= 0) gl::UniformMatrix3fv(l, 1, GL_FALSE, m9);
}

}  // namespace zb
