// The truck's dashboard: dials, needles, assist lights, pedal bars, gear and speed read-outs.
// The truck's dashboard: engine and road speed dials with needles, assist lights, pedal bars,
// gear and speed read-outs drawn in the GUI pass, and optional needles and texts on board.
#pragma once

#include <string>

#include "platform/gui/gui.h"
#include "platform/render/picture.h"
#include "platform/vehicle/vehicle_controller.h"

namespace zb {

class TextMesh;

class DashBoard : public VehicleInstrument {
  ZB_COMPONENT(DashBoard)
 public:
  enum class Docking { Left = 0, Right = 1 };
  enum class SpeedoMeterType { RigidBody = 0, Wheel = 1 };  // body speed or speed at the driven tyres
  enum class Unit { Kmh = 0, Mph = 1 };

  // Settings; positions and sizes in GUI pixels.
  int depth = 2;
  bool showGUIDashboard = true;

  PictureRef tachoMeter, tachoMeterNeedle;
  Vec2 tachoMeterPosition;
  Docking tachoMeterDocking = Docking::Left;
  float tachoMeterDimension = 1;
  Vec2 tachoMeterNeedleSize;        // (0, 0): the needle picture's size
  float tachoMeterNeedleAngle = 0;  // degrees at 0 rpm
  float RPMFactor = 3.5714f;        // needle degrees per 10 rpm

  PictureRef speedoMeter, speedoMeterNeedle;
  Vec2 speedoMeterPosition;
  Docking speedoMeterDocking = Docking::Right;
  float speedoMeterDimension = 1;
  Vec2 speedoMeterNeedleSize;
  float speedoMeterNeedleAngle = 0;
  float speedoMeterFactor = 0;      // needle degrees per km/h, never below 0.5
  SpeedoMeterType speedoMeterType = SpeedoMeterType::RigidBody;

  Unit digitalSpeedoUnit = Unit::Kmh;
  GuiStyle digitalSpeedoStyle;
  Vec2 digitalSpeedoPosition;
  Docking digitalSpeedoDocking = Docking::Left;

  GuiStyle gearMonitorStyle;
  Vec2 gearMonitorPosition;
  Docking gearMonitorDocking = Docking::Left;

  PictureRef throttleMonitor, brakeMonitor, clutchMonitor;
  Vec2 pedalsMonitorPosition;

  PictureRef TCS, ABS, ESP;
  Vec2 dashboardLightsPosition;
  Docking dashboardLightsDocking = Docking::Left;
  float dashboardLightsDimension = 1;

  SceneObject* digitalSpeedoOnBoard = nullptr;
  SceneObject* digitalGearOnBoard = nullptr;
  SceneObject* tachoMeterNeedleOnBoard = nullptr;
  SceneObject* speedoMeterNeedleOnBoard = nullptr;
  // The screen the positions above were written for; (0, 0) draws them as written on any screen.
  // With a size, the whole dashboard scales with the screen height and stands clear of the
  // level's controls and wheel.
  Vec2 referenceScreen;

  // Links and working values.
  Drivetrain* drivetrain = nullptr;  // found at start on the parent object
  TextMesh* textMeshSpeed = nullptr;
  TextMesh* textMeshGear = nullptr;
  float factor = 3.6f;               // m/s to the digital unit
  float speedoMeterVelo = 0;         // km/h
  float digitalSpeedoVelo = 0;       // in the digital unit
  float actualtachoMeterNeedleAngle = 0;
  float actualspeedoMeterNeedleAngle = 0;
  Rect tachoMeterRect, tachoMeterNeedleRect, speedoMeterNeedleRect, gearRect, speedoRect;
  Vec2 pivot;
  float sign = 1;
  float shift = 0;

  void describe(Fields& f) override;
  void start() override;
  void gui(Gui& g) override;

 private:
  // Lays the instruments out for a W x H screen; draws them when `g` is given, else only adds
  // their rectangles to `extent_` (GUI pixels, before the fit to the screen).
  void drawInstruments(Gui* g, int W, int H, const std::string& speedText, const std::string& gearText);
  void drawNeedle(Gui* g, const PictureRef& needle, Vec2& size, float dimension, Rect dial, float degrees,
                  Rect& out, const char* name);
  void put(Gui* g, Rect r, const PictureRef& picture, const char* name);
  void putLabel(Gui* g, Rect r, const std::string& text, const GuiStyle& style, const char* name);
  Rect fitted(Rect r) const;
  Rect speedoMeterRect_;
  float fitScale_ = 1;
  Vec2 fitOffset_;
  Rect extent_;
  bool hasExtent_ = false;
  int fitW_ = -1, fitH_ = -1;
  bool missingLogged_ = false;
};

// Rounds to the nearest whole number, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
double roundHalfEven(double v);
// "R" for every reverse gear, "H" for neutral, else the forward gear's number.
std::string gearLabelText(int gear, int neutral);

}  // namespace zb
