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
// What one scene may cost is bounded: 32 levels of parts including parts, 4000 includes and 50000
// objects in all, 64 parents above an object, 64 levels of tables and lists (dotted keys count),
// lines of 64 KiB and files of 8 MiB.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace zb {

class Program;
class Scene;

// Reads the scene file of a name ("level_1", "parts/truck") into `text`. False when it cannot:
// `missing` set when there is no such file, else the reason in `why`.
using SceneFileReader = std::function<bool(const std::string& name, std::string* text, bool* missing, std::string* why)>;
// The program's scene folder, <name>.toml under it.
SceneFileReader sceneFolderReader(const Program& program);
// Loads a scene whose file and included parts come from `read` (the folder, or a set in memory).
bool loadSceneFrom(Program& program, const std::string& name, const SceneFileReader& read, Scene& scene,
                   std::string* error);

// Loads <program.sceneFolder>/<name>.toml into `scene` (which must be empty).
bool loadSceneFile(Program& program, const std::string& name, Scene& scene, std::string* error);
// The same from text, for tests; includes are still read from the scene folder.
bool loadSceneText(Program& program, const std::string& text, const std::string& sourceName, Scene& scene,
                   std::string* error);
// Whether a scene of that name exists in the scene folder.
bool sceneExists(const Program& program, const std::string& name);

// Scene files are kept parsed for the run of the program, each with the text it came from (the
// levels share their parts, a retry loads its level again). This forgets them all, as a phone
// short of memory asks, and says how many went; the next loads parse them again.
size_t forgetParsedSceneFiles();

}  // namespace zb
