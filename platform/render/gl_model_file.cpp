/*
 * Turns a model's text into an indexed triangle mesh with bounds, or into an error that names the
 * file and line. The loader reads the file under a size limit and hands its text to the parser,
 * which walks it line by line. Positions, uvs and normals gather in lists, and a face can only use
 * entries already listed, so the order of statements matters. Each face is checked, given a normal
 * of its own, turned into vertices and cut into triangles.
 */
#include "platform/render/gl_model_file.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <map>
#include <new>
#include <sstream>
#include <tuple>
#include <vector>

#include "platform/core/asset_reader.h"

namespace zb {

namespace {

// Keeps a bad file from asking for unbounded memory.
constexpr size_t kMaxEntries = 1u << 20;

// Takes the whole token or nothing: "1.5x", "nan" and numbers out of range fail and leave *out
// untouched. errno is cleared first because strtof sets it on a range error but never resets it,
// so an old value would refuse a good number.
bool parseFloat(const std::string& s, float* out) {
  if (s.empty()) return false;
  errno = 0;
  char* end = nullptr;
  float v = std::strtof(s.c_str(), &end);
  if (errno != 0 || end != s.c_str() + s.size() || !std::isfinite(v)) return false;
  *out = v;
  return true;
}

// A 1-based index; 0 means "not given" (an empty slot in "p//n").
bool parseIndex(const std::string& s, size_t* out) {
  if (s.empty()) {
    *out = 0;
    return true;
  }
  // The limit is tested after each digit, so v stays small and cannot overflow however long the
  // token is. With the limit at 1048576, "1048577" is refused at its last digit.
  size_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<size_t>(c - '0');
    if (v > kMaxEntries) return false;
  }
  // A written "0" is refused, since 0 stands for an empty slot.
  if (v == 0) return false;
  *out = v;
  return true;
}

// One corner of a face as 1-based indices. After parsing, p is at least 1, while t or n may be 0
// for "not given".
struct Corner {
  size_t p = 0, t = 0, n = 0;
};

}  // namespace

