/*
 * Watches a running game for broken rules and keeps the first one found, which both checks then
 * return from there on. A hook on saving queues what the game held at each save, and the next
 * check compares the newest entry with the preferences store. The per-frame check goes on to level
 * progress, popups and the log, stopping at the first failure. The scene scan must come before the
 * level check, because both compare with the level manager last seen and the level check updates
 * it.
 */
#include "app/chaos_invariants.h"

#include <cmath>
#include <cstdio>
#include <string_view>

#include "app/bot_input.h"
#include "game/level/all_worker_controller.h"
#include "game/level/base_worker.h"
#include "game/level/item_take_away.h"
#include "game/level/load_save_manager.h"
#include "platform/clock/local_clock.h"
#include "platform/core/engine.h"
#include "platform/prefs/prefs_access.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"

namespace fc {
namespace {

std::string seconds(double s) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f s", s);
  return text;
}

bool isPopupName(std::string_view name) { return name.substr(0, 5) == "Popup" || name == "Panel"; }

void collectButtons(SceneObject& root, std::vector<Handle<Button>>& out) {
  if (Button* b = root.getComponent<Button>()) out.push_back(b);
  for (int i = 0; i < root.childCount(); ++i) collectButtons(*root.child(i), out);
}

// Popups are gathered whether open or not, since they may open later. One inside another gets its
// own entry, and its buttons also count as controls of the outer one.
void collectPopups(SceneObject& root, std::vector<ChaosInvariants::Popup>& out) {
  if (isPopupName(root.name())) {
    ChaosInvariants::Popup p;
    p.object = &root;
    collectButtons(root, p.controls);
    p.bare = root.childCount() == 0;
    out.push_back(std::move(p));
  }
  for (int i = 0; i < root.childCount(); ++i) collectPopups(*root.child(i), out);
}

int storedLevel() { return prefs().hasKey("gamelevel") ? prefs().getInt("gamelevel", 1) : -1; }

int buildIndexOf(const AllWorkerController& level) {
  const Scene* scene = level.object().scene();
  return scene ? scene->buildIndex() : -1;
}

}  // namespace

ChaosInvariants::ChaosInvariants() {
  // The hook captures this object, so the destructor has to clear it before the next save. There
  // is one slot for all savers: a second instance would take it over, and destroying either would
  // empty it.
  LoadSaveManager::afterSave = [this](const LoadSaveManager& saver) {
    const AllWorkerController* c = saver.allWorkerController.get();
    if (!c) return;
    // A finished level is expected to be stored with 0 things out, whatever the live counter says.
    // The values are positional and must keep the order of the fields.
    saves_.push_back({c->moneyTotal, saver.levelFinished ? 0 : c->itemrobbed, c->levelStreng, c->levelSpeed,
                      c->levelWorker, c->levelGame, c->round});
  };
}

ChaosInvariants::~ChaosInvariants() { LoadSaveManager::afterSave = nullptr; }

// Lets the stored level drop to 1 or vanish until the next level manager appears, which uses the
// permit up.
void ChaosInvariants::allowStartOver() { startOverAllowed_ = true; }

// Adds up the time one worker would need to fetch the listed things one by one, each way measured
// along the axes, which is never shorter than the straight line. A thing at offset (3, 0, 4) is 7
// away; at speeds 2 and 1 that makes 3.5 + 7 = 10.5 s, plus TimeStopFire if it is a fire. The sum
// is then scaled and given a fixed overhead.
double ChaosInvariants::clearBound(const AllWorkerController& level) {
  const BaseWorker stats = level.Worker1ststats && !level.Worker1ststats->workers.empty()
                               ? level.Worker1ststats->workers[0]
                               : BaseWorker{};
  const glm::vec3 from = level.object().position();
  double walks = 0;
  for (const ObjectRef& thing : level.ListCurrentItemToRob) {
    const SceneObject* t = thing.get();
    if (!t) continue;
    const glm::vec3 d = glm::abs(t->position() - from);
    const double way = d.x + d.y + d.z;
    walks += way / stats.NormalSpeed + way / stats.CarryingItemSpeed;
    const ItemTakeAway* item = t->getComponent<ItemTakeAway>();
    if (item && item->typeItemAnim == ItemTakeAway::TypeItemAnim::Fire) walks += stats.TimeStopFire;
  }
  return walks * kClearSafetyFactor + kLevelOverheadSeconds;
}

std::optional<BrokenInvariant> ChaosInvariants::check(Engine& engine) {
  if (broken_) return broken_;
  // Read only until the first level is seen, because saves made during play would change the level
  // the game was started from.
  if (bootLevel_ == -1 && played_ == 0 && !level_) {
    bootLevel_ = storedLevel();
    storedRound_ = prefs().getInt("round", 1);
  }
  watchScene(engine);
  auto first = checkRecord(engine);
  if (!first) first = checkLevel(engine, AllWorkerController::Instance);
  if (!first) first = checkPopups(engine);
  if (!first) first = checkLog();
  broken_ = first;
  return broken_;
}

