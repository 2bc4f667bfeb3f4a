/*
 * Boots a real level with fixed random seeds, then lets a test find objects, press them and
 * advance frames. The store, ad settings and seeds go in before the boot, so they are in place
 * while it runs. Lookups ask the engine for its active scene at each call, so they follow scene
 * changes.
 */
#include "tests/support/real_level.h"

#include "bench/level_fixture.h"
#include "framework/scene_controller.h"
#include "platform/ads/ad_config.h"
#include "platform/ads/ad_network.h"
#include "platform/core/log.h"
#include "platform/prefs/prefs_access.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"

namespace fc::test {

RealLevel::RealLevel(std::initializer_list<std::pair<const char*, int>> record) {
  log::setEcho(false);
  for (const auto& [key, value] : record) store.setInt(key, value);
  setPrefs(&store);
  ads::setMode(ads::Mode::Fill);
  ads::setSeed(12345);
  ads::loadUnits(bench::contentDir() + "/config/ads.json");
  engine.random.seed(12345);
  SceneController::OnBeforeSceneLoadRuntimeMethod();
  booted_ = bench::bootIntoLevel(engine, runner, bench::buildList());
  if (booted_) runner.step();  // the level's start-up
}

// This body runs before the members are destroyed, so the global preferences pointer is cleared
// while the store still exists.
RealLevel::~RealLevel() {
  setPrefs(nullptr);
  ads::resetNetwork();
  log::setEcho(true);
}

int RealLevel::buildIndex() const {
  Scene* scene = engine.activeScene();
  return scene ? scene->buildIndex() : -1;
}

SceneObject* RealLevel::find(const std::string& path) const {
  Scene* scene = engine.activeScene();
  return scene ? scene->find(path) : nullptr;
}

bool RealLevel::reachable(SceneObject& widget) const {
  RectTransform* rect = widget.getComponent<RectTransform>();
  UiSystem* ui = engine.findSystem<UiSystem>();
  if (!rect || !ui || !widget.activeInHierarchy()) return false;
  // The topmost hit may be a child of the widget, which still counts.
  SceneObject* hit = ui->hitTest(rect->worldRect().center());
  return hit && (hit == &widget || hit->isChildOf(&widget));
}

void RealLevel::tap(SceneObject& widget) {
  if (RectTransform* rect = widget.getComponent<RectTransform>()) engine.input.tap(rect->worldRect().center());
  runner.stepFrames(2);
}

// The condition is tested before each step and once after the last, so zero seconds tests it
// without stepping.
bool RealLevel::run(double seconds, const std::function<bool()>& until) {
  const double end = engine.time.now + seconds;
  while (engine.time.now < end) {
    if (until && until()) return true;
    runner.step();
  }
  return until && until();
}

}  // namespace fc::test
