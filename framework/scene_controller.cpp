#include "framework/scene_controller.h"

#include <algorithm>
#include <cassert>

#include "platform/core/log.h"

namespace fc {
namespace {

// The engine has no scene-loaded notification, so loads are noticed at the start of the next
// frame (input phase, before any onStart of the new scene) by comparing the loaded scenes.
class SceneLoadWatcher final : public FrameSystem {
 public:
  static constexpr FramePhase kPhase = FramePhase::Input;

  void step(Engine& engine) override {
    // Both lists keep their storage from frame to frame: a frame without a load allocates nothing.
    now_.clear();
    for (auto& s : engine.scenes()) now_.push_back(s.get());
    if (now_ == known_) return;
    bool anyKept = false;
    for (const Scene* s : known_)
      if (std::find(now_.begin(), now_.end(), s) != now_.end()) anyKept = true;
    for (auto& s : engine.scenes())
      if (std::find(known_.begin(), known_.end(), s.get()) == known_.end())
        SceneController::OnSceneLoaded(*s, anyKept ? LoadMode::Additive : LoadMode::Replace);
    known_.swap(now_);
  }
  void onSceneUnloading(Scene& scene) override { std::erase(known_, &scene); }

 private:
  std::vector<const Scene*> known_;
  std::vector<const Scene*> now_;
};

bool inBuildList(Engine& engine, std::string_view name, const char* operation) {
  if (engine.buildIndexOf(name) >= 0) return true;
  log::warn("SceneController." + std::string(operation) + ": no scene named '" + std::string(name) +
            "' in the build list; nothing opened");
  return false;
}

Engine& currentEngine() {
  assert(Engine::hasCurrent() && "SceneController needs an engine: construct fc::Engine first");
  return Engine::current();
}

}  // namespace

void SceneController::OnBeforeSceneLoadRuntimeMethod() { currentEngine().system<SceneLoadWatcher>(); }

void SceneController::OnSceneLoaded(Scene&, LoadMode) {}

void SceneController::OpenScene(std::string_view sceneName) {
  if (sceneName == CurrentScene) return;
  Engine& engine = currentEngine();
  if (!inBuildList(engine, sceneName, "OpenScene")) return;
  CurrentScene = std::string(sceneName);
  ListCurrentSubScene.clear();
  engine.loadScene(sceneName, LoadMode::Replace);
}

void SceneController::OpenSubScene(std::string_view sceneName) {
  if (std::find(ListCurrentSubScene.begin(), ListCurrentSubScene.end(), sceneName) != ListCurrentSubScene.end())
    return;
  Engine& engine = currentEngine();
  if (!inBuildList(engine, sceneName, "OpenSubScene")) return;
  ListCurrentSubScene.emplace_back(sceneName);
  engine.loadScene(sceneName, LoadMode::Additive);
}

void SceneController::CloseSubScene(std::string_view sceneName) {
  auto it = std::find(ListCurrentSubScene.begin(), ListCurrentSubScene.end(), sceneName);
  if (it == ListCurrentSubScene.end()) return;
  const std::string name = *it;  // sceneName may view the entry that is erased here
  ListCurrentSubScene.erase(it);
  currentEngine().unloadScene(name);
}

void SceneController::reset() {
  CurrentScene = std::string(AllSceneName::Test);
  ListCurrentSubScene.clear();
}

}  // namespace fc
