// Scene objects: a named node in the scene tree with a local transform, children and components.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/runtime/component.h"

namespace zb {

class Scene;

class SceneObject {
 public:
  explicit SceneObject(std::string name) : name_(std::move(name)) {}
  ~SceneObject();
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;

  const std::string& name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }
  // "a/b/c" from the scene root.
  std::string path() const;
  // Appends the path to `out`, in its storage (no string of its own per level).
  void appendPath(std::string& out) const;

  // Shown or hidden as a whole: a hidden object, or one under a hidden parent, draws nothing,
  // takes no touches and runs no steps.
  bool shownSelf() const { return shown_; }
  bool shown() const;  // this object and all its parents
  void setShown(bool on);

  SceneObject* parent() const { return parent_; }
  const std::vector<std::unique_ptr<SceneObject>>& children() const { return children_; }
  SceneObject* addChild(std::unique_ptr<SceneObject> child);
  SceneObject* addChild(std::string name) { return addChild(std::make_unique<SceneObject>(std::move(name))); }
  // A direct child by name, or a descendant by a relative path "a/b".
  SceneObject* find(std::string_view path) const;
  // The first descendant (depth first, this object excluded) with that name.
  SceneObject* findDescendant(std::string_view name) const;

  // Local transform, relative to the parent; rotation as Euler angles in degrees.
  Vec3 localPosition() const { return position_; }
  Vec3 localRotation() const;
  Vec3 localScale() const { return scale_; }
  void setLocalPosition(Vec3 p) { position_ = p; ++transformVersion_; }
  void setLocalRotation(Vec3 eulerDeg) {
    rotation_ = eulerDeg;
    hasQuat_ = false;
    hasEuler_ = true;
    ++transformVersion_;
  }
  void setLocalScale(Vec3 s) { scale_ = s; ++transformVersion_; }
  // Physics writes orientation as a quaternion; the Euler view is derived on request.
  void setLocalRotationQuat(Quat q);
  Quat localRotationQuat() const;
  Mat4 localMatrix() const;
  Mat4 worldMatrix() const;
  Vec3 worldPosition() const;
  Quat worldRotation() const;
  Vec3 forward() const { return worldRotation().rotate({0, 0, 1}); }
  // Places the object at a world position and orientation, whatever its parents are.
  void setWorldPose(Vec3 position, Quat rotation);
  unsigned long transformVersion() const { return transformVersion_; }
  // The sum of this object's and its parents' transform versions. Versions only grow, so any
  // move, turn or scale on the way up shows as a new sum.
  unsigned long transformStamp() const;

  // Components, in the order they were added.
  template <class T, class... Args>
  T* add(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    addComponent(std::move(c));
    return raw;
  }
  Component* addComponent(std::unique_ptr<Component> c);
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  template <class T>
  T* get() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  // This object first, then descendants depth first.
  template <class T>
  T* getInChildren() const {
    if (T* t = get<T>()) return t;
    for (auto& ch : children_)
      if (T* t = ch->getInChildren<T>()) return t;
    return nullptr;
  }
  template <class T>
  void getAllInChildren(std::vector<T*>& out) const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    for (auto& ch : children_) ch->getAllInChildren<T>(out);
  }
  template <class T>
  T* getInParent() const {
    for (const SceneObject* o = this; o; o = o->parent_)
      if (T* t = o->get<T>()) return t;
    return nullptr;
  }

  Scene* scene() const { return scene_; }
  Runtime* runtime() const;

 private:
  friend class Scene;
  void attach(Scene* scene, Runtime* rt);
  std::string name_;
  bool shown_ = true;
  mutable bool shownKept_ = false;           // shown(), as of the scene's shownVersion_
  mutable unsigned long shownKeptAt_ = 0;  // 0: not kept
  SceneObject* parent_ = nullptr;
  Scene* scene_ = nullptr;
  Runtime* runtime_ = nullptr;
  std::vector<std::unique_ptr<SceneObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  Vec3 position_;
  mutable Vec3 rotation_;
  Vec3 scale_{1, 1, 1};
  // The rotation as a quaternion: written by physics, or made from the Euler angles when first
  // asked for after they were set. The Euler angles of a quaternion written by physics (every
  // wheel, every step) are likewise made only when asked for.
  mutable bool hasQuat_ = false;
  mutable bool hasEuler_ = true;
  mutable Quat quat_;
  unsigned long transformVersion_ = 0;
  // The world matrix and rotation as last worked out, and the sum of their transform stamp.
  void forgetWorld();
  mutable Mat4 world_;
  mutable Quat worldRotation_;
  mutable unsigned long worldAt_ = 0, worldRotationAt_ = 0;
};

}  // namespace zb