std::optional<BrokenInvariant> ChaosInvariants::checkAtQuit(Engine& engine) {
  if (broken_) return broken_;
  auto first = checkRecord(engine);
  if (!first) first = checkLog();
  broken_ = first;
  return broken_;
}

void ChaosInvariants::watchScene(Engine& engine) {
  const Scene* scene = engine.activeScene();
  if (scene == scene_ && (level_.get() == AllWorkerController::Instance)) return;
  scene_ = scene;
  popups_.clear();
  buttons_.clear();
  engine.forEachObject([&](SceneObject& o) {
    if (!o.getComponent<Canvas>()) return;
    collectPopups(o, popups_);
    collectButtons(o, buttons_);
  });
}

std::optional<BrokenInvariant> ChaosInvariants::checkLevel(Engine& engine, AllWorkerController* level) {
  const double now = engine.time.now;
  const int stored = storedLevel();
  if (stored != storedLevel_) {
    // Going from none to a number is progress: -1 to 1 passes, while 3 to 2 and 3 to -1 are steps
    // back.
    const bool back = stored == -1 || (storedLevel_ != -1 && stored < storedLevel_);
    // The final card's Play again: the cleared last level starts the game over at level 1.
    const bool lastLevel = played_ == static_cast<int>(engine.buildList().size()) - 1;
    if (back && stored == 1 && lastLevel && levelCleared_) startOverAllowed_ = true;
    if (back && !(startOverAllowed_ && (stored == -1 || stored == 1)))
      return BrokenInvariant{"gamelevel", "the stored level went back from " + std::to_string(storedLevel_) + " to " +
                                              (stored == -1 ? std::string("none") : std::to_string(stored))};
    storedLevel_ = stored;
  }
  // The round only ever moves on, by one, at the final card's Play again (a new game from an
  // empty store is round 1 again).
  const int round = stored == -1 ? 1 : prefs().getInt("round", 1);
  // Has to run before the permit is cleared below: with a stored level, round 2 to 3 is accepted
  // only if the permit is set and that level is 1. With none stored, the round counts as 1 and the
  // change is taken over.
  if (round != storedRound_) {
    const bool playAgain = startOverAllowed_ && stored == 1 && round == storedRound_ + 1;
    if (!playAgain && stored != -1)
      return BrokenInvariant{"round", "the stored round went from " + std::to_string(storedRound_) + " to " +
                                          std::to_string(round) + (round > storedRound_ ? " without Play again" : "")};
    storedRound_ = round;
  }
  if (level != level_.get()) {
    level_ = level;
    if (level) {
      const int n = buildIndexOf(*level);
      if (startOverAllowed_) {
        startOverAllowed_ = false;
        played_ = 0;
        bootLevel_ = -1;
      }
      // After level 3 comes 4. For the first level seen, a stored 4 is resumed if the build list
      // has more than 4 entries; otherwise, and after a start-over, level 1 is expected.
      const int expected = played_ > 0 ? played_ + 1 : (bootLevel_ >= 1 && bootLevel_ < static_cast<int>(engine.buildList().size()) ? bootLevel_ : 1);
      if (n != expected)
        return BrokenInvariant{"gamelevel", "level " + std::to_string(n) + " came up after level " +
                                                std::to_string(played_) + " (expected level " + std::to_string(expected) + ")"};
      played_ = n;
      levelSince_ = now;
      levelBound_ = 0;
      levelCleared_ = false;
    }
  }
  // While level 3 is played the store may hold 3 or 4. A pending start-over is exempt, because the
  // store can already say 1 while the old level is still the last one played.
  if (played_ > 0 && stored != -1 && !startOverAllowed_ && (stored > played_ + 1 || stored < played_))
    return BrokenInvariant{"gamelevel", "the stored level is " + std::to_string(stored) + " while level " +
                                            std::to_string(played_) + " is played" +
                                            (stored > played_ + 1 ? " (it skips level " + std::to_string(played_ + 1) + ")" : "")};
  if (!level || level->t2itemcout <= 0) return std::nullopt;  // not started yet

  const int n = buildIndexOf(*level);
  if (level->levelGame != n && level->levelGame != n + 1 && !(startOverAllowed_ && level->levelGame == 1))
    return BrokenInvariant{"gamelevel", "level " + std::to_string(n) + " holds levelGame " + std::to_string(level->levelGame)};
  // NaN fails every ordered comparison, so the sign test alone would let it pass.
  if (!std::isfinite(level->moneyTotal) || level->moneyTotal < 0)
    return BrokenInvariant{"money", "the balance is " + std::to_string(level->moneyTotal)};
  // Computed when the level first has things to count, then kept, so upgrades and a shrinking list
  // do not move the deadline; 0 marks it as not computed yet.
  if (levelBound_ == 0) levelBound_ = clearBound(*level);
  if (!levelCleared_ && level->itemrobbed >= level->t2itemcout) levelCleared_ = true;
  if (!levelCleared_ && now - levelSince_ > levelBound_)
    return BrokenInvariant{"cleared", "level " + std::to_string(n) + " not cleared within " + seconds(levelBound_) +
                                          " (" + std::to_string(level->itemrobbed) + " of " +
                                          std::to_string(level->t2itemcout) + " things out)"};
  return std::nullopt;
}

