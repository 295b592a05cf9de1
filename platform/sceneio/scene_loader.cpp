/*
 * Builds a scene's objects and components from TOML text. The text is parsed, or taken from a
 * cache that outlives the load, and its [[object]] entries are made in file order, with includes
 * loading further files by recursion; then its [[set]] entries change what is there. Components
 * describe their fields to a setter that fills them from the table and refuses keys nobody asked
 * for. Object references are only noted along the way and resolved once the whole tree stands. One
 * context carries the counts, the open includes and the first error, which ends the load.
 */
#include "platform/sceneio/scene_loader.h"

#include <toml++/toml.h>

#include <filesystem>
#include <limits>
#include <map>
#include <mutex>
#include <new>
#include <set>
#include <stdexcept>

#include "platform/core/asset_reader.h"
#include "platform/core/log.h"
#include "platform/render/picture.h"
#include "platform/runtime/program.h"
#include "platform/runtime/registry.h"
#include "platform/runtime/scene.h"
#include "platform/sceneio/toml_bounds.h"

namespace zb {

namespace {

struct LoadContext;

// What one scene may cost, with every part it includes. Shipped scenes stay far inside these (their
// parts go two includes deep); a file past them is refused with its file and line instead of
// exhausting the stack, the memory or the player's patience.
constexpr size_t kMaxFileBytes = 8u << 20;
// Compared with the size of includeStack, which also holds the scene itself: with the scene and 32
// parts open the size is 33, and one more include is refused.
constexpr size_t kMaxIncludeDepth = 32;      // parts including parts
constexpr size_t kMaxIncludes = 4000;        // include entries resolved for one scene, repeats counted
constexpr size_t kMaxObjects = 50000;        // objects made for one scene, every include counted
// The root counts as one of these parents, so an object directly under it has a depth of 1.
constexpr int kMaxObjectDepth = 64;          // parents above an object

// A reference written in a file, resolved once every object exists.
struct PendingRef {
  std::string where;  // file:line
  std::string field;
  std::string path;
  SceneObject* base;  // paths are tried relative to the including object first
  std::function<bool(SceneObject*)> assign;  // false: the object has no such component
  std::string wanted;                        // component type, empty for plain objects
};

// State shared by one load, from the first parse to the last reference. A non-empty error is the
// failure flag: once it is set, setters take no more fields and the loading functions return false
// up to loadFrom.
struct LoadContext {
  Program& program;
  Scene& scene;
  std::string error;
  std::vector<PendingRef> refs;
  std::vector<std::string> includeStack;  // file names, for cycles
  // Keyed by display name, such as "parts/truck.toml". The shared pointers keep each table alive
  // for this load even if the cache across loads is emptied meanwhile.
  std::map<std::string, std::shared_ptr<const toml::table>> parsed;
  const SceneFileReader& read;
  size_t includes = 0;
  size_t objects = 0;
  bool failed() const { return !error.empty(); }
  // Keeps the first message, since later ones tend to follow from it, and returns false so that
  // callers can write return ctx.fail(...).
  bool fail(const std::string& where, const std::string& msg) {
    if (error.empty()) error = where + ": " + msg;
    return false;
  }
};

std::string at(const std::string& file, const toml::node& n) {
  return file + ":" + std::to_string(n.source().begin.line);
}

// Refuses names that could lead out of the scene folder: an absolute path, a backslash, or a "."
// or ".." step. "parts/truck" passes, "../truck" does not. Callers check this before a name is
// turned into a path.
bool safeRelativeName(const std::string& name) {
  if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos) return false;
  std::filesystem::path p(name);
  for (const auto& part : p)
    if (part == ".." || part == ".") return false;
  return true;
}

std::string sceneFile(const Program& program, const std::string& name) {
  return (std::filesystem::path(program.sceneFolder) / (name + ".toml")).string();
}

// Errors name files as the designers know them: relative to the scene folder.
std::string displayName(const std::string& name) { return name + ".toml"; }

// Accepts whole numbers as well, so a field may be written 5 or 5.0. Texts and booleans are not
// converted, and infinity and NaN are refused.
bool number(const toml::node& n, double* out) {
  if (auto i = n.value_exact<int64_t>()) {
    *out = static_cast<double>(*i);
    return true;
  }
  if (auto d = n.value_exact<double>()) {
    *out = *d;
    // Fields hold single precision: a finite double past its range would become infinity there.
    return std::isfinite(*d) && std::fabs(*d) <= std::numeric_limits<float>::max();
  }
  return false;
}

// The size is checked before out is touched, but a bad element leaves out holding the numbers
// before it. Callers must not use the result after false.
bool numbers(const toml::node& n, size_t minCount, size_t maxCount, std::vector<float>* out) {
  const toml::array* a = n.as_array();
  if (!a || a->size() < minCount || a->size() > maxCount) return false;
  out->clear();
  for (const toml::node& e : *a) {
    double d = 0;
    if (!number(e, &d)) return false;
    out->push_back(static_cast<float>(d));
  }
  return true;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Sets a component's fields from one TOML table; remembers which keys it used.
class TomlSetter : public Fields {
 public:
  // The context, table and file name are held by reference, so a setter must not outlive them. The
  // prefix goes before field names in messages and is empty for a component's own table.
  TomlSetter(LoadContext& ctx, const toml::table& table, const std::string& file, SceneObject* base,
             std::string prefix)
      : ctx_(ctx), table_(table), file_(file), base_(base), prefix_(std::move(prefix)) {}

  // Keys of the table that no field took.
  const toml::node* firstUnused(std::string* key, const std::set<std::string>& ignore) const {
    for (auto&& [k, node] : table_) {
      std::string name(k.str());
      if (ignore.count(name) || used_.count(name)) continue;
      *key = name;
      return &node;
    }
    return nullptr;
  }

  // value_exact does no conversion, so 3.0 and "3" are refused. The range is checked on the 64-bit
  // value, before the cast could change it. As with the other overloads, an absent key leaves v at
  // the value the component gave it.
  void field(const char* name, int& v) override {
    if (const toml::node* n = take(name)) {
      auto i = n->value_exact<int64_t>();
      if (!i) return bad(*n, name, "a whole number");
      if (*i < std::numeric_limits<int32_t>::min() || *i > std::numeric_limits<int32_t>::max())
        return bad(*n, name, "a whole number that fits 32 bits");
      v = static_cast<int>(*i);
    }
  }
  void field(const char* name, float& v) override {
    if (const toml::node* n = take(name)) {
      double d = 0;
      if (!number(*n, &d)) return bad(*n, name, "a number");
      v = static_cast<float>(d);
    }
  }
  void field(const char* name, bool& v) override {
    if (const toml::node* n = take(name)) {
      auto b = n->value_exact<bool>();
      if (!b) return bad(*n, name, "true or false");
      v = *b;
    }
  }
  void field(const char* name, std::string& v) override {
    if (const toml::node* n = take(name)) {
      auto s = n->value_exact<std::string>();
      if (!s) return bad(*n, name, "a text in quotes");
      v = *s;
    }
  }
  void field(const char* name, Vec2& v) override {
    std::vector<float> f;
    if (const toml::node* n = take(name)) {
      if (!numbers(*n, 2, 2, &f)) return bad(*n, name, "[x, y]");
      v = {f[0], f[1]};
    }
  }
  void field(const char* name, Vec3& v) override {
    std::vector<float> f;
    if (const toml::node* n = take(name)) {
      if (!numbers(*n, 3, 3, &f)) return bad(*n, name, "[x, y, z]");
      v = {f[0], f[1], f[2]};
    }
  }
  void field(const char* name, Vec4& v) override {
    std::vector<float> f;
    if (const toml::node* n = take(name)) {
      if (!numbers(*n, 4, 4, &f)) return bad(*n, name, "[x, y, z, w]");
      v = {f[0], f[1], f[2], f[3]};
    }
  }
  void field(const char* name, Color& v) override {
    const toml::node* n = take(name);
    if (!n) return;
    if (auto s = n->value_exact<std::string>()) {
      const std::string& t = *s;
      if ((t.size() == 7 || t.size() == 9) && t[0] == '#') {
        int c[4] = {0, 0, 0, 255};
        bool ok = true;
        // Each round reads two digits after the '#'. "#FF8000" gives 255 at i = 0, 128 at i = 2
        // and 0 at i = 4, then stops because i = 6 has no digit after it; alpha keeps its initial
        // 255. Nine characters allow a fourth round, which fills alpha.
        for (size_t i = 0; i + 1 < t.size(); i += 2) {
          int hi = hexDigit(t[i + 1]), lo = i + 2 < t.size() ? hexDigit(t[i + 2]) : -1;
          if (hi < 0 || lo < 0) ok = false;
          else c[i / 2] = hi * 16 + lo;
        }
        if (ok) {
          v = {c[0] / 255.f, c[1] / 255.f, c[2] / 255.f, c[3] / 255.f};
          return;
        }
      }
      return bad(*n, name, "a colour \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a]");
    }
    std::vector<float> f;
    if (!numbers(*n, 3, 4, &f)) return bad(*n, name, "a colour \"#RRGGBB\" or [r, g, b, a]");
    // List components are used as written, with no division by 255: [1, 0.5, 0] corresponds
    // roughly to "#FF8000". A missing alpha means fully opaque.
    v = {f[0], f[1], f[2], f.size() == 4 ? f[3] : 1.f};
  }
  void field(const char* name, Rect& v) override {
    std::vector<float> f;
    if (const toml::node* n = take(name)) {
      if (!numbers(*n, 4, 4, &f)) return bad(*n, name, "[x, y, width, height]");
      v = {f[0], f[1], f[2], f[3]};
    }
  }
  void field(const char* name, std::vector<float>& v) override {
    if (const toml::node* n = take(name)) {
      if (!numbers(*n, 0, 100000, &v)) return bad(*n, name, "a list of numbers");
    }
  }
  void field(const char* name, std::vector<std::string>& v) override {
    const toml::node* n = take(name);
    if (!n) return;
    const toml::array* a = n->as_array();
    if (!a) return bad(*n, name, "a list of texts");
    // Collected apart, so v is replaced only when all entries are texts.
    std::vector<std::string> out;
    for (const toml::node& e : *a) {
      auto s = e.value_exact<std::string>();
      if (!s) return bad(e, name, "a list of texts");
      out.push_back(*s);
    }
    v = std::move(out);
  }
  // The target may not exist yet, so a non-empty path is only noted here; v keeps its old value
  // until resolveRefs runs. An empty path clears the field at once.
  void field(const char* name, SceneObject*& v) override {
    const toml::node* n = take(name);
    if (!n) return;
    auto s = n->value_exact<std::string>();
    if (!s) return bad(*n, name, "the path of an object, in quotes");
    if (s->empty()) {
      v = nullptr;
      return;
    }
    // The address of the field itself is kept, so the component, and any list element holding the
    // field, must stay where it is until the references are resolved.
    SceneObject** slot = &v;
    ctx_.refs.push_back({at(file_, *n), prefix_ + name, *s, base_, [slot](SceneObject* o) {
                           *slot = o;
                           return true;
                         }, ""});
  }
  void field(const char* name, PictureRef& v) override {
    const toml::node* n = take(name);
    if (!n) return;
    auto s = n->value_exact<std::string>();
    if (!s) return bad(*n, name, "a picture name, in quotes");
    if (s->empty()) {
      v = nullptr;
      return;
    }
    // An unknown picture is logged but does not fail the load; the field is then null. Only a
    // value of the wrong type is an error.
    v = ctx_.program.pictures ? ctx_.program.pictures->find(*s) : nullptr;
    if (!v && ctx_.program.log) ctx_.program.log->line(at(file_, *n) + ": no picture named '" + *s + "'");
  }
  // Works like an object reference, but the path names the object that holds the component. The
  // object's components are offered to accept in order until one is taken; if none is, resolveRefs
  // reports the wanted type. An empty path leaves the field as it was.
  void componentRef(const char* name, const char* wanted, std::function<bool(Component*)> accept) override {
    const toml::node* n = take(name);
    if (!n) return;
    auto s = n->value_exact<std::string>();
    if (!s) return bad(*n, name, "the path of an object, in quotes");
    if (s->empty()) return;
    ctx_.refs.push_back({at(file_, *n), prefix_ + name, *s, base_,
                         [accept](SceneObject* o) {
                           for (auto& c : o->components())
                             if (accept(c.get())) return true;
                           return false;
                         },
                         wanted});
  }
  // Takes either one of the names or a plain number. The list of names is built up front for use
  // in the messages.
  void enumeration(const char* name, int& v, const std::vector<EnumName>& names) override {
    const toml::node* n = take(name);
    if (!n) return;
    std::string list;
    for (const EnumName& e : names) list += (list.empty() ? "" : ", ") + std::string(e.name);
    if (auto s = n->value_exact<std::string>()) {
      for (const EnumName& e : names)
        if (*s == e.name) {
          v = e.value;
          return;
        }
      return bad(*n, name, "one of " + list);
    }
    if (auto i = n->value_exact<int64_t>()) {
      // A number outside the names is kept: some roles are tested with values that name nothing.
      if (*i < std::numeric_limits<int32_t>::min() || *i > std::numeric_limits<int32_t>::max())
        return bad(*n, name, "one of " + list);
      v = static_cast<int>(*i);
      return;
    }
    bad(*n, name, "one of " + list);
  }
  // The inner setter shares the context and base but has its own table and its own record of used
  // keys. Its prefix makes messages precise: radius inside wheel is reported as 'wheel.radius'.
  void record(const char* name, const std::function<void(Fields&)>& inner) override {
    const toml::node* n = take(name);
    if (!n) return;
    const toml::table* t = n->as_table();
    if (!t) return bad(*n, name, "a table { ... }");
    TomlSetter sub(ctx_, *t, file_, base_, prefix_ + name + ".");
    inner(sub);
    sub.checkUnused({});
  }
  void recordList(const char* name, const std::function<void(size_t)>& resize,
                  const std::function<void(size_t, Fields&)>& item) override {
    const toml::node* n = take(name);
    if (!n) return;
    const toml::array* a = n->as_array();
    if (!a) return bad(*n, name, "a list of tables");
    for (const toml::node& e : *a)
      if (!e.is_table()) return bad(e, name, "a list of tables");
    // The list gets its full size before any element is read. References noted while reading one
    // element keep addresses inside it, and growing the list between elements could move them.
    resize(a->size());
    // Stops at the first failed element. Prefixes count from 0, so the second entry of wheels
    // reports its fields as 'wheels[1].radius'.
    for (size_t i = 0; i < a->size() && !ctx_.failed(); ++i) {
      TomlSetter sub(ctx_, *a->get(i)->as_table(), file_, base_,
                     prefix_ + name + "[" + std::to_string(i) + "].");
      item(i, sub);
      sub.checkUnused({});
    }
  }

  // Must run after the fields have been described, as used_ is filled by those calls. This is what
  // turns a misspelt key into an error instead of a silently kept default.
  void checkUnused(const std::set<std::string>& ignore) {
    std::string key;
    if (const toml::node* n = firstUnused(&key, ignore)) ctx_.fail(at(file_, *n), "unknown field '" + prefix_ + key + "'");
  }

 private:
  // Gives null both for an absent key and after an earlier failure, so callers leave their field
  // alone in either case. The key is marked as used before its value is checked, so a value of the
  // wrong type is not also called unknown.
  const toml::node* take(const char* name) {
    if (ctx_.failed()) return nullptr;
    const toml::node* n = table_.get(name);
    if (n) used_.insert(name);
    return n;
  }
  // Returns nothing, so the void field methods can report and leave in one statement.
  void bad(const toml::node& n, const char* name, const std::string& wanted) {
    ctx_.fail(at(file_, n), "field '" + prefix_ + name + "' wants " + wanted);
  }

  LoadContext& ctx_;
  const toml::table& table_;
  const std::string& file_;
  SceneObject* base_;
  std::string prefix_;
  std::set<std::string> used_;
};

// Scene files parsed once for the run of the program: every level includes the same parts (the
// truck, the controls, the result panel, the camera), and a retry loads its level again. An entry
// serves only the very text it was parsed from, so a file that changed is parsed anew, and only a
// file that parsed cleanly is kept: a broken one reports its error on every load. The texts kept
// are bounded; past the bound the cache starts again empty.
class ParsedFiles {
 public:
  // Bounds the source texts kept, not the memory of the tables parsed from them.
  static constexpr size_t kMaxTextBytes = 1u << 20;

  // The caller has already read the file; a hit saves the limit check and the parse, not the read.
  // The shared pointer stays valid after the entry is replaced or cleared.
  std::shared_ptr<const toml::table> find(const std::string& path, const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = entries_.find(path);
    if (it == entries_.end() || it->second.text != text) return nullptr;
    return it->second.doc;
  }

  void keep(const std::string& path, const std::string& text, std::shared_ptr<const toml::table> doc) {
    // A text larger than the whole bound could not fit even in an empty cache, so it must not push
    // the others out.
    if (text.size() > kMaxTextBytes) return;
    std::lock_guard<std::mutex> lock(mutex_);
    if (auto it = entries_.find(path); it != entries_.end()) {
      // The old text is taken off the count before the bound is tested, so replacing a file does
      // not count it twice.
      bytes_ -= it->second.text.size();
      entries_.erase(it);
    }
    // With 900000 bytes kept, a text of 200000 would make 1100000, past the bound of 1048576; the
    // cache is emptied and then holds just the new 200000.
    if (bytes_ + text.size() > kMaxTextBytes) {
      entries_.clear();
      bytes_ = 0;
    }
    entries_.emplace(path, Entry{text, std::move(doc)});
    bytes_ += text.size();
  }

  size_t clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    const size_t n = entries_.size();
    entries_.clear();
    bytes_ = 0;
    return n;
  }

 private:
  struct Entry {
    std::string text;
    std::shared_ptr<const toml::table> doc;
  };
  std::mutex mutex_;
  std::map<std::string, Entry> entries_;
  size_t bytes_ = 0;
};

// Created on first use, which the language makes safe against threads arriving together, and
// shared by all loads in the process.
ParsedFiles& parsedFiles() {
  static ParsedFiles files;
  return files;
}

// Looks in this load's tables, then in the cache across loads, and parses only if both miss.
// Either way the table ends up in ctx.parsed, so a file has one content for the whole load even if
// it changes on disk meanwhile. Returns null with the error set on failure.
std::shared_ptr<const toml::table> parseFile(LoadContext& ctx, const std::string& path, const std::string& text,
                                             const std::string& where) {
  if (auto it = ctx.parsed.find(path); it != ctx.parsed.end()) return it->second;
  if (auto kept = parsedFiles().find(path, text)) {
    ctx.parsed[path] = kept;
    return kept;
  }
  int line = 0;
  std::string what;
  // Checked before the parser sees the text. A cached table needs no second check, because its
  // identical text passed here when it was first parsed.
  if (!checkTomlLimits(text, TomlLimits{}, &line, &what)) {
    ctx.fail(path + ":" + std::to_string(line), what);
    return nullptr;
  }
  try {
    auto t = std::make_shared<const toml::table>(toml::parse(text, path));
    ctx.parsed[path] = t;
    parsedFiles().keep(path, text, t);
    return t;
  } catch (const toml::parse_error& e) {
    ctx.fail(path + ":" + std::to_string(e.source().begin.line), std::string(e.description()));
    return nullptr;
  }
}

// Adds a child within the scene's object count and depth; false (with the error set) past them.
SceneObject* addObject(LoadContext& ctx, SceneObject* parent, const std::string& name, const std::string& where) {
  if (++ctx.objects > kMaxObjects) {
    ctx.fail(where, "the scene makes more than " + std::to_string(kMaxObjects) + " objects (with its includes)");
    return nullptr;
  }
  int depth = 0;
  // Starts at the parent itself, so this is the number of ancestors the new object will have: 64
  // is still accepted, 65 is refused.
  for (SceneObject* p = parent; p; p = p->parent()) ++depth;
  if (depth > kMaxObjectDepth) {
    ctx.fail(where, "objects nest deeper than " + std::to_string(kMaxObjectDepth) + " parents");
    return nullptr;
  }
  return parent->addChild(name);
}

// Looks below the base first, then from the root. A part included twice thus finds its own wheel
// in each copy, as long as each copy has its own wrapper object, and can still name objects
// elsewhere in the scene. Null when neither search finds the path.
SceneObject* resolvePath(Scene& scene, SceneObject* base, const std::string& path) {
  if (base && base != &scene.root())
    if (SceneObject* o = base->find(path)) return o;
  return scene.root().find(path);
}

// Keys that are absent leave the object's own values in place. Used for plain objects and for the
// wrapper of a named include.
bool readTransform(LoadContext& ctx, const toml::table& t, const std::string& file, SceneObject& o) {
  static const char* const kKeys[] = {"position", "rotation", "scale"};
  for (const char* key : kKeys) {
    const toml::node* n = t.get(key);
    if (!n) continue;
    std::vector<float> f;
    if (!numbers(*n, 3, 3, &f)) return ctx.fail(at(file, *n), std::string("'") + key + "' wants [x, y, z]");
    Vec3 v{f[0], f[1], f[2]};
    // The first letter tells the three keys apart; a key added to kKeys with another letter would
    // be taken as a scale.
    if (key[0] == 'p') o.setLocalPosition(v);
    else if (key[0] == 'r') o.setLocalRotation(v);
    else o.setLocalScale(v);
  }
  if (const toml::node* n = t.get("shown")) {
    auto b = n->value_exact<bool>();
    if (!b) return ctx.fail(at(file, *n), "'shown' wants true or false");
    o.setShown(*b);
  }
  return true;
}

// The ignore set names the keys the loader reads itself, such as type, which the component never
// asks for and which would otherwise count as unknown. Keys not in the table are left alone, so
// the same function serves both new components and [[set]].
bool applyFields(LoadContext& ctx, Component& c, const toml::table& t, const std::string& file, SceneObject* base,
                 const std::set<std::string>& ignore) {
  TomlSetter setter(ctx, t, file, base, "");
  c.describe(setter);
  if (ctx.failed()) return false;
  setter.checkUnused(ignore);
  return !ctx.failed();
}

// Declared ahead because loading is mutually recursive: loadObjects calls loadObjectEntry, which
// calls includeFile, which calls loadObjects for the part.
bool loadObjects(LoadContext& ctx, const toml::table& doc, const std::string& file, SceneObject* base);

bool includeFile(LoadContext& ctx, const std::string& name, const std::string& where, SceneObject* base) {
  if (!safeRelativeName(name)) return ctx.fail(where, "include '" + name + "' must be a scene part name like parts/truck");
  std::string shown = displayName(name);
  // The stack holds the files open right now, not all those seen so far. The same part may appear
  // twice side by side, but a part that includes itself, directly or through others, is stopped
  // here.
  for (const std::string& open : ctx.includeStack)
    if (open == shown) return ctx.fail(where, "include cycle: '" + name + "' is already being included");
  if (ctx.includeStack.size() > kMaxIncludeDepth)
    return ctx.fail(where, "includes nest deeper than " + std::to_string(kMaxIncludeDepth) + " parts");
  // Counts repeats too, because a part parsed once still makes its objects anew at each include:
  // ten entries for a part that itself has ten includes add up to 110.
  if (++ctx.includes > kMaxIncludes)
    return ctx.fail(where, "the scene includes parts more than " + std::to_string(kMaxIncludes) + " times");
  std::shared_ptr<const toml::table> doc;
  if (auto it = ctx.parsed.find(shown); it != ctx.parsed.end()) {
    doc = it->second;  // a part included again is read and checked once
  } else {
    std::string text, why;
    bool missing = false;
    if (!ctx.read(name, &text, &missing, &why)) {
      if (missing) return ctx.fail(where, "no scene part '" + name + "'");
      return ctx.fail(where, "cannot read scene part '" + name + "': " + why);
    }
    doc = parseFile(ctx, shown, text, where);
  }
  if (!doc) return false;
  ctx.includeStack.push_back(shown);
  bool ok = loadObjects(ctx, *doc, shown, base);
  // Popped whether or not the part loaded, so the stack again describes the including file.
  ctx.includeStack.pop_back();
  return ok;
}

// Handles one [[object]] entry, which is either an object with components or an include, never
// both. Unknown keys are refused before anything is made.
bool loadObjectEntry(LoadContext& ctx, const toml::table& t, const std::string& file, SceneObject* base) {
  std::string where = file + ":" + std::to_string(t.source().begin.line);
  static const std::set<std::string> kObjectKeys = {"name", "parent", "shown", "position", "rotation",
                                                    "scale", "component", "include"};
  for (auto&& [k, node] : t)
    if (!kObjectKeys.count(std::string(k.str())))
      return ctx.fail(at(file, node), "unknown object key '" + std::string(k.str()) + "'");

  SceneObject* parent = base;
  if (const toml::node* p = t.get("parent")) {
    auto s = p->value_exact<std::string>();
    if (!s) return ctx.fail(at(file, *p), "'parent' wants the path of an earlier object");
    // Resolved at once, unlike references in fields, because the child is attached right away; the
    // parent must therefore already exist. An empty path means the base of this file.
    parent = s->empty() ? base : resolvePath(ctx.scene, base, *s);
    if (!parent) return ctx.fail(at(file, *p), "no object '" + *s + "' to be the parent (objects must come before their children)");
  }

  const toml::node* nameNode = t.get("name");
  std::string name;
  if (nameNode) {
    auto s = nameNode->value_exact<std::string>();
    if (!s || s->empty() || s->find('/') != std::string::npos)
      return ctx.fail(at(file, *nameNode), "'name' wants a text without '/'");
    name = *s;
  }

  if (const toml::node* inc = t.get("include")) {
    auto s = inc->value_exact<std::string>();
    if (!s) return ctx.fail(at(file, *inc), "'include' wants a scene part name in quotes");
    if (t.get("component")) return ctx.fail(where, "an include entry holds no components; add them with [[set]] or a new object");
    // Without a name the part's objects go straight under the parent. With one, a wrapper object
    // is made, carries the transform and becomes the base from which the part resolves its paths.
    SceneObject* into = parent;
    if (!name.empty()) {
      into = addObject(ctx, parent, name, where);
      if (!into || !readTransform(ctx, t, file, *into)) return false;
    } else if (t.get("position") || t.get("rotation") || t.get("scale") || t.get("shown")) {
      return ctx.fail(where, "an include moved or hidden as a whole needs a 'name' for its wrapper object");
    }
    return includeFile(ctx, *s, at(file, *inc), into);
  }

  if (name.empty()) return ctx.fail(where, "every object needs a 'name'");
  SceneObject* o = addObject(ctx, parent, name, where);
  if (!o || !readTransform(ctx, t, file, *o)) return false;

  if (const toml::node* comps = t.get("component")) {
    const toml::array* a = comps->as_array();
    if (!a) return ctx.fail(at(file, *comps), "'component' must be written [[object.component]]");
    for (const toml::node& cn : *a) {
      const toml::table* ct = cn.as_table();
      if (!ct) return ctx.fail(at(file, cn), "'component' must be written [[object.component]]");
      const toml::node* typeNode = ct->get("type");
      auto type = typeNode ? typeNode->value_exact<std::string>() : std::nullopt;
      if (!type) return ctx.fail(at(file, cn), "a component needs a 'type'");
      // A program without a registry knows no component types, so any type fails here.
      std::unique_ptr<Component> c = ctx.program.registry ? ctx.program.registry->make(*type) : nullptr;
      if (!c) return ctx.fail(at(file, *typeNode), "unknown component '" + *type + "'");
      // The object owns the component from here on; the raw pointer is only for filling its
      // fields.
      Component* raw = o->addComponent(std::move(c));
      // Paths in the fields start from the base of this file, not from the object that holds the
      // component.
      if (!applyFields(ctx, *raw, *ct, file, base, {"type"})) return false;
    }
  }
  return true;
}

// Changes fields of a component that already exists, typically one from an included part. Keys not
// given keep the values set so far.
bool applySet(LoadContext& ctx, const toml::table& t, const std::string& file, SceneObject* base) {
  std::string where = file + ":" + std::to_string(t.source().begin.line);
  const toml::node* on = t.get("object");
  const toml::node* cn = t.get("component");
  auto objPath = on ? on->value_exact<std::string>() : std::nullopt;
  auto type = cn ? cn->value_exact<std::string>() : std::nullopt;
  if (!objPath || !type) return ctx.fail(where, "[[set]] needs 'object' (a path) and 'component' (a type)");
  SceneObject* o = resolvePath(ctx.scene, base, *objPath);
  if (!o) return ctx.fail(at(file, *on), "no object '" + *objPath + "'");
  int index = 0;
  if (const toml::node* in = t.get("index")) {
    auto i = in->value_exact<int64_t>();
    if (!i || *i < 0 || *i > std::numeric_limits<int32_t>::max())
      return ctx.fail(at(file, *in), "'index' wants a whole number from 0");
    index = static_cast<int>(*i);
  }
  for (auto& c : o->components()) {
    if (*type != c->typeName()) continue;
    // Counts down over components of the wanted type only. With index = 1 the first match is
    // skipped, as 1 > 0, and the second is used, as 0 > 0 is false; without an index the first
    // match is used.
    if (index-- > 0) continue;
    return applyFields(ctx, *c, t, file, base, {"object", "component", "index"});
  }
  // Also reached when the type exists but index is past the last component of that type.
  return ctx.fail(at(file, *cn), "object '" + *objPath + "' has no component '" + *type + "'");
}

// Checks the sections before making any object. Requiring arrays of tables here is what allows the
// loops below to dereference as_table without a test.
bool loadObjects(LoadContext& ctx, const toml::table& doc, const std::string& file, SceneObject* base) {
  for (auto&& [k, node] : doc) {
    std::string key(k.str());
    if (key != "object" && key != "set")
      return ctx.fail(at(file, node), "unknown section '" + key + "' (a scene holds [[object]] and [[set]])");
    if (!node.is_array_of_tables())
      return ctx.fail(at(file, node), "'" + key + "' must be written [[" + key + "]]");
  }
  // Objects first, in file order, then the changes to included pieces.
  if (const toml::array* objs = doc.get_as<toml::array>("object"))
    for (const toml::node& n : *objs)
      if (!loadObjectEntry(ctx, *n.as_table(), file, base)) return false;
  // A part applies its own changes while it is being included, so those of the including file come
  // later and win where both set the same field.
  if (const toml::array* sets = doc.get_as<toml::array>("set"))
    for (const toml::node& n : *sets)
      if (!applySet(ctx, *n.as_table(), file, base)) return false;
  return true;
}

// Runs after the whole tree is built, so a reference may name an object that comes later or sits
// in another part. Paths are resolved in the order they were noted, so where two assign the same
// field the later one stays.
bool resolveRefs(LoadContext& ctx) {
  for (PendingRef& r : ctx.refs) {
    SceneObject* o = resolvePath(ctx.scene, r.base, r.path);
    if (!o) return ctx.fail(r.where, "field '" + r.field + "' names no object '" + r.path + "'");
    if (!r.assign(o))
      return ctx.fail(r.where, "field '" + r.field + "': object '" + r.path + "' has no " + r.wanted);
  }
  return true;
}

bool loadFrom(Program& program, const std::string& text, const std::string& path, const SceneFileReader& read,
              Scene& scene, std::string* error) {
  // Filled by position: the empty braces are error, refs, includeStack and parsed. A member added
  // before read must be added here too.
  LoadContext ctx{program, scene, {}, {}, {}, {}, read};
  bool ok = false;
  try {
    // The scene counts as open from the start, so a part that includes the scene itself is
    // reported as a cycle.
    ctx.includeStack.push_back(path);
    auto doc = parseFile(ctx, path, text, path);
    // Each step runs only if the one before succeeded; references are not touched after a failed
    // load.
    ok = doc && loadObjects(ctx, *doc, path, &scene.root()) && resolveRefs(ctx);
  } catch (const std::bad_alloc&) {
    // The half-built scene is dropped by the caller; the one playing now is untouched.
    ctx.error.clear();
    ctx.fail(path + ":0", "not enough memory to load the scene");
  } catch (const std::length_error&) {
    // Containers throw this when asked for more than they can ever hold, so it is reported like
    // running out of memory. The error is cleared first because fail would keep an earlier
    // message.
    ctx.error.clear();
    ctx.fail(path + ":0", "not enough memory to load the scene");
  }
  if (!ok && error) *error = ctx.error;
  return ok;
}

}  // namespace

