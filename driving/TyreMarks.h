// Tyre marks: dark strips on the ground where the truck's or its trailer's tyres slide.
// Hard braking, wheelspin and tight turns leave them. A fixed ring of mark pieces in one mesh: the
// oldest fade out and are reused, so a long drive costs no more than a short one. Sits on an object
// at the scene's origin that carries the DynamicMeshRenderer the marks are drawn with.
#pragma once

#include <array>
#include <vector>

#include "platform/core/math.h"
#include "platform/runtime/component.h"

namespace zb {

class DynamicMeshRenderer;
class VehiclePhysics;

class TyreMarks : public Component {
  ZB_COMPONENT(TyreMarks)
 public:
  SceneObject* truck = nullptr;  // the object with the truck's VehiclePhysics
  int maxMarks = 384;            // pieces in the ring, each about segmentLength long
  float markWidth = 0.34f;       // m
  float segmentLength = 0.35f;   // m of tyre travel per piece
  float slipFrom = 0.5f;         // m/s of tyre slide where a faint mark starts
  float slipFull = 2.5f;         // m/s where it is at its darkest
  float lifetime = 30;           // s a mark stays at full strength
  float fadeTime = 8;            // s it then takes to fade away

  void describe(Fields& f) override;
  void start() override;
  void frame() override;

  // Pieces in the ring that still show.
  int liveMarks() const;
  int capacity() const { return static_cast<int>(pieces_.size()); }

 private:
  struct Piece {
    double born = -1;  // game time; < 0 is a free slot
    float strength = 0;
    int shade = -1;  // the fade level last written to the vertices
  };
  struct Track {  // one wheel's strip in the making
    bool open = false;
    Vec3 last;
    Vec3 edgeL, edgeR;
    bool edgesKnown = false;
    float heat = 0;  // the slide's strength, held a moment through the anti-lock brakes' pulses
  };
  void layPiece(Track& t, Vec3 to, float strength);
  void writeShade(size_t i, int shade);
  int shadeOf(const Piece& p, double now) const;

  DynamicMeshRenderer* renderer_ = nullptr;
  VehiclePhysics* vehicle_ = nullptr;
  std::vector<Piece> pieces_;
  size_t next_ = 0, used_ = 0;
  std::array<Track, 16> tracks_{};
  bool boundsSet_ = false;
};

}  // namespace zb
