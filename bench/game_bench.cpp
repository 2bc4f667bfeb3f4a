// Frame cost of level 1 headless (update only: no renderer, no draw list), each case from an
// empty store, started as the app starts the game (startGame) and stepped through the boot
// scene into level 1:
//   default   the squad a fresh level fields (one regular crew member, the extinguisher one)
//   squad 20  19 squad upgrades bought through the HUD once the first member is out
//   +N crew   a stress copy with N = 500, 1,000 and 2,000: N extra copies of the first
//             floor's carryable things, and N extra crew members from the level manager's crew
//             template, so that every one of them has something to fetch
// For each: mean frame time, the part of it in the navigation and physics steps, the crowd
// update (DetourCrowd) on its own and the frame over it, heap allocations per frame (C level,
// every library), and the crowd size; then the cost per crew member. Cases alternate over a
// few rounds and the best round of each is kept, so a burst of load on the shared machine
// shows up as a worse round, not a wrong ratio.
//
// Then steady play: the default squad from the level's start-up frame on, frames 600 to
// 10,599 one by one: the share of frames without a heap allocation, the most in one frame,
// and the frame over the crowd update in those frames. And the same frames as the shipped
// game plays them with `--headless --autoplay`: the app's player bot pressing through the
// input (it buys crew and upgrades, so the squad grows), the save record in a folder on disk
// and the analytics events written beside it, as the app opens them.
//
// The navigation part is timed by two frame systems of the navigation phase registered
// around NavigationSystem (systems of a phase step in creation order), so it is exactly
// NavigationSystem::step of the same frames: pushing agent parameters, the crowd update
// (Detour path following, steering and collision) and the objects following their agents.
// The crowd update alone is NavigationSystem's own clock. The mesh is built before the
// measured frames; a rebuild inside them is reported. The physics step (colliders following
// their objects, trigger contacts) is timed the same way.
//
//   build/bench/game_bench [--rounds N] [--case NAME]
//
// --case runs only the case of that name ("default squad", "squad 20", "+2000 crew", ...) and
// no steady play, or "steady play" alone: for a profiler, e.g.
//   perf record -g build/bench/game_bench --rounds 1 --case "+2000 crew"
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

#include <filesystem>

#include "app/autoplay_bot.h"
#include "bench/alloc_counter.h"
#include "bench/level_fixture.h"
#include "game/economy/all_button_script.h"
#include "game/level/item_take_away.h"
#include "platform/analytics/analytics_sdk.h"
#include "platform/core/log.h"
#include "platform/prefs/prefs_access.h"
#include "platform/prefs/prefs_store.h"
#include "platform/nav/navigation_system.h"
#include "platform/physics/physics_system.h"

