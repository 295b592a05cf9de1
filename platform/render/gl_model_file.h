// The game's model files (assets/models/*.model): a small text format, one statement a line.
//
//   zbmodel 1                   first statement: the format and its version
//   position x y z              a vertex position
//   normal x y z                a vertex normal (need not be unit length)
//   uv u v                      a texture coordinate, (0, 0) at the picture's bottom-left
//   face p/t/n p/t/n p/t/n ...  a convex polygon of 3 or more corners, counter-clockwise seen
//                               from outside; 1-based indices into the lists above, each corner
//                               "p", "p/t", "p//n" or "p/t/n"; a face without normals is flat
//   # ...                       a comment, here or at the end of a line
//
// Blank lines are ignored. Any other line is refused with its file and line number.
#pragma once

#include <string>

#include "platform/core/asset_reader.h"
#include "platform/render/gl_meshes.h"

namespace zb {

struct ModelResult {
  MeshData mesh;
  std::string error;  // "file:line: what is wrong", empty on success
  bool ok() const { return error.empty(); }
};

// `fileName` is only used to name the place of an error.
ModelResult parseModelText(const std::string& text, const std::string& fileName);
ModelResult loadModelFile(const std::string& path, const std::string& fileName,
                          const AssetReader& assets = plainFileAssets());

}  // namespace zb
