// Keyed transform clips of our own, authored in scene files and played by name. A clip moves the
// object's local position and rotation; a collider on the object then moves as a kinematic body,
// so an animated barrier pushes and hits what it meets.
//
// Interpolation is linear between keys: position per axis, rotation per Euler axis in degrees (so
// a key from 0 to 360 turns a full circle). A key that leaves out position (or rotation) does not
// drive that channel; the neighbouring keys that set it do.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "platform/runtime/component.h"

namespace zb {

class Animation : public Component {
  ZB_COMPONENT(Animation)
 public:
  struct Key {
    float time = 0;  // seconds from the clip's start
    Vec3 position = unset();
    Vec3 rotation = unset();  // Euler degrees, as SceneObject::setLocalRotation takes them
  };
  struct Clip {
    std::string name;
    float length = 1;  // seconds; a looping clip wraps here, a non-looping one ends here
    bool loop = false;
    std::vector<Key> keys;
  };

  std::vector<Clip> clips;
  std::string playAutomatically;  // clip started at start(); empty: none

  void describe(Fields& f) override;
  void start() override;
  void frame() override;  // advances by the scaled frame time, so a pause freezes the clip

  // Starts the named clip from time 0 (and shows its first pose at once). An unknown name is
  // logged once and changes nothing. Returns whether a clip started.
  bool play(const std::string& name);
  // Stops every clip; the object keeps the pose it has now.
  void stop();
  bool isPlaying() const { return playing_ >= 0; }
  // The playing clip's name, empty when none plays.
  const std::string& playingClip() const;
  float clipTime() const { return time_; }

  static Vec3 unset();
  static bool isSet(Vec3 v);

 private:
  void show(const Clip& clip, float t);
  int playing_ = -1;
  float time_ = 0;
  std::set<std::string> unknownLogged_;
};

}  // namespace zb
