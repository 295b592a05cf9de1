// Car crash (araba carpma): the truck's contacts; the goal wins, a hard hit loses.
// The truck's contact reporter: staying in the goal wins, touching anything but the ground or a
// harmless boundary loses with "Crashed !!".
#pragma once

#include "platform/runtime/component.h"

namespace zb {

class LevelManager;

class arabacarpma : public Component {
  ZB_COMPONENT(arabacarpma)
 public:
  LevelManager* levelManager = nullptr;
  void describe(Fields& f) override;
  void triggerStay(const Contact& c) override;
  void contactBegin(const Contact& c) override;
};

// Whether touching an object of this name ends the level (exact, case-sensitive names).
bool isHarmlessName(const std::string& name);

}  // namespace zb
