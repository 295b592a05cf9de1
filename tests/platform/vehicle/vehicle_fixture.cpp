/*
 * Builds a small driving world for the vehicle tests: a truck on a box of ground, steered by
 * inputs the test sets. The constructor registers the component types and writes the part scenes,
 * which must exist before load() writes and loads a "world" scene that includes them. After that a
 * test changes driver().next and steps frames, and GetInput copies those values out whenever the
 * controller is asked.
 */
#include "tests/platform/vehicle/vehicle_fixture.h"

#include <fstream>
#include <sstream>

#include "platform/physics/bullet_physics.h"
#include "driving/sound/sound_components.h"
#include "platform/vehicle/vehicle_components.h"

namespace zb::test {

void ScriptedDriver::GetInput(float& throttleInput, float& brakeInput, float& steerInput, float& handbrakeInput,
                              float& clutchInput, bool& startEngineInput, int& targetGear) {
  ++calls;
  callFrames.push_back(rt().frameCount());
  throttleInput = next.throttleInput;
  brakeInput = next.brakeInput;
  steerInput = next.steerInput;
  handbrakeInput = next.handbrakeInput;
  clutchInput = next.clutchInput;
  startEngineInput = next.startEngineInput;
  // While holdGear is set, the gear already engaged is handed back as the target, so no shift is
  // requested; without a drivetrain next.targetGear is used even then.
  targetGear = holdGear && drivetrain ? drivetrain->gear : next.targetGear;
}

// A file that cannot be opened gives an empty string, with no error raised here.
std::string shippedPart(const std::string& name) {
  std::ifstream in(std::string(ZB_TEST_ASSET_DIR) + "/scenes/parts/" + name + ".toml");
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

VehicleWorld::VehicleWorld() {
  registerPhysicsComponents(game.registry);
  registerVehicleComponents(game.registry);
  registerSoundComponents(game.registry);  // the shipped truck carries its sound
  game.registry.add<ScriptedDriver>();
  game.registry.add<ReporterStandIn>();
  game.registry.add<TestInstrument>();
  game.program.physicsFactory = makeBulletPhysicsFactory(&game.log);
  game.writeScene("parts/truck", shippedPart("truck"));
  game.writeScene("parts/trailer", shippedPart("trailer"));
  // The truck carries the game's dashboard; here an instrument of the test's own stands in.
  game.writeScene("parts/dashboard",
                  "[[object]]\nname = \"Dashboard\"\n[[object.component]]\ntype = \"TestInstrument\"\n");
}

ScriptedDriver& VehicleWorld::driver() {
  auto* d = dynamic_cast<ScriptedDriver*>(truck().activeController());
  EXPECT_NE(d, nullptr) << "the truck is not driven by the scripted controller";
  static ScriptedDriver none;
  return d ? *d : none;
}

bool VehicleWorld::load(const WorldOptions& o) {
  // The ground starts 100 m behind the origin: a length of 600 gives a 700 m box centred at z =
  // 250, from -100 to 600.
  float total = o.length + 100;
  std::ostringstream s;
  s << "[[object]]\nname = \"Level\"\n\n";
  s << "[[object]]\nname = \"Ground\"\nposition = [0, -0.5, " << (o.length - 100) / 2 << "]\n"
    << "scale = [" << o.width << ", 1, " << total << "]\n";
  s << "[[object.component]]\ntype = \"BoxCollider\"\n";
  s << "[[object.component]]\ntype = \"GroundSurface\"\nkind = \"" << o.surface << "\"\n\n";
  if (o.slopeDeg != 0) {
    // Tilt the ground about the truck's spot so the truck stands on it.
    s.str("");
    s << "[[object]]\nname = \"Level\"\n\n";
    s << "[[object]]\nname = \"Slope\"\nrotation = [" << o.slopeDeg << ", 0, 0]\n\n";
    // On a slope o.length has no effect: the ground is 300 m long, centred on the truck's spot.
    s << "[[object]]\nname = \"Ground\"\nparent = \"Slope\"\nposition = [0, -0.5, 0]\nscale = [" << o.width << ", 1, 300]\n";
    s << "[[object.component]]\ntype = \"BoxCollider\"\n";
    s << "[[object.component]]\ntype = \"GroundSurface\"\nkind = \"" << o.surface << "\"\n\n";
    s << "[[object]]\ninclude = \"parts/truck\"\nname = \"Truck\"\nrotation = [" << o.slopeDeg << ", 0, 0]\n\n";
  } else {
    s << "[[object]]\ninclude = \"parts/truck\"\nname = \"Truck\"\n\n";
  }
  if (o.driverAtUI) s << "[[object]]\nname = \"UI\"\n\n[[object]]\nname = \"Driving\"\nparent = \"UI\"\n"
                      << "[[object.component]]\ntype = \"ScriptedDriver\"\n\n";
  s << o.extra << "\n" << o.sets << "\n";
  game.writeScene("world", s.str());
  if (!game.load("world")) return false;
  // This uses up one frame, so a test's own frames start from the second.
  game.frame();  // starts
  return true;
}

}  // namespace zb::test
