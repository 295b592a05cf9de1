// The GL entry points the renderer uses, loaded through SDL at context creation. Only functions
// common to desktop GL 3.3 core and GLES 3.0 are listed, so one renderer runs on both.
#pragma once

#include <GL/glcorearb.h>

#include <string>

namespace zb::gl {

// The one list of required entry points, each row giving a pointer type and the GL name without
// its "gl". Passing a macro as X expands it once per row: X(PFNGLENABLEPROC, Enable) becomes an
// extern declaration below, a null definition in gl_api.cpp and a lookup of "glEnable" in
// loadFunctions. A new row therefore needs no other edit to be loaded, but a driver without it
// makes the whole load fail. A new Delete* row also needs a field in SavedDeletes and a line in
// both branches of forgetDeletes, which do not use this list. Every row but the last ends in a
// backslash.
#define ZB_GL_FUNCTIONS(X)                                             \
  X(PFNGLGETSTRINGPROC, GetString)                                     \
  X(PFNGLGETERRORPROC, GetError)                                       \
  X(PFNGLGETINTEGERVPROC, GetIntegerv)                                 \
  X(PFNGLENABLEPROC, Enable)                                           \
  X(PFNGLDISABLEPROC, Disable)                                         \
  X(PFNGLBLENDFUNCSEPARATEPROC, BlendFuncSeparate)                     \
  X(PFNGLDEPTHMASKPROC, DepthMask)                                     \
  X(PFNGLDEPTHFUNCPROC, DepthFunc)                                     \
  X(PFNGLCULLFACEPROC, CullFace)                                       \
  X(PFNGLFRONTFACEPROC, FrontFace)                                     \
  X(PFNGLPOLYGONOFFSETPROC, PolygonOffset)                             \
  X(PFNGLVIEWPORTPROC, Viewport)                                       \
  X(PFNGLSCISSORPROC, Scissor)                                         \
  X(PFNGLCLEARCOLORPROC, ClearColor)                                   \
  X(PFNGLCLEARPROC, Clear)                                             \
  X(PFNGLCOLORMASKPROC, ColorMask)                                     \
  X(PFNGLPIXELSTOREIPROC, PixelStorei)                                 \
  X(PFNGLREADPIXELSPROC, ReadPixels)                                   \
  X(PFNGLFLUSHPROC, Flush)                                             \
  X(PFNGLFINISHPROC, Finish)                                           \
  X(PFNGLGENTEXTURESPROC, GenTextures)                                 \
  X(PFNGLDELETETEXTURESPROC, DeleteTextures)                           \
  X(PFNGLBINDTEXTUREPROC, BindTexture)                                 \
  X(PFNGLACTIVETEXTUREPROC, ActiveTexture)                             \
  X(PFNGLTEXIMAGE2DPROC, TexImage2D)                                   \
  X(PFNGLTEXSUBIMAGE2DPROC, TexSubImage2D)                             \
  X(PFNGLTEXSTORAGE2DPROC, TexStorage2D)                               \
  X(PFNGLTEXPARAMETERIPROC, TexParameteri)                             \
  X(PFNGLGENERATEMIPMAPPROC, GenerateMipmap)                           \
  X(PFNGLGENBUFFERSPROC, GenBuffers)                                   \
  X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)                             \
  X(PFNGLBINDBUFFERPROC, BindBuffer)                                   \
  X(PFNGLBUFFERDATAPROC, BufferData)                                   \
  X(PFNGLBUFFERSUBDATAPROC, BufferSubData)                             \
  X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)                         \
  X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays)                   \
  X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)                         \
  X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray)         \
  X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)                 \
  X(PFNGLDRAWELEMENTSPROC, DrawElements)                               \
  X(PFNGLDRAWARRAYSPROC, DrawArrays)                                   \
  X(PFNGLCREATESHADERPROC, CreateShader)                               \
  X(PFNGLSHADERSOURCEPROC, ShaderSource)                               \
  X(PFNGLCOMPILESHADERPROC, CompileShader)                             \
  X(PFNGLGETSHADERIVPROC, GetShaderiv)                                 \
  X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)                       \
  X(PFNGLDELETESHADERPROC, DeleteShader)                               \
  X(PFNGLCREATEPROGRAMPROC, CreateProgram)                             \
  X(PFNGLATTACHSHADERPROC, AttachShader)                               \
  X(PFNGLBINDATTRIBLOCATIONPROC, BindAttribLocation)                   \
  X(PFNGLLINKPROGRAMPROC, LinkProgram)                                 \
  X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                               \
  X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog)                     \
  X(PFNGLDELETEPROGRAMPROC, DeleteProgram)                             \
  X(PFNGLUSEPROGRAMPROC, UseProgram)                                   \
  X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)                   \
  X(PFNGLGETACTIVEUNIFORMPROC, GetActiveUniform)                       \
  X(PFNGLUNIFORM1IPROC, Uniform1i)                                     \
  X(PFNGLUNIFORM1FPROC, Uniform1f)                                     \
  X(PFNGLUNIFORM2FPROC, Uniform2f)                                     \
  X(PFNGLUNIFORM3FPROC, Uniform3f)                                     \
  X(PFNGLUNIFORM4FPROC, Uniform4f)                                     \
  X(PFNGLUNIFORMMATRIX3FVPROC, UniformMatrix3fv)                       \
  X(PFNGLUNIFORMMATRIX4FVPROC, UniformMatrix4fv)                       \
  X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers)                         \
  X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers)                   \
  X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)                         \
  X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D)               \
  X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, FramebufferRenderbuffer)         \
  X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus)           \
  X(PFNGLGENRENDERBUFFERSPROC, GenRenderbuffers)                       \
  X(PFNGLDELETERENDERBUFFERSPROC, DeleteRenderbuffers)                 \
  X(PFNGLBINDRENDERBUFFERPROC, BindRenderbuffer)                       \
  X(PFNGLRENDERBUFFERSTORAGEPROC, RenderbufferStorage)                 \
  X(PFNGLBLITFRAMEBUFFERPROC, BlitFramebuffer)                         \
  X(PFNGLDRAWBUFFERSPROC, DrawBuffers)                                 \
  X(PFNGLREADBUFFERPROC, ReadBuffer)                                   \
  X(PFNGLGENSAMPLERSPROC, GenSamplers)                                 \
  X(PFNGLDELETESAMPLERSPROC, DeleteSamplers)                           \
  X(PFNGLBINDSAMPLERPROC, BindSampler)                                 \
  X(PFNGLSAMPLERPARAMETERIPROC, SamplerParameteri)

