#include "app/scene_prefetch.h"

#include <algorithm>
#include <deque>
#include <set>
#include <string_view>

#include "platform/render/picture.h"

namespace zb {

namespace {

bool plainName(std::string_view s) {
  if (s.empty() || s.size() > kPrefetchMaxNameLength || s.find("..") != std::string_view::npos) return false;
  return std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
  });
}

// A part's name as the loader takes it: plain names joined by '/', nothing that climbs out.
bool partName(std::string_view s) {
  if (s.empty() || s.size() > kPrefetchMaxNameLength) return false;
  size_t start = 0;
  for (;;) {
    const size_t slash = s.find('/', start);
    const std::string_view piece = s.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (!plainName(piece) || piece == ".") return false;
    if (slash == std::string_view::npos) return true;
    start = slash + 1;
  }
}

// Calls `quoted(key, value)` for every one-line double-quoted string of `text` without escapes;
// `key` is what stands before the '=' on that line. Comments and other strings are passed over.
template <class F>
void eachQuoted(const std::string& text, F&& quoted) {
  size_t lineStart = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n') {
      lineStart = i + 1;
    } else if (c == '#') {
      const size_t end = text.find('\n', i);
      if (end == std::string::npos) return;
      i = end - 1;
    } else if (c == '\'') {  // a literal string: skipped whole, so a '"' in it starts nothing
      const size_t end = text.find_first_of("'\n", i + 1);
      if (end == std::string::npos) return;
      i = text[end] == '\n' ? end - 1 : end;
    } else if (c == '"') {
      const size_t end = text.find_first_of("\"\\\n", i + 1);
      if (end == std::string::npos) return;
      if (text[end] == '"') {
        std::string_view before(text.data() + lineStart, i - lineStart);
        const size_t eq = before.rfind('=');
        std::string_view key = eq == std::string_view::npos ? std::string_view() : before.substr(0, eq);
        while (!key.empty() && (key.back() == ' ' || key.back() == '\t')) key.remove_suffix(1);
        while (!key.empty() && (key.front() == ' ' || key.front() == '\t')) key.remove_prefix(1);
        quoted(key, std::string_view(text.data() + i + 1, end - i - 1));
        i = end;
      } else {
        // An escape or an unclosed string: the rest of the line is not read as names.
        const size_t eol = text.find('\n', end);
        if (eol == std::string::npos) return;
        i = eol - 1;
      }
    }
  }
}

}  // namespace

std::vector<std::string> quotedSceneNames(const SceneFileReader& read, const std::string& scene) {
  std::vector<std::string> names;
  std::set<std::string, std::less<>> seen, files;
  std::deque<std::string> toRead;
  if (plainName(scene)) toRead.push_back(scene);
  while (!toRead.empty() && files.size() < kPrefetchMaxFiles) {
    std::string file = std::move(toRead.front());
    toRead.pop_front();
    if (!files.insert(file).second) continue;
    std::string text, why;
    bool missing = false;
    if (!read(file, &text, &missing, &why)) continue;  // the loader says what is wrong with it
    eachQuoted(text, [&](std::string_view key, std::string_view value) {
      if (key == "include") {
        if (partName(value) && !files.count(value)) toRead.emplace_back(value);
        return;
      }
      if (names.size() >= kPrefetchMaxNames || !plainName(value) || seen.count(value)) return;
      seen.emplace(value);
      names.emplace_back(value);
    });
  }
  return names;
}

size_t prefetchScenePictures(const SceneFileReader& read, const std::string& scene, PictureStore& pictures) {
  size_t found = 0;
  for (const std::string& name : quotedSceneNames(read, scene))
    if (pictures.find(name)) ++found;
  return found;
}

}  // namespace zb