// Returns how many files were dropped. A load in progress is not disturbed, as it shares ownership
// of its tables.
size_t forgetParsedSceneFiles() { return parsedFiles().clear(); }

bool sceneExists(const Program& program, const std::string& name) {
  // The name is checked first, so a refused one never reaches the asset reader.
  return safeRelativeName(name) && program.assetReader().exists(sceneFile(program, name));
}

// The folder is copied, so a later change to the program's folder does not affect this reader. The
// asset reader is kept by address and must outlive the returned function.
SceneFileReader sceneFolderReader(const Program& program) {
  std::string folder = program.sceneFolder;
  const AssetReader* assets = &program.assetReader();
  return [folder, assets](const std::string& name, std::string* text, bool* missing, std::string* why) {
    std::string path = (std::filesystem::path(folder) / (name + ".toml")).string();
    AssetStatus status = assets->read(path, kMaxFileBytes, text, why);
    *missing = status == AssetStatus::missing;
    // False covers both a missing file and one that could not be read; the missing flag lets the
    // caller word the two differently.
    return status == AssetStatus::ok;
  };
}

bool loadSceneFrom(Program& program, const std::string& name, const SceneFileReader& read, Scene& scene,
                   std::string* error) {
  // Stricter than for includes: a name with '/' such as "parts/truck" can be included but not
  // loaded as a scene.
  if (!safeRelativeName(name) || name.find('/') != std::string::npos) {
    if (error) *error = name + ":0: not a scene name";
    return false;
  }
  std::string text, why;
  bool missing = false;
  if (!read(name, &text, &missing, &why)) {
    if (error)
      *error = displayName(name) + ":0: " + (missing ? "no scene named '" + name + "'" : "cannot read the scene: " + why);
    return false;
  }
  return loadFrom(program, text, displayName(name), read, scene, error);
}

bool loadSceneFile(Program& program, const std::string& name, Scene& scene, std::string* error) {
  return loadSceneFrom(program, name, sceneFolderReader(program), scene, error);
}

// The main text comes from the caller, while its includes are still read from the scene folder.
// sourceName stands for the file in messages, in the cycle check and as the cache key.
bool loadSceneText(Program& program, const std::string& text, const std::string& sourceName, Scene& scene,
                   std::string* error) {
  return loadFrom(program, text, sourceName, sceneFolderReader(program), scene, error);
}

}  // namespace zb
