// The in-level camera button: a touch on its image cycles the rig's view.
#pragma once

#include <string>

#include "platform/runtime/component.h"

namespace zb {

class CameraRig;

class CameraSwitch : public Component {
  ZB_COMPONENT(CameraSwitch)
 public:
  SceneObject* button = nullptr;  // the object whose overlay image is the camera button
  CameraRig* rig = nullptr;       // the rig to cycle; the one on this object when not set
  std::string key = "C";          // the desktop runner's key for the same

  void describe(Fields& f) override;
  void start() override;
  void frame() override;

 private:
  bool pressed() const;
};

}  // namespace zb
