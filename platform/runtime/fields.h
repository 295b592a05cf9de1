// Fields of a component that a scene file can set: each component lists them once in describe().
#pragma once

#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/picture.h"

namespace zb {

class SceneObject;
class Component;

struct EnumName {
  const char* name;
  int value;
};

// A visitor over a component's fields. The scene loader sets them from text; tools list them.
class Fields {
 public:
  virtual ~Fields() = default;
  virtual void field(const char* name, int& v) = 0;
  virtual void field(const char* name, float& v) = 0;
  virtual void field(const char* name, bool& v) = 0;
  virtual void field(const char* name, std::string& v) = 0;
  virtual void field(const char* name, Vec2& v) = 0;
  virtual void field(const char* name, Vec3& v) = 0;
  virtual void field(const char* name, Vec4& v) = 0;
  virtual void field(const char* name, Color& v) = 0;
  virtual void field(const char* name, Rect& v) = 0;
  virtual void field(const char* name, std::vector<float>& v) = 0;
  virtual void field(const char* name, std::vector<std::string>& v) = 0;
  // A reference to another object, written as its path in the scene.
  virtual void field(const char* name, SceneObject*& v) = 0;
  // A named picture resource.
  virtual void field(const char* name, PictureRef& v) = 0;
  // A reference to a component, written as the path of the object that carries it. `accept`
  // takes a candidate and returns true when it is of the wanted type.
  virtual void componentRef(const char* name, const char* wanted,
                            std::function<bool(Component*)> accept) = 0;
  // An enumeration, written as a member name (or its number).
  virtual void enumeration(const char* name, int& v, const std::vector<EnumName>& names) = 0;
  // A nested record, written as an inline table.
  virtual void record(const char* name, const std::function<void(Fields&)>& inner) = 0;
  // A list of records, written as an array of tables. `resize` is called with the count first.
  virtual void recordList(const char* name, const std::function<void(size_t)>& resize,
                          const std::function<void(size_t, Fields&)>& item) = 0;

  // (Objects are not components; the first test keeps the second from looking into an incomplete
  // SceneObject while overloads are weighed.)
  template <class T>
    requires(!std::is_same_v<T, SceneObject>) && std::is_base_of_v<Component, T>
  void field(const char* name, T*& v) {
    componentRef(name, T::kTypeName, [&v](Component* c) {
      if (auto* t = dynamic_cast<T*>(c)) {
        v = t;
        return true;
      }
      return false;
    });
  }

  template <class E>
    requires std::is_enum_v<E>
  void field(const char* name, E& v, const std::vector<EnumName>& names) {
    int i = static_cast<int>(v);
    enumeration(name, i, names);
    v = static_cast<E>(i);
  }
};

}  // namespace zb
