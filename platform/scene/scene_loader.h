#pragma once
// Reads scene and template files into a Scene, and the build list of the content folder.
//
// Scene file (JSON):
//   { "include":   ["templates/hud.json"],           files whose templates and assets join
//     "assets":    [ {"type": "CrewStats", "name": "crewStats", ...fields} ],
//     "templates": [ object, ... ],                   copied by instantiate, never run
//     "objects":   [ object, ... ] }                  the scene's root objects, in order
//   object = { "name": "Truck", "tag": "truck", "layer": 0, "active": true,
//              "position": [x, y, z], "rotation": [x, y, z] (Euler degrees), "scale": [x, y, z] or s,
//              "components": [ {"type": "TruckController", "enabled": true, ...fields} ],
//              "children": [ object, ... ] }
// References to objects or components are paths: "/Root/Child" (absolute in the scene),
// "Child/Grandchild", "." or ".." (relative to the object that holds the field), and
// "@Template/Child" (in the template library). A component reference names the object; the
// field's type says which component is meant.
//
// A bad file is rejected whole: the first problem comes back as one line
//   file:line:col: object, component, field: expected X, got Y
// and nothing of the scene is kept.
#include <string>
#include <vector>

#include "platform/core/engine.h"

namespace fc {

/// Fills `scene` from the scene file at `path`; false and *error (one line) on failure.
bool loadSceneFile(Scene& scene, const std::string& path, std::string* error);

/// Same for the text of a scene file that `path` names (errors say `path`, includes are
/// relative to it) but that is not read from disk: the scene-loader fuzz target.
bool loadSceneText(Scene& scene, std::string text, const std::string& path, std::string* error);

/// Reads `contentDir/build.json` ({"scenes": [{"name": "boot", "file": "scenes/boot.json"}, ...]})
/// into build entries that load their files when the engine asks for them.
bool loadBuildList(const std::string& contentDir, std::vector<BuildEntry>& out, std::string* error);

/// Loads every scene of the build list into a throwaway scene to find the first bad file.
bool validateBuildList(const std::vector<BuildEntry>& entries, std::string* error);

}  // namespace fc