namespace fc::bench {
namespace {

// Wall time of the systems registered between PhaseClock<P, Open> and PhaseClock<P, Close>.
struct SystemClock {
  double openedAt = 0;
  double totalUs = 0;
};
SystemClock g_physicsClock, g_navClock;

template <FramePhase P, bool Open>
class PhaseClock final : public FrameSystem {
 public:
  static constexpr FramePhase kPhase = P;
  void step(Engine&) override {
    SystemClock& c = P == FramePhase::Navigation ? g_navClock : g_physicsClock;
    if (Open) c.openedAt = nowUs();
    else c.totalUs += nowUs() - c.openedAt;
  }
};

// Brackets System with the clocks of its phase; call before anything creates System.
template <class System>
System& timedSystem(Engine& engine) {
  engine.system<PhaseClock<System::kPhase, true>>();
  System& s = engine.system<System>();
  engine.system<PhaseClock<System::kPhase, false>>();
  return s;
}

enum class Kind { Default, Squad20, Stress };
struct Case {
  Kind kind;
  int extraCrew = 0;  // stress copies only
};

std::string caseName(Case c) {
  switch (c.kind) {
    case Kind::Default: return "default squad";
    case Kind::Squad20: return "squad 20";
    case Kind::Stress: return std::string("+").append(std::to_string(c.extraCrew)).append(" crew");
  }
  return "?";
}

struct Figures {
  double frameUs = 0;      // mean wall time of one engine.step
  double navUs = 0;        // of which NavigationSystem::step
  double physicsUs = 0;    // of which PhysicsSystem::step (colliders follow, contacts)
  double crowdUs = 0;      // of which the crowd update (DetourCrowd)
  double allocs = 0;       // heap allocations per frame
  double bytes = 0;        // heap bytes asked for per frame
  int frames = 0;
  int crewAtStart = 0;     // regular crew members active when the window opens
  int crewAtEnd = 0;
  int agentsAtStart = 0;   // agents on the crowd (crew, extinguisher crew, victims, carrier)
  int agentsAtEnd = 0;
  bool rebuilt = false;    // the nav mesh was rebuilt inside the window
};

int activeCrew(const AllWorkerController& level) {
  int n = 0;
  for (const ObjectRef& w : level.ListWorker) n += w && w->activeInHierarchy() ? 1 : 0;
  return n;
}

// Copies of the first floor's carryable things (not victims or fire spots), appended to the
// floor before the level starts so that they join its take order.
void addStressThings(AllWorkerController& level, int count) {
  SceneObject* floor1 = level.allfloorobj ? level.allfloorobj->childOrNull(0) : nullptr;
  std::vector<SceneObject*> carryables;
  for (int i = 0; floor1 && i < floor1->childCount(); ++i) {
    SceneObject* thing = floor1->child(i);
    const ItemTakeAway* item = thing->getComponent<ItemTakeAway>();
    if (item && item->typeItemAnim <= ItemTakeAway::TypeItemAnim::ExtremeLarge) carryables.push_back(thing);
  }
  if (carryables.empty()) {
    std::fprintf(stderr, "bench: the first floor has no carryable thing to copy for the stress case\n");
    std::exit(2);
  }
  for (int i = 0; i < count; ++i) fc::engine().instantiate(*carryables[i % carryables.size()], floor1);
}

// One case from boot to the end of its measured window. The window starts 2 s of game time
// (1 s for the stress case) after the last crew member was added, when their starts and
// first path searches are done, and covers the same game time in every round, so rounds do
// the same work: 600 frames, 60 for the stress case.
Figures runCase(Case c, const std::vector<BuildEntry>& list) {
  Engine engine;
  HeadlessRunner runner(engine);
  timedSystem<PhysicsSystem>(engine);
  NavigationSystem& nav = timedSystem<NavigationSystem>(engine);
  if (!bootIntoLevel(engine, runner, list)) std::exit(2);
  AllWorkerController* level = AllWorkerController::Instance;
  const bool stress = c.kind == Kind::Stress;
  if (stress) addStressThings(*level, c.extraCrew);
  runner.step();  // the level's start-up
  const double start = engine.time.now;
  // The default squad's member arrives 3 s in (the extinguisher one 1.5 s in).
  runUntil(engine, runner, start + 3.2);
  if (level->ListWorker.empty()) {
    std::fprintf(stderr, "bench: no crew member 3.2 s into the level\n");
    std::exit(2);
  }
  if (c.kind == Kind::Squad20) {
    AllButtonScript* hud = AllButtonScript::Instance;
    while (hud && level->ListWorker.size() < 20 && level->levelWorker < AllButtonScript::kSquadMaxLevel) {
      level->moneyTotal = 1e9f;  // the purchase path without the saving up
      hud->BuyWorker();
    }
    if (level->ListWorker.size() != 20) {
      std::fprintf(stderr, "bench: squad 20 not reached (%zu crew members)\n", level->ListWorker.size());
      std::exit(2);
    }
  }
  if (stress)
    for (int i = 0; i < c.extraCrew; ++i) level->BuildWorker();
  // A 1,000-member frame costs ms: a shorter settling time and window keep the run short.
  runUntil(engine, runner, engine.time.now + (stress ? 1.0 : 2.0));

  Figures f;
  f.frames = stress ? 60 : 600;
  f.crewAtStart = activeCrew(*level);
  f.agentsAtStart = nav.agentCount();
  const int builds = nav.buildCount();
  g_navClock = g_physicsClock = {};
  const double crowdBefore = nav.crowdUpdateSeconds();
  const AllocationTotals before = allocationTotals();
  const double t0 = nowUs();
  for (int i = 0; i < f.frames; ++i) runner.step();
  const double took = nowUs() - t0;
  const AllocationTotals after = allocationTotals();
  f.frameUs = took / f.frames;
  f.navUs = g_navClock.totalUs / f.frames;
  f.physicsUs = g_physicsClock.totalUs / f.frames;
  f.crowdUs = (nav.crowdUpdateSeconds() - crowdBefore) * 1e6 / f.frames;
  f.allocs = static_cast<double>(after.count - before.count) / f.frames;
  f.bytes = static_cast<double>(after.bytes - before.bytes) / f.frames;
  f.crewAtEnd = activeCrew(*level);
  f.agentsAtEnd = nav.agentCount();
  f.rebuilt = nav.buildCount() != builds;
  return f;
}

void printRow(Case c, const Figures& f) {
  std::printf("%-14s %5d->%-5d %5d->%-5d %10.1f %9.1f %9.1f %9.1f %8.2f %12.2f %12.0f%s\n", caseName(c).c_str(),
              f.crewAtStart, f.crewAtEnd, f.agentsAtStart, f.agentsAtEnd, f.frameUs, f.navUs, f.physicsUs,
              f.crowdUs, f.frameUs / f.crowdUs, f.allocs, f.bytes, f.rebuilt ? "  (nav mesh rebuilt in window)" : "");
}

// Steady play with the default squad: frames 600 to 10,599 counted from the level's start-up
// frame, each timed and its heap allocations counted on its own.
struct SteadyFigures {
  int frames = 0;
  int quietFrames = 0;  // frames without a heap allocation
  long allocations = 0;
  long mostInOneFrame = 0;
  int firstNoisyFrame = -1;
  double frameUs = 0;
  double crowdUs = 0;
};

SteadyFigures runSteady(const std::vector<BuildEntry>& list, bool withBot) {
  constexpr int kFirst = 600, kEnd = 10600;
  // With the bot, the app's start-up: a store and analytics in a fresh data folder.
  namespace fs = std::filesystem;
  const fs::path dataDir = fs::temp_directory_path() / ("firecrew_game_bench_" + std::to_string(::getpid()));
  PrefsStore store;
  if (withBot) {
    fs::remove_all(dataDir);
    fs::create_directories(dataDir);
    if (!store.open(dataDir.string())) {
      std::fprintf(stderr, "bench: cannot open a store in %s\n", dataDir.c_str());
      std::exit(2);
    }
    setPrefs(&store);
    analytics::setAnalyticsFolder(dataDir.string());
  }
  struct Restore {
    bool on;
    fs::path dir;
    ~Restore() {
      if (!on) return;
      setPrefs(nullptr);
      analytics::setAnalyticsFolder("");
      std::error_code ec;
      fs::remove_all(dir, ec);
    }
  } restore{withBot, dataDir};
  Engine engine;
  HeadlessRunner runner(engine);
  NavigationSystem& nav = engine.system<NavigationSystem>();
  if (withBot) {
    startGame(engine, list, {contentDir()});
    AutoplayBot& bot = engine.system<AutoplayBot>();
    bot.seed(12345);
    bot.output = [](const std::string&) {};
    while (!AllWorkerController::Instance && engine.time.now < 10.0 && !engine.sceneLoadFailed()) runner.step();
    if (!AllWorkerController::Instance) std::exit(2);
  } else if (!bootIntoLevel(engine, runner, list)) {
    std::exit(2);
  }
  for (int i = 0; i < kFirst; ++i) runner.step();  // frame 0 is the level's start-up
  SteadyFigures s;
  const double crowdBefore = nav.crowdUpdateSeconds();
  double took = 0;
  for (int frame = kFirst; frame < kEnd; ++frame) {
    const AllocationTotals before = allocationTotals();
    const double t0 = nowUs();
    runner.step();
    took += nowUs() - t0;
    const AllocationTotals after = allocationTotals();
    const long n = after.count - before.count;
    ++s.frames;
    s.allocations += n;
    s.quietFrames += n == 0 ? 1 : 0;
    s.mostInOneFrame = std::max(s.mostInOneFrame, n);
    if (n != 0 && s.firstNoisyFrame < 0) s.firstNoisyFrame = frame;
  }
  s.frameUs = took / s.frames;
  s.crowdUs = (nav.crowdUpdateSeconds() - crowdBefore) * 1e6 / s.frames;
  return s;
}

void printSteady(const SteadyFigures& steady, int rounds, bool withBot) {
  if (withBot) {
    std::printf("played by the bot as `--headless --autoplay` plays (store and analytics on disk), frames 600-10,599 "
                "after the level's start-up (best of %d rounds):\n",
                rounds);
  } else {
    std::printf("steady play, default squad, frames 600-10,599 after the level's start-up (best of %d rounds):\n",
                rounds);
  }
  std::printf("  %.2f%% of %d frames without a heap allocation; %.3f allocations per frame, at most %ld in one frame",
              100.0 * steady.quietFrames / steady.frames, steady.frames,
              static_cast<double>(steady.allocations) / steady.frames, steady.mostInOneFrame);
  if (steady.firstNoisyFrame >= 0) std::printf(" (first at frame %d)", steady.firstNoisyFrame);
  std::printf("\n  frame %.2f us, crowd update %.2f us: frame = %.2f x crowd\n", steady.frameUs, steady.crowdUs,
              steady.frameUs / steady.crowdUs);
}

}  // namespace
}  // namespace fc::bench

