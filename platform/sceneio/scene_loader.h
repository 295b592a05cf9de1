// Scenes from text files: objects, their components and fields, shared pieces included by name.
//
//   [[object]]                     # an object; `parent` is the path of an earlier object
//   name = "Truck"
//   position = [0, 0.5, 0]         # local position; rotation in degrees; scale
//   [[object.component]]
//   type = "arabacarpma"           # a registered component type
//   levelManager = "Level"         # a reference: the path of the object that carries it
//
//   [[object]]
//   include = "parts/ingame_ui"    # scenes/parts/ingame_ui.toml, its objects placed here
//   name = "UI"                    # optional: a wrapper object the included objects go under
//
//   [[set]]                        # a field of an included component, changed for this scene
//   object = "UI/Timer"
//   component = "OverlayText"
//   text = "30"
//
// Every error names the file, the line and what is wrong; a scene with an error is not used.
#pragma once

#include <string>

namespace zb {

class Program;
class Scene;

// Loads <program.sceneFolder>/<name>.toml into `scene` (which must be empty).
bool loadSceneFile(Program& program, const std::string& name, Scene& scene, std::string* error);
// The same from text, for tests; includes are still read from the scene folder.
bool loadSceneText(Program& program, const std::string& text, const std::string& sourceName, Scene& scene,
                   std::string* error);
// Whether a scene of that name exists in the scene folder.
bool sceneExists(const Program& program, const std::string& name);

}  // namespace zb
