#pragma once
// SceneController: opens main scenes and additive sub-scenes by name and remembers which are
// open. Static only; main thread only.
//
// Names are looked up in the engine's build list and nothing else: a name that is not there is
// refused with one warning and changes nothing (names are never read as file paths).
// CurrentScene starts as AllSceneName::Test, so opening "Test" first does nothing. Opening a new
// main scene replaces every loaded scene and forgets the sub-scenes. Loads happen at the end of
// the frame (engine rules), unloads at the end of the next one.
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/engine.h"

namespace fc {

/// Scene-name constants.
struct AllSceneName {
  static constexpr std::string_view Test = "Test";
};

class SceneController {
 public:
  /// Name of the main scene last opened through OpenScene.
  static inline std::string CurrentScene{AllSceneName::Test};
  /// Sub-scenes opened through OpenSubScene and not closed yet, in opening order.
  static inline std::vector<std::string> ListCurrentSubScene;

  /// Call once at start-up, after the engine exists and before the first scene loads: from then
  /// on OnSceneLoaded is called for every newly loaded scene (before any of its starts).
  static void OnBeforeSceneLoadRuntimeMethod();
  /// After every scene load; deliberately empty, kept as the place for load-time hooks.
  static void OnSceneLoaded(Scene& scene, LoadMode mode);

  /// Opens `sceneName` replacing every loaded scene, unless it is already CurrentScene.
  static void OpenScene(std::string_view sceneName);
  /// Loads `sceneName` additively unless it is already open as a sub-scene.
  static void OpenSubScene(std::string_view sceneName);
  /// Unloads a sub-scene opened through OpenSubScene; other names do nothing.
  static void CloseSubScene(std::string_view sceneName);

  /// Back to the start-up state (CurrentScene "Test", no sub-scenes); for tests and restarts.
  static void reset();
};

}  // namespace fc