int main(int argc, char** argv) {
  using namespace fc::bench;
  // --case NAME is taken out before the shared options are read.
  std::string only;
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::string(argv[i]) == "--case" && i + 1 < argc) only = argv[++i];
    else args.push_back(argv[i]);
  }
  const int rounds = roundsOption(int(args.size()), args.data(), 3);
  fc::log::setEcho(false);  // the level's info lines would land inside the timed frames
  const std::vector<fc::BuildEntry> list = buildList();
  const Case cases[] = {{Kind::Default}, {Kind::Squad20}, {Kind::Stress, 500}, {Kind::Stress, 1000},
                        {Kind::Stress, 2000}};
  constexpr int kCases = sizeof cases / sizeof cases[0];
  Figures best[kCases];
  SteadyFigures steady, played;
  const char* const kSteady = "steady play";
  const bool steadyOnly = only == kSteady;
  bool known = only.empty() || steadyOnly;
  for (const Case& c : cases) known = known || caseName(c) == only;
  if (!known) {
    std::fprintf(stderr, "bench: no case named '%s'\n", only.c_str());
    return 2;
  }
  for (int r = 0; r < rounds; ++r) {
    for (int k = 0; k < kCases; ++k) {
      if (!only.empty() && caseName(cases[k]) != only) continue;
      const Figures f = runCase(cases[k], list);
      // A round whose crew was not all out (the ad network answers in real time, so rounds
      // can differ) did less work; the fastest round is only kept among the fullest ones.
      const bool fuller = f.crewAtStart > best[k].crewAtStart;
      const bool asFull = f.crewAtStart == best[k].crewAtStart;
      if (r == 0 || fuller || (asFull && f.frameUs < best[k].frameUs)) best[k] = f;
    }
    if (!only.empty() && !steadyOnly) continue;
    const SteadyFigures s = runSteady(list, false);
    if (r == 0 || s.frameUs < steady.frameUs) steady = s;
    const SteadyFigures p = runSteady(list, true);
    if (r == 0 || p.frameUs < played.frameUs) played = p;
  }
  if (steadyOnly) {
    printSteady(steady, rounds, false);
    printSteady(played, rounds, true);
    return 0;
  }
  std::printf("level 1 headless, update only: 1/60 s frames, mean over the window, best of %d rounds\n", rounds);
  std::printf("%-14s %-12s %-12s %10s %9s %9s %9s %8s %12s %12s\n", "case", "crew", "agents", "frame_us", "nav_us",
              "phys_us", "crowd_us", "x_crowd", "allocs/frame", "bytes/frame");
  if (!only.empty()) {
    for (int k = 0; k < kCases; ++k)
      if (caseName(cases[k]) == only) printRow(cases[k], best[k]);
    return 0;
  }

  for (int k = 0; k < kCases; ++k) printRow(cases[k], best[k]);
  const Figures& d = best[0];
  for (int k = 1; k < kCases; ++k) {
    const Figures& f = best[k];
    // The crowd at the window's middle stands for the crew the frames carried.
    const double extraAgents = 0.5 * (f.agentsAtStart + f.agentsAtEnd) - 0.5 * (d.agentsAtStart + d.agentsAtEnd);
    if (extraAgents <= 0) continue;
    std::printf("cost per extra agent on the crowd, %s vs default: %.2f us/frame (nav %.2f, physics %.2f)\n",
                caseName(cases[k]).c_str(), (f.frameUs - d.frameUs) / extraAgents,
                (f.navUs - d.navUs) / extraAgents, (f.physicsUs - d.physicsUs) / extraAgents);
  }
  printSteady(steady, rounds, false);
  printSteady(played, rounds, true);
  return 0;
}
