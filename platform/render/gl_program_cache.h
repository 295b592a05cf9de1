// Linked shader programs kept between runs as the driver's own binaries, so that a later start
// links each one from its binary instead of compiling its sources: the compiler is then never
// woken, and on the software GL its state alone (about 7 MiB) is most of what a menu's one
// program costs in memory.
#pragma once

#include <cstddef>
#include <string>

#include "platform/render/gl_api.h"

namespace zb {

class GlProgramCache {
 public:
  // `folder` keeps one file per program (made when the first one is written); empty keeps none.
  explicit GlProgramCache(std::string folder);

  // The program `name` linked from its kept binary, or 0: nothing kept, kept for other sources or
  // another driver, a damaged file, or a binary the driver refuses. `sources` is everything the
  // program is built from (both shaders' full text). Sources kept as not building give 0 with
  // their error in *failure.
  GLuint load(const std::string& name, const std::string& sources, std::string* failure = nullptr);
  // Keeps the linked `program` as `name` for these sources, over what was kept before. A folder
  // that cannot be written leaves the program as it is and keeps nothing.
  void store(const std::string& name, const std::string& sources, GLuint program);
  // Keeps that these sources do not build, with the error they gave: an effect's probe of whether
  // a shader can be drawn together with another fails on every start otherwise, and each failure
  // wakes the compiler (about 6 MiB and milliseconds on the software GL).
  void storeFailure(const std::string& name, const std::string& sources, const std::string& error);

  // Ask the driver to keep a program retrievable, before it links (where binaries are at all).
  void prepare(GLuint program) const;

  // The file that keeps `name`'s binary.
  std::string fileFor(const std::string& name) const;
  int loaded() const { return loaded_; }
  int stored() const { return stored_; }

 private:
  // The driver's identity, or empty when it keeps no program binaries: a binary is only ever
  // handed back to the driver, version and context kind that made it.
  std::string driver() const;
  bool read(const std::string& name, const std::string& id, const std::string& sources, GLenum* format,
            std::string* payload) const;
  bool write(const std::string& name, const std::string& id, const std::string& sources, GLenum format,
             const char* data, size_t length);

  std::string folder_;
  int loaded_ = 0;
  int stored_ = 0;
};

}  // namespace zb
