/*
 * Adds the sandbox's components and pictures to the shipped game's set-up and replaces its scene
 * folder.
 */
#include "tests/scenario/sandbox_game.h"

#include "examples/sandbox/sandbox_components.h"

namespace zb::test {

SandboxGame::SandboxGame() {
  registerSandboxComponents(registry);
  program.sceneFolder = ZB_SANDBOX_SCENE_DIR;
  realPictures.addFolder(ZB_SANDBOX_PICTURE_DIR);
}

}  // namespace zb::test
