/*
 * Holds the storage for the renderer's GL function pointers, fills them from a driver lookup, and
 * can swap the deleting ones for functions that do nothing. The pointers start null, so
 * loadFunctions must succeed before a required one is called. forgetDeletes changes the same
 * pointers and keeps the real ones in a file-wide record. Switching it off writes back what was
 * saved earlier, so that belongs before another load, not after it.
 */
#include "platform/render/gl_api.h"

namespace zb::gl {

#define ZB_GL_DEFINE(type, name) type name = nullptr;
ZB_GL_FUNCTIONS(ZB_GL_DEFINE)
ZB_GL_OPTIONAL_FUNCTIONS(ZB_GL_DEFINE)
#undef ZB_GL_DEFINE

bool loadFunctions(void* (*getProc)(const char*), std::string* error) {
// For Enable, "gl" #name joins into "glEnable". The return sits inside the macro and leaves
// loadFunctions at the first missing name, with the pointers before it already set and the later
// ones untouched.
#define ZB_GL_LOAD(type, name)                                         \
  name = reinterpret_cast<type>(getProc("gl" #name));                  \
  if (!name) {                                                         \
    if (error) *error = "GL driver lacks gl" #name;                    \
    return false;                                                      \
  }
  ZB_GL_FUNCTIONS(ZB_GL_LOAD)
#undef ZB_GL_LOAD
#define ZB_GL_LOAD_OPTIONAL(type, name) name = reinterpret_cast<type>(getProc("gl" #name));
  ZB_GL_OPTIONAL_FUNCTIONS(ZB_GL_LOAD_OPTIONAL)
#undef ZB_GL_LOAD_OPTIONAL
  return true;
}

namespace {
struct SavedDeletes {
  PFNGLDELETETEXTURESPROC textures = nullptr;
  PFNGLDELETEBUFFERSPROC buffers = nullptr;
  PFNGLDELETEVERTEXARRAYSPROC vertexArrays = nullptr;
  PFNGLDELETESHADERPROC shader = nullptr;
  PFNGLDELETEPROGRAMPROC program = nullptr;
  PFNGLDELETEFRAMEBUFFERSPROC framebuffers = nullptr;
  PFNGLDELETERENDERBUFFERSPROC renderbuffers = nullptr;
  PFNGLDELETESAMPLERSPROC samplers = nullptr;
  // True while the fields above hold the real pointers and the no-ops are in place.
  bool saved = false;
} saved;
// APIENTRY must match the GL pointer types, since on Windows it sets the calling convention. One
// function fits the deletes that take a count and an array, the other those that take a single
// name.
void APIENTRY noDeleteN(GLsizei, const GLuint*) {}
void APIENTRY noDelete1(GLuint) {}
}  // namespace

void forgetDeletes(bool on) {
  // Without the check of the flag, a second call with true would save the no-ops as if they were
  // the real functions.
  if (on && !saved.saved) {
    // The order must follow the fields of SavedDeletes. Several of these pointer types have the
    // same signature, so a swapped pair would still compile.
    saved = {DeleteTextures, DeleteBuffers, DeleteVertexArrays, DeleteShader, DeleteProgram,
             DeleteFramebuffers, DeleteRenderbuffers, DeleteSamplers, true};
    DeleteTextures = noDeleteN;
    DeleteBuffers = noDeleteN;
    DeleteVertexArrays = noDeleteN;
    DeleteShader = noDelete1;
    DeleteProgram = noDelete1;
    DeleteFramebuffers = noDeleteN;
    DeleteRenderbuffers = noDeleteN;
    DeleteSamplers = noDeleteN;
  } else if (!on && saved.saved) {
    DeleteTextures = saved.textures;
    DeleteBuffers = saved.buffers;
    DeleteVertexArrays = saved.vertexArrays;
    DeleteShader = saved.shader;
    DeleteProgram = saved.program;
    DeleteFramebuffers = saved.framebuffers;
    DeleteRenderbuffers = saved.renderbuffers;
    DeleteSamplers = saved.samplers;
    saved.saved = false;
  }
}

}  // namespace zb::gl
