#include "platform/render/gl_program_cache.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/core/file_read.h"

namespace zb {

namespace fs = std::filesystem;

namespace {

// A kept program: magic, the key of the sources and driver it was made for, the driver's binary
// format, the binary's length and checksum, then the binary (or, for sources that did not build,
// no format and the error text). Changed shaders, another driver or another context kind give
// another key; a torn or damaged file fails its length or checksum and is never handed to the
// driver.
constexpr char kMagic[8] = {'Z', 'B', 'P', 'R', 'O', 'G', '1', '\n'};
constexpr size_t kHeader = sizeof kMagic + 8 + 4 + 4 + 8;
constexpr size_t kMaxFile = 16u << 20;
// In the format's place: the sources did not build, and the error text stands for the binary.
constexpr GLenum kDidNotBuild = 0;

uint64_t fnv1a(const void* data, size_t n, uint64_t h = 1469598103934665603ull) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}
uint64_t fnv1a(const std::string& s) { return fnv1a(s.data(), s.size()); }

void put(std::string& out, size_t at, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out[at + static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xff);
}
uint64_t get(const std::string& in, size_t at, int bytes) {
  uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= static_cast<uint64_t>(static_cast<unsigned char>(in[at + static_cast<size_t>(i)])) << (8 * i);
  return v;
}

std::string glText(GLenum what) {
  const GLubyte* s = gl::GetString(what);
  return s ? reinterpret_cast<const char*>(s) : "";
}

void clearErrors() {
  while (gl::GetError() != GL_NO_ERROR) {
  }
}

}  // namespace

GlProgramCache::GlProgramCache(std::string folder) : folder_(std::move(folder)) {}

std::string GlProgramCache::driver() const {
  if (folder_.empty() || !gl::ProgramBinary || !gl::GetProgramBinary || !gl::ProgramParameteri) return {};
  GLint formats = 0;
  gl::GetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
  clearErrors();
  if (formats <= 0) return {};
  return glText(GL_VENDOR) + '\n' + glText(GL_RENDERER) + '\n' + glText(GL_VERSION) + '\n' +
         glText(GL_SHADING_LANGUAGE_VERSION);
}

std::string GlProgramCache::fileFor(const std::string& name) const {
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(fnv1a(name)));
  return (fs::path(folder_) / (std::string(hex) + ".bin")).string();
}

void GlProgramCache::prepare(GLuint program) const {
  if (folder_.empty() || !gl::ProgramParameteri) return;
  gl::ProgramParameteri(program, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
  clearErrors();
}

bool GlProgramCache::read(const std::string& name, const std::string& id, const std::string& sources,
                          GLenum* format, std::string* payload) const {
  std::string bytes, why;
  if (!readRegularFile(fileFor(name), kMaxFile, &bytes, &why) || bytes.size() < kHeader) return false;
  if (std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) return false;
  const size_t at = sizeof kMagic;
  const size_t length = static_cast<size_t>(get(bytes, at + 12, 4));
  if (get(bytes, at, 8) != fnv1a(id + '\0' + sources) || length != bytes.size() - kHeader ||
      get(bytes, at + 16, 8) != fnv1a(bytes.data() + kHeader, length))
    return false;
  *format = static_cast<GLenum>(get(bytes, at + 8, 4));
  payload->assign(bytes, kHeader, length);
  return true;
}

bool GlProgramCache::write(const std::string& name, const std::string& id, const std::string& sources, GLenum format,
                           const char* data, size_t length) {
  if (length > kMaxFile - kHeader) return false;
  std::string bytes(kHeader, '\0');
  std::memcpy(bytes.data(), kMagic, sizeof kMagic);
  const size_t at = sizeof kMagic;
  put(bytes, at, fnv1a(id + '\0' + sources), 8);
  put(bytes, at + 8, format, 4);
  put(bytes, at + 12, static_cast<uint64_t>(length), 4);
  put(bytes, at + 16, fnv1a(data, length), 8);
  bytes.append(data, length);

  std::error_code ec;
  fs::create_directories(folder_, ec);
  if (ec) return false;
  // Written beside and renamed over: a reader (another copy of the game) sees the old file or the
  // new one, never half of one.
  const std::string file = fileFor(name), part = file + "." + std::to_string(getpid()) + ".part";
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) {
      out.close();
      fs::remove(part, ec);
      return false;
    }
  }
  fs::rename(part, file, ec);
  if (ec) {
    fs::remove(part, ec);
    return false;
  }
  return true;
}

GLuint GlProgramCache::load(const std::string& name, const std::string& sources, std::string* failure) {
  const std::string id = driver();
  if (id.empty()) return 0;
  GLenum format = 0;
  std::string binary;
  if (!read(name, id, sources, &format, &binary)) return 0;
  if (format == kDidNotBuild) {
    // The same sources on the same driver fail the same way: said again without compiling.
    if (failure) *failure = binary;
    ++loaded_;
    return 0;
  }
  GLuint program = gl::CreateProgram();
  gl::ProgramBinary(program, format, binary.data(), static_cast<GLsizei>(binary.size()));
  GLint ok = 0;
  gl::GetProgramiv(program, GL_LINK_STATUS, &ok);
  clearErrors();
  if (!ok) {
    gl::DeleteProgram(program);
    return 0;
  }
  ++loaded_;
  return program;
}

void GlProgramCache::store(const std::string& name, const std::string& sources, GLuint program) {
  const std::string id = driver();
  if (id.empty()) return;
  GLint length = 0;
  gl::GetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
  clearErrors();
  if (length <= 0 || static_cast<size_t>(length) > kMaxFile - kHeader) return;
  std::string binary(static_cast<size_t>(length), '\0');
  GLsizei got = 0;
  GLenum format = 0;
  gl::GetProgramBinary(program, length, &got, &format, binary.data());
  clearErrors();
  if (got <= 0 || got > length || format == kDidNotBuild) return;
  if (write(name, id, sources, format, binary.data(), static_cast<size_t>(got))) ++stored_;
}

void GlProgramCache::storeFailure(const std::string& name, const std::string& sources, const std::string& error) {
  const std::string id = driver();
  if (!id.empty() && write(name, id, sources, kDidNotBuild, error.data(), error.size())) ++stored_;
}

}  // namespace zb
