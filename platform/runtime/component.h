// The base of every piece of game logic attached to a scene object, with its entry points.
#pragma once

#include <string>
#include <type_traits>
#include <typeinfo>

#include "platform/core/math.h"
#include "platform/runtime/fields.h"

namespace zb {

class SceneObject;
class Runtime;
class Program;
class Gui;
class Collider;
class RenderImage;

// What physics reports about the other side of a trigger overlap or a new contact.
struct Contact {
  Collider* otherCollider = nullptr;
  SceneObject* otherObject = nullptr;  // the object that owns the other collider
  Vec3 point;
  Vec3 normal;
  float impulse = 0;
};

// Names the component type in scene files; the string is the class name, so they cannot drift.
#define ZB_COMPONENT(Class)                                   \
 public:                                                      \
  static constexpr const char* kTypeName = #Class;            \
  const char* typeName() const override { return kTypeName; } \
  ZB_COMPONENT_ENTRIES(Class)                                 \
                                                              \
 private:

// For the few components whose scene name is qualified (two components share a class name).
#define ZB_COMPONENT_NAMED(Class, Name)                       \
 public:                                                      \
  static constexpr const char* kTypeName = Name;              \
  const char* typeName() const override { return kTypeName; } \
  ZB_COMPONENT_ENTRIES(Class)                                 \
                                                              \
 private:

// Which per-frame entry points the class (or a base below Component) writes itself, so that the
// loop calls only those. A class derived from this one without its own macro gets all of them.
#define ZB_COMPONENT_ENTRIES(Class)                                                                    \
  unsigned entries() const override {                                                                \
    if (typeid(*this) != typeid(Class)) return zb::Component::kAllEntries;                           \
    return (std::is_same_v<decltype(&Class::frame), void (zb::Component::*)()> ? 0u : kFrameEntry) |     \
           (std::is_same_v<decltype(&Class::lateFrame), void (zb::Component::*)()> ? 0u : kLateEntry) | \
           (std::is_same_v<decltype(&Class::physicsStep), void (zb::Component::*)()> ? 0u : kPhysicsEntry) | \
           (std::is_same_v<decltype(&Class::gui), void (zb::Component::*)(zb::Gui&)> ? 0u : kGuiEntry);  \
  }

class Component {
 public:
  virtual ~Component() = default;
  virtual const char* typeName() const = 0;
  // Lists the fields that scene files set.
  virtual void describe(Fields&) {}

  // Entry points, called by the frame loop (see Runtime for the order).
  virtual void start() {}                        // before the first frame step
  virtual void frame() {}                        // every frame while active
  virtual void lateFrame() {}                    // after timers and tasks (camera follow)
  virtual void gui(Gui&) {}                      // every GUI pass while active
  virtual void physicsStep() {}                  // every fixed physics step
  virtual void triggerStay(const Contact&) {}    // every physics step inside a trigger
  virtual void contactBegin(const Contact&) {}   // once per new contact
  // After the camera rendered: reads `source`, writes `destination`. Only on camera objects.
  virtual void afterRender(RenderImage& source, RenderImage& destination);
  virtual bool hasAfterRender() const { return false; }
  // Called when the object is switched off or the component disabled, and when it is destroyed
  // while active; effects free their buffers here.
  virtual void disabled() {}

  // The entry points above that the loop calls each frame or step: an empty one inherited from
  // here is skipped. A component declared with ZB_COMPONENT names its own; any other gets all.
  static constexpr unsigned kFrameEntry = 1, kLateEntry = 2, kPhysicsEntry = 4, kGuiEntry = 8;
  static constexpr unsigned kAllEntries = kFrameEntry | kLateEntry | kPhysicsEntry | kGuiEntry;
  virtual unsigned entries() const { return kAllEntries; }

  SceneObject& object() const { return *object_; }
  Runtime& rt() const { return *runtime_; }
  Program& program() const;

  // A disabled component runs no entry points but stays attached.
  bool enabled() const { return enabled_; }
  void setEnabled(bool on);
  // Enabled and on an object that is shown with all its parents.
  bool active() const;
  bool started() const { return started_; }

 private:
  friend class SceneObject;
  friend class Runtime;
  SceneObject* object_ = nullptr;
  Runtime* runtime_ = nullptr;
  bool enabled_ = true;
  bool started_ = false;
  bool wasActive_ = false;  // for disabled() notifications
  // Which of the loop's lists the component belongs to, found once when the loop first meets it.
  bool kindsKnown_ = false;
  unsigned kinds_ = 0;
};

}  // namespace zb