ModelResult parseModelText(const std::string& text, const std::string& fileName) {
  ModelResult r;
  std::vector<Vec3> positions, normals;
  std::vector<Vec2> uvs;
  std::map<std::tuple<size_t, size_t, size_t>, uint32_t> shared;  // corners that can share a vertex
  bool sawHeader = false;
  int lineNo = 0;
  // Clears the half-built mesh, so a failed result carries only its error. lineNo is captured by
  // reference and gives the line being read at the time of the call.
  auto fail = [&](const std::string& what) {
    r.mesh = {};
    r.error = fileName + ":" + std::to_string(lineNo) + ": " + what;
    return r;
  };

  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    ++lineNo;
    if (auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string s; words >> s;) w.push_back(s);
    if (w.empty()) continue;
    const std::string& kw = w[0];
    if (!sawHeader) {
      if (kw != "zbmodel") return fail("expected 'zbmodel 1' before anything else");
      if (w.size() != 2 || w[1] != "1") return fail("unsupported model version (this game reads 'zbmodel 1')");
      sawHeader = true;
      continue;
    }
    if (kw == "position" || kw == "normal") {
      Vec3 v;
      if (w.size() != 4 || !parseFloat(w[1], &v.x) || !parseFloat(w[2], &v.y) || !parseFloat(w[3], &v.z))
        return fail("'" + kw + "' needs three numbers");
      auto& list = kw == "position" ? positions : normals;
      if (list.size() >= kMaxEntries) return fail("too many " + kw + "s");
      list.push_back(v);
    } else if (kw == "uv") {
      Vec2 v;
      if (w.size() != 3 || !parseFloat(w[1], &v.x) || !parseFloat(w[2], &v.y))
        return fail("'uv' needs two numbers");
      if (uvs.size() >= kMaxEntries) return fail("too many uvs");
      uvs.push_back(v);
    } else if (kw == "face") {
      if (w.size() < 4) return fail("a face needs at least 3 corners");
      std::vector<Corner> corners;
      for (size_t i = 1; i < w.size(); ++i) {
        const std::string& c = w[i];
        Corner k;
        size_t s1 = c.find('/');
        size_t s2 = s1 == std::string::npos ? std::string::npos : c.find('/', s1 + 1);
        if (s2 != std::string::npos && c.find('/', s2 + 1) != std::string::npos)
          return fail("bad corner '" + c + "'");
        std::string ps = c.substr(0, s1);
        // The slots lie around the slashes: "3//7" gives "3", "" and "7", while "3/4" has no
        // second slash and gives "3", "4" and "".
        std::string ts = s1 == std::string::npos ? "" : c.substr(s1 + 1, s2 == std::string::npos ? std::string::npos : s2 - s1 - 1);
        std::string ns = s2 == std::string::npos ? "" : c.substr(s2 + 1);
        // parseIndex accepts an empty slot, so the empty slots that are not allowed are refused
        // here: a missing position, "3/" and "3/4/".
        if (ps.empty() || !parseIndex(ps, &k.p) || !parseIndex(ts, &k.t) || !parseIndex(ns, &k.n) ||
            (s2 != std::string::npos && ns.empty()) || (s1 != std::string::npos && s2 == std::string::npos && ts.empty()))
          return fail("bad corner '" + c + "' (use p, p/t, p//n or p/t/n)");
        // These three range checks make the "- 1" lookups below stay inside their lists.
        if (k.p > positions.size())
          return fail("position " + std::to_string(k.p) + " does not exist (" + std::to_string(positions.size()) + " so far)");
        if (k.t > uvs.size())
          return fail("uv " + std::to_string(k.t) + " does not exist (" + std::to_string(uvs.size()) + " so far)");
        if (k.n > normals.size())
          return fail("normal " + std::to_string(k.n) + " does not exist (" + std::to_string(normals.size()) + " so far)");
        corners.push_back(k);
      }
      // Newell's normal: right for any convex polygon, and the face's own for flat shading.
      Vec3 flat;
      // Sums over every edge, the modulo closing the loop from the last corner to the first. For
      // the unit square (0,0,0), (1,0,0), (1,1,0), (0,1,0) only the third edge adds anything, (1 -
      // 0) * (1 + 1) = 2 in z, which normalizes to +z.
      for (size_t i = 0; i < corners.size(); ++i) {
        Vec3 a = positions[corners[i].p - 1], b = positions[corners[(i + 1) % corners.size()].p - 1];
        flat += Vec3{(a.y - b.y) * (a.z + b.z), (a.z - b.z) * (a.x + b.x), (a.x - b.x) * (a.y + b.y)};
      }
      flat = normalize(flat);
      std::vector<uint32_t> ids;
      for (const Corner& k : corners) {
        bool flatCorner = k.n == 0;
        auto key = std::make_tuple(k.p, k.t, k.n);
        // A corner without a normal takes this face's own, so it always gets a new vertex; sharing
        // it would give a neighbouring face the wrong normal.
        if (!flatCorner) {
          if (auto it = shared.find(key); it != shared.end()) {
            ids.push_back(it->second);
            continue;
          }
        }
        if (r.mesh.vertices.size() >= kMaxEntries) return fail("too many vertices");
        MeshVertex v;
        v.position = positions[k.p - 1];
        v.uv = k.t ? uvs[k.t - 1] : Vec2{};
        v.normal = flatCorner ? flat : normalize(normals[k.n - 1]);
        uint32_t id = static_cast<uint32_t>(r.mesh.vertices.size());
        r.mesh.vertices.push_back(v);
        if (!flatCorner) shared[key] = id;
        ids.push_back(id);
      }
      // A polygon of n corners makes n - 2 triangles, so a quad adds 6 indices. The check for 3
      // corners above keeps the subtraction from wrapping.
      if (r.mesh.indices.size() + 3 * (ids.size() - 2) > 3 * kMaxEntries) return fail("too many faces");
      // A fan around the first corner: 0 1 2 3 becomes 0 1 2 and 0 2 3. This keeps the winding,
      // and fits only convex polygons.
      for (size_t i = 1; i + 1 < ids.size(); ++i)
        for (uint32_t k : {ids[0], ids[i], ids[i + 1]}) r.mesh.indices.push_back(k);
    } else {
      return fail("unknown statement '" + kw + "'");
    }
  }
  if (!sawHeader) {
    lineNo = std::max(lineNo, 1);
    return fail("empty model file (expected 'zbmodel 1')");
  }
  if (r.mesh.indices.empty()) return fail("the model has no faces");
  r.mesh.computeBounds();
  return r;
}

ModelResult loadModelFile(const std::string& path, const std::string& fileName, const AssetReader& assets) {
  // Shipped models are tens of kilobytes; the limit keeps a wrong file from filling memory.
  constexpr size_t kMaxModelBytes = 32u << 20;
  std::string text, why;
  if (assets.read(path, kMaxModelBytes, &text, &why) != AssetStatus::ok) {
    ModelResult r;
    r.error = fileName + ":0: cannot read the model file: " + why;
    return r;
  }
  try {
    return parseModelText(text, fileName);
  } catch (const std::bad_alloc&) {
    ModelResult r;
    r.error = fileName + ":0: not enough memory to load the model";
    return r;
  }
}

}  // namespace zb
