// Keeps one object shown exactly while another is (the dashboard with the controls).
// Keeps one object shown exactly while another is: the truck's dashboard goes with the in-level
// controls, so it leaves the screen with them when the level ends. It sits on a third object that
// stays shown, since a hidden object runs no steps. The two are named by path from the scene's
// root and looked up as the scene runs, so a scene without a truck (or without controls) simply
// has nothing to follow.
#pragma once

#include <string>

#include "platform/runtime/component.h"

namespace zb {

class ShowWith : public Component {
  ZB_COMPONENT(ShowWith)
 public:
  std::string source;
  std::string target;
  void describe(Fields& f) override;
  void start() override { frame(); }
  void frame() override;
};

}  // namespace zb