// Entry points a driver may lack (GL 3.3 has program binaries only as an extension); null then.
#define ZB_GL_OPTIONAL_FUNCTIONS(X)                                    \
  X(PFNGLPROGRAMBINARYPROC, ProgramBinary)                             \
  X(PFNGLGETPROGRAMBINARYPROC, GetProgramBinary)                       \
  X(PFNGLPROGRAMPARAMETERIPROC, ProgramParameteri)

// Declares one global pointer variable per row of both lists, so gl::Enable(GL_BLEND) is a call
// through a pointer shared by the whole program. gl_api.cpp defines them from the same lists,
// which keeps types and names in step. The required ones are null until loadFunctions has run, and
// the optional ones may stay null after it, so test those before calling. Only the helper macro is
// undefined afterwards; the two lists must stay defined because gl_api.cpp expands them again.
#define ZB_GL_DECLARE(type, name) extern type name;
ZB_GL_FUNCTIONS(ZB_GL_DECLARE)
ZB_GL_OPTIONAL_FUNCTIONS(ZB_GL_DECLARE)
#undef ZB_GL_DECLARE

// Resolves every entry point with `getProc` (SDL_GL_GetProcAddress) for the current context.
// False, with the first missing name in *error, when the driver lacks one (optional ones are
// left null).
bool loadFunctions(void* (*getProc)(const char*), std::string* error);

// While on, the Delete* entry points do nothing: a lost context has taken its objects with it,
// and their old names must not delete objects of a new context.
void forgetDeletes(bool on);

}  // namespace zb::gl
