/*
 * Builds the small level that the level-play tests run in, and reads its state back for them. The
 * constructor registers the component types and pictures and chooses Bullet, which has to happen
 * before a scene naming those types is loaded. loadLevel then turns a LevelSetup into TOML, writes
 * it under the level's name and loads it, so the name also decides which level number the run has.
 * After that a test moves the truck, advances frames and looks at texts and visibility by object
 * path.
 */
#include "tests/levelplay/level_fixture.h"

#include <gtest/gtest.h>

#include "layout/layout_components.h"
#include "levelplay/levelplay_components.h"
#include "platform/overlay/overlay.h"
#include "platform/physics/bullet_physics.h"

namespace zb::test {

std::string levelSceneText(const LevelSetup& s) {
  // In TOML a component table belongs to the object table above it, so the order of these blocks
  // decides which object gets which component. Results starts hidden, which lets tests watch its
  // buttons being shown for the first time.
  std::string t = R"(
[[object]]
name = "Level"
[[object.component]]
type = "LevelManager"
time = )" + std::to_string(s.time) + R"(
timeFor3Stars = )" + std::to_string(s.timeFor3Stars) + R"(
timeFor2Stars = )" + std::to_string(s.timeFor2Stars) + R"(
romorkgereklimi = )" + (s.trailer ? "true" : "false") + R"(
GUIGameControls = "Controls"
GUIResults = "Results"
tpause = "Pause"
tcamera = "CameraButton"
GUIButtonNextLevel = "Results/Next"
TimerLabel = "Timer"
GUITask = "Task"
starsResult = "Results/Stars"
resultLabel = "Results/ResultLabel"

[[object]]
name = "Controls"
shown = false
[[object]]
name = "Timer"
[[object.component]]
type = "OverlayText"
text = "30"
[[object]]
name = "Task"
[[object.component]]
type = "OverlayText"

[[object]]
name = "Results"
shown = false
[[object]]
name = "Stars"
parent = "Results"
[[object.component]]
type = "OverlayImage"
[[object]]
name = "ResultLabel"
parent = "Results"
[[object.component]]
type = "OverlayText"
[[object]]
name = "Menu"
parent = "Results"
[[object.component]]
type = "OverlayImage"
[[object.component]]
type = "BotonesResultado"
tipoBoton = "menu"
reklamgosterr = "AdShow"
[[object]]
name = "Retry"
parent = "Results"
[[object.component]]
type = "OverlayImage"
[[object.component]]
type = "BotonesResultado"
tipoBoton = "repetir"
reklamgosterr = "AdShow"
[[object]]
name = "Next"
parent = "Results"
[[object.component]]
type = "OverlayImage"
[[object.component]]
type = "BotonesResultado"
tipoBoton = "siguiente"
reklamgosterr = "AdShow"

[[object]]
name = "AdShow"
shown = false

[[object]]
name = "Pause"
[[object.component]]
type = "OverlayImage"
[[object.component]]
type = "BotonesResultado"
tipoBoton = "pause"
[[object.component]]
type = "pausemenu"
guitexture_pause = "Pause"
[[object]]
name = "CameraButton"
[[object.component]]
type = "OverlayImage"
[[object.component]]
type = "BotonesResultado"
tipoBoton = "cameraa"

[[object]]
name = "Ground"
position = [0, -0.5, 0]
scale = [100, 1, 100]
[[object.component]]
type = "BoxCollider"
[[object]]
name = "WinPoint"
position = [10, 1, 0]
scale = [2, 2, 2]
[[object.component]]
type = "BoxCollider"
isTrigger = true
[[object]]
name = "Wall"
position = [-10, 1, 0]
scale = [1, 2, 4]
[[object.component]]
type = "BoxCollider"

[[object]]
name = "Truck"
position = [0, 0.6, 0]
[[object.component]]
type = "BoxCollider"
[[object.component]]
type = "Rigidbody"
useGravity = false
[[object.component]]
type = "arabacarpma"
levelManager = "Level"
)";
  // The extra text lands behind the truck's last component, so it has to open its own object
  // table; loose keys would become part of arabacarpma.
  return t + s.extra;
}

LevelGame::LevelGame() {
  registerPhysicsComponents(registry);
  registerLayoutComponents(registry);
  registerLevelplayComponents(registry);
  program.physicsFactory = makeBulletPhysicsFactory(&log);
  // Pictures are registered by name, so the star image for a rating can be found without picture
  // files.
  for (const char* p : {"Stars_0", "Stars_1", "Stars_2", "Stars_3", "BotonLevelCandado"}) addPicture(p);
  for (int i = 1; i <= 29; ++i) addPicture("BotonLevel" + std::to_string(i));
}

bool LevelGame::loadLevel(const std::string& name, const LevelSetup& s) {
  writeScene(name, levelSceneText(s));
  return load(name);
}

// Needs a loaded scene, as the truck is not checked for. Height and z return to their starting
// values, so a truck moved elsewhere comes back to the line through goal and wall.
void LevelGame::moveTruck(float x) {
  runtime->scene()->find("Truck")->setLocalPosition({x, 0.6f, 0});
}

std::string LevelGame::text(const std::string& path) {
  SceneObject* o = runtime->scene()->find(path);
  auto* t = o ? o->get<OverlayText>() : nullptr;
  return t ? t->text : "<none>";
}

// A path that finds nothing counts as not shown, so a false result does not prove that the object
// exists.
bool LevelGame::shown(const std::string& path) {
  SceneObject* o = runtime->scene()->find(path);
  return o && o->shown();
}

}  // namespace zb::test