// Serves popups without children, which have no buttons of their own: one outside button that is
// reachable and has its press point within the popup's rectangle is enough.
bool ChaosInvariants::anyReachableOver(Engine& engine, const SceneObject& layer) const {
  const RectTransform* rect = layer.getComponent<RectTransform>();
  if (!rect) return false;
  const UiRect area = rect->worldRect();
  for (const Handle<Button>& b : buttons_)
    if (b && !b->object().isChildOf(&layer) && area.contains(pressPoint(*b)) && reachable(engine, *b)) return true;
  return false;
}

std::optional<BrokenInvariant> ChaosInvariants::checkPopups(Engine& engine) {
  const double now = engine.time.now;
  for (Popup& p : popups_) {
    const SceneObject* o = p.object.get();
    if (!o || !o->activeInHierarchy()) {
      p.openSince = -1;
      continue;
    }
    if (p.openSince < 0) p.openSince = now;
    bool canPress = p.bare && anyReachableOver(engine, *o);
    for (const Handle<Button>& b : p.controls)
      if (!canPress && b && reachable(engine, *b)) canPress = true;
    if (canPress) {
      // The clock restarts whenever a press can get through, so the limit applies to unbroken
      // blocked time: blocked from 10 s and reachable at 12 s, the count runs from 12 s.
      p.openSince = now;
    } else if (now - p.openSince > kPopupSeconds) {
      return BrokenInvariant{"popup", std::string("'")
                                          .append(o->path())
                                          .append("' open for ")
                                          .append(seconds(now - p.openSince))
                                          .append(" without closing or a control a press reaches")};
    }
  }
  return std::nullopt;
}

std::optional<BrokenInvariant> ChaosInvariants::checkLog() {
  for (const LogLine& line : log_.lines()) {
    if (line.level == LogLevel::Warning) return BrokenInvariant{"log", "warning logged: " + line.text};
  }
  log_.clear();
  return std::nullopt;
}

std::optional<BrokenInvariant> ChaosInvariants::checkRecord(Engine&) {
  if (saves_.empty()) return std::nullopt;
  // Several saves may have queued up, but the store holds only the latest values, so the earlier
  // entries have nothing left to be compared with.
  const SavedState s = saves_.back();
  saves_.clear();
  PrefsStore& store = prefs();
  std::string why;
  if (!store.fileMatches(&why)) return BrokenInvariant{"record", "after a save: " + why};
  // Equality is exact because integers convert to double without loss. The default of -1 in the
  // reads below makes a missing key show up as a mismatch for any other held value.
  auto differs = [&](const char* key, double held, double stored) -> std::optional<BrokenInvariant> {
    if (held == stored) return std::nullopt;
    return BrokenInvariant{"record", std::string("after a save \"") + key + "\" is stored as " + std::to_string(stored) +
                                         " but the game held " + std::to_string(held)};
  };
  if (auto b = differs("moneyTotal", s.money, store.getFloat("moneyTotal", -1))) return b;
  if (auto b = differs("numItemRobbed", s.delivered, store.getInt("numItemRobbed", -1))) return b;
  if (auto b = differs("levelStreng", s.streng, store.getInt("levelStreng", -1))) return b;
  if (auto b = differs("levelSpeed", s.speed, store.getInt("levelSpeed", -1))) return b;
  if (auto b = differs("levelWorker", s.worker, store.getInt("levelWorker", -1))) return b;
  if (auto b = differs("gamelevel", s.level, store.getInt("gamelevel", -1))) return b;
  if (auto b = differs("round", s.round, store.getInt("round", -1))) return b;
  const std::string exit = store.getString("exittime", "");
  const std::optional<double> at = parseLocalTime(exit), before = parseLocalTime(lastExitTime_);
  // Equal times pass. If either text does not parse, as when no earlier time is known, the order
  // is not judged.
  if (at && before && *at < *before)
    return BrokenInvariant{"record", "after a save \"exittime\" went back from " + lastExitTime_ + " to " + exit};
  lastExitTime_ = exit;
  return std::nullopt;
}

}  // namespace fc
