// Long play in short: the live-object count the soak run watches, the soak checks on made-up
// samples, and 40 game minutes of the real content with the player bot, across the restart
// after the last level, with the scene objects staying bounded.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <limits>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/type_registry.h"
#include "tests/support/soak_run.h"

namespace fc {
namespace {

// Adds a child to its dying object and moves another one out of it while being destroyed:
// the count must follow what is actually freed.
class SoakRescuer : public Component {
 public:
  ObjectRef rescueTo;
  void onDestroy() override {
    object().createChild("LateChild");
    if (object().childCount() > 0 && rescueTo) object().child(0)->setParent(rescueTo.get());
  }
};
FC_REGISTER_COMPONENT(SoakRescuer) {}

size_t walkLive(const Engine& engine) {
  size_t n = 0;
  engine.forEachObject([&](SceneObject& o) { n += o.isLive() ? 1 : 0; });
  return n;
}

TEST(LiveObjectCount, MatchesTheObjectsInTheWorldThroughCopiesDestroysAndLoads) {
  Engine engine;
  auto level = [](Scene& s, std::string*) {
    SceneObject* root = s.createRoot("Level");
    root->createChild("Floor")->createChild("Thing");
    root->createChild("Hidden")->setActive(false);
    s.createTemplate("Drop")->createChild("Splash");
    return true;
  };
  engine.setBuildList({{"one", level}, {"two", level}});
  engine.loadScene(0);
  engine.flushSceneLoads();
  EXPECT_EQ(engine.liveObjectCount(), 4u) << "inactive objects count, templates do not";

  const SceneObject* drop = engine.activeScene()->findTemplate("Drop");
  SceneObject* kept = engine.createObject("Service");
  engine.keepAcrossLoads(kept);
  SceneObject* a = engine.instantiate(*drop);
  engine.instantiate(*drop, a);
  SceneObject* dying = engine.createObject("Dying");
  dying->createChild("Moved");
  dying->addComponent<SoakRescuer>()->rescueTo = ObjectRef(kept);
  EXPECT_EQ(engine.liveObjectCount(), walkLive(engine));

  engine.destroy(a->child(1));  // the nested copy
  engine.destroy(a, 1.0f);
  engine.destroy(dying);
  engine.step(1 / 60.f);
  EXPECT_EQ(engine.liveObjectCount(), walkLive(engine));
  EXPECT_NE(engine.findObject("/Service/Moved"), nullptr);

  engine.loadScene("two");
  engine.step(1 / 60.f);
  EXPECT_EQ(engine.liveObjectCount(), walkLive(engine));
  EXPECT_EQ(engine.liveObjectCount(), 4u + 2u) << "the new level plus the kept service and what it took in";
}

// Samples for the checks: `peaks` one a minute, the first cycle done at minute `cycleAt`.
soak::Report madeUp(std::vector<size_t> peaks, int cycleAt, long rssWarm, long rssEnd) {
  soak::Report r;
  for (size_t i = 0; i < peaks.size(); ++i) {
    soak::Sample s;
    s.gameSeconds = 60.0 * static_cast<double>(i + 1);
    s.cycles = static_cast<int>(i + 1) >= cycleAt ? 1 : 0;
    s.peakObjects = peaks[i];
    r.samples.push_back(s);
    // A start over at every sample from the first cycle on: the first at rssWarm, later ones
    // at rssEnd.
    if (s.cycles) {
      s.rssKb = r.cycleStarts.empty() ? rssWarm : rssEnd;
      r.cycleStarts.push_back(s);
    }
  }
  r.cycles = r.samples.empty() ? 0 : r.samples.back().cycles;
  r.gameSeconds = 60.0 * static_cast<double>(peaks.size());
  return r;
}

TEST(SoakChecks, BoundAndMemoryAfterWarmUp) {
  soak::Options options;
  options.warmupSeconds = 0;
  struct Case {
    const char* what;
    std::vector<size_t> peaks;
    long rssEnd;
    const char* failure;  // fragment of the one failure line; null: soak ok
  };
  // Warm-up ends at minute 2 with a peak of 400: the bound is 400 + 20 (5 %).
  const Case cases[] = {
      {"flat", {300, 400, 390, 400}, 10000, nullptr},
      {"up to the bound", {300, 400, 420, 380}, 10099, nullptr},
      {"past the bound once", {300, 400, 380, 421}, 10000, "live objects unbounded: 421"},
      {"memory grew 1 %", {300, 400, 400, 400}, 10100, "resident memory grew 1.00 %"},
      {"small peak, least margin", {10, 20, 36, 37}, 10000, "37 in the window up to 0:04:00 > bound 36"},
      {"one start over after warm-up", {300, 400}, 10000, "memory not compared: 1 start overs"},
  };
  for (const Case& c : cases) {
    soak::Report r = madeUp(c.peaks, 2, 10000, c.rssEnd);
    soak::evaluate(r, options);
    ASSERT_TRUE(r.warmedUp) << c.what;
    if (!c.failure) {
      EXPECT_TRUE(r.ok()) << c.what << ": " << soak::formatSummary(r);
    } else {
      ASSERT_EQ(r.failures.size(), 1u) << c.what << ": " << soak::formatSummary(r);
      EXPECT_NE(r.failures[0].find(c.failure), std::string::npos) << c.what << ": " << r.failures[0];
    }
  }

  // No full cycle, or not yet the least warm-up time: nothing was measured, which fails.
  soak::Report noCycle = madeUp({300, 400}, 3, 10000, 10000);
  soak::evaluate(noCycle, options);
  EXPECT_FALSE(noCycle.warmedUp);
  ASSERT_FALSE(noCycle.ok());
  EXPECT_NE(noCycle.failures[0].find("warm-up never ended"), std::string::npos);
  options.warmupSeconds = 3600;
  soak::Report early = madeUp({300, 400, 400}, 1, 10000, 10000);
  soak::evaluate(early, options);
  EXPECT_FALSE(early.ok());
}

TEST(SoakRun, FortyGameMinutesCycleThroughEveryLevelWithBoundedObjects) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("fc_soak_test_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  log::setEcho(false);

  soak::Options options;
  options.contentDir = FIRECREW_CONTENT_DIR;
  options.dataDir = dir.string();
  options.gameSeconds = 40 * 60;
  options.sampleSeconds = 60;
  options.warmupSeconds = 0;  // warm-up is the first cycle of the levels
  // Memory is for the soak bench: under AddressSanitizer freed blocks stay held in quarantine.
  options.rssGrowthLimit = std::numeric_limits<double>::infinity();
  const soak::Report r = soak::run(options);
  fs::remove_all(dir);

  const std::string summary = soak::formatSummary(r);
  EXPECT_TRUE(r.ok()) << summary;
  EXPECT_GE(r.cycles, 1) << summary;
  EXPECT_GE(r.levelLoads, 4) << "levels 1, 2, 3, then level 1 again\n" << summary;
  EXPECT_GE(r.levelsCleared, 3) << summary;
  EXPECT_GT(r.warmupPeakObjects, 0u) << summary;
  ASSERT_FALSE(r.samples.empty());
  EXPECT_GE(r.samples.back().gameSeconds, options.gameSeconds - 1) << summary;
  EXPECT_EQ(r.warnings, 0) << "starting over goes through the game's own loading path\n" << summary;
}

}  // namespace
}  // namespace fc
