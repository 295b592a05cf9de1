#include "platform/render/gl_api.h"

namespace zb::gl {

#define ZB_GL_DEFINE(type, name) type name = nullptr;
ZB_GL_FUNCTIONS(ZB_GL_DEFINE)
#undef ZB_GL_DEFINE

bool loadFunctions(void* (*getProc)(const char*), std::string* error) {
#define ZB_GL_LOAD(type, name)                                         \
  name = reinterpret_cast<type>(getProc("gl" #name));                  \
  if (!name) {                                                         \
    if (error) *error = "GL driver lacks gl" #name;                    \
    return false;                                                      \
  }
  ZB_GL_FUNCTIONS(ZB_GL_LOAD)
#undef ZB_GL_LOAD
  return true;
}

}  // namespace zb::gl
