// Parking aids: reversing guide lines, an obstacle warning with a quickening beep, the goal's glow.
// The guide lines lie on the ground behind the truck (or its trailer) while reversing and bend
// with the steering; the warning shows on the HUD and beeps faster as the truck or trailer closes
// within about a metre of an obstacle; the goal's outline glows brighter once the truck stands
// wholly inside it. All off with the player's parking-aids setting. Sits on an object at the
// scene's origin that carries the DynamicMeshRenderer the guide lines are drawn with.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "driving/parking_geometry.h"
#include "platform/physics/colliders.h"
#include "platform/render/picture.h"
#include "platform/runtime/component.h"

namespace zb {

class DynamicMeshRenderer;
class MeshRenderer;
class Trailer;
class VehiclePhysics;
struct Sound;

// Whether the player keeps the parking aids on (the preference "aids", 1 unless set to 0).
bool parkingAidsOn(Program& program);

class ParkingAids : public Component {
  ZB_COMPONENT(ParkingAids)
 public:
  SceneObject* truck = nullptr;     // the object with the truck's VehiclePhysics
  std::string goal = "WinPoint";    // the goal's object, by name; its drawings and those below glow
  SceneObject* controls = nullptr;  // the aids work while the driving controls show
  float warnDistance = 1.0f;        // m: closer than this to an obstacle, the warning is on
  float guideLength = 7.0f;         // m of path the guide lines show
  float guideWidth = 0.18f;         // m, each line
  float glowGain = 2.2f;            // the goal's glow multiplies by this once the truck is in
  float beepVolume = 0.55f;
  PictureRef warningPicture;
  std::vector<std::string> groundNames{"Plane", "Ground"};

  void describe(Fields& f) override;
  void start() override;
  void frame() override;
  void gui(Gui& g) override;
  void disabled() override;

  // What the last frame found.
  bool on() const { return on_; }
  float nearestGap() const { return gap_; }  // m; infinity with nothing in range
  bool warning() const { return on_ && gap_ < warnDistance; }
  float beepInterval() const { return period_; }  // s between beeps now, 0 without any
  int beepsPlayed() const { return beeps_; }
  bool guidesShown() const { return guidesShown_; }
  bool goalGlowing() const { return glowing_; }
  // The guide lines' two ends on the ground, world x and z: the start behind the truck and where
  // the path ends (valid while guidesShown()).
  Vec2 guideStart() const { return path_[0]; }
  Vec2 guideEnd() const { return path_[kPathPoints - 1]; }

  static constexpr size_t kPathPoints = 16;

 private:
  // The yard mostly stands still: an outline is worked out again only once its collider has
  // moved or changed shape.
  struct KeptOutline {
    bool known = false;
    unsigned long placedAt = 0;  // the collider object's transform stamp
    ColliderShape shapeAt;
    Footprint outline;
    Vec2 lo, hi;  // the outline's bounds on the ground
    const Footprint& of(const ShapeCollider& c);
  };
  struct Obstacle {
    ShapeCollider* collider;
    const Trailer* trailer;  // the trailer this collider belongs to, or null
    KeptOutline kept;
    float bound = INFINITY;  // this frame: how near its bounds come to the rig's
  };
  struct Glow {
    MeshRenderer* renderer;
    Color color, emission;
  };
  // A body's solid boxes with their outlines, which the goal test and the obstacle gap share:
  // each worked out once a frame at most, and kept while its box stands still.
  struct RigBox {
    BoxCollider* box;
    KeptOutline kept;
  };
  struct BoxList {
    const SceneObject* body = nullptr;
    unsigned long version = 0;
    std::vector<RigBox> boxes;
  };
  static std::vector<RigBox>& boxesOf(BoxList& list, SceneObject& body);
  size_t rigFootprints(Footprint* out, Vec2* lo, Vec2* hi, size_t max);
  float nearestObstacle(const Footprint* rig, const Vec2* rigLo, const Vec2* rigHi, size_t n);
  bool truckInGoal();
  void layGuides(bool show);
  void setGlow(bool on);

  VehiclePhysics* vehicle_ = nullptr;
  SceneObject* goal_ = nullptr;
  BoxCollider* goalBox_ = nullptr;
  KeptOutline goalArea_;
  std::vector<Obstacle> obstacles_;
  BoxList truckBoxes_, trailerBoxes_;
  std::vector<Glow> glows_;
  DynamicMeshRenderer* guides_ = nullptr;
  std::shared_ptr<const Sound> beep_;
  bool on_ = false, guidesShown_ = false, glowing_ = false;
  float gap_ = INFINITY, period_ = 0, sinceBeep_ = 0;
  int beeps_ = 0;
  Vec2 path_[kPathPoints];
  float headings_[kPathPoints] = {};
  float laid_[8] = {};  // what the lines were last laid from
};

}  // namespace zb
