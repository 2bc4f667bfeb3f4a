/*
 * Plays the game with random taps and ends the run at the first broken invariant. Each step()
 * checks the invariants first, then follows the level, moves the clock when its time has come,
 * delivers at most one queued tap and, once the queue is empty, lets act() choose the next press.
 * act() just fills taps_; step() hands the taps to the input, so their spacing and the quit test
 * sit in one place. All choices but the clock's draw from rng_, so adding or reordering a draw
 * changes what a seed replays.
 */
#include "app/chaos_player.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <string_view>
#include <vector>

#include "app/bot_input.h"
#include "game/economy/all_button_script.h"
#include "game/level/all_worker_controller.h"
#include "platform/camera/camera.h"
#include "platform/prefs/prefs_access.h"
#include "platform/ui/button.h"
#include "platform/ui/ui_system.h"

namespace fc {
namespace {

// Asked twice for a press: act() leaves such buttons out of its choice, and tapsQuit() drops a
// queued tap that would land on one.
bool isQuit(const Button& b) { return buttonCalls(b, "QuitGame") || buttonCalls(b, "QuitGameAfterDelay"); }

bool callsPrefix(const Button& b, std::string_view prefix) {
  for (const ActionBinding& a : b.onClick())
    if (a.method() && std::string_view(a.method()->name).substr(0, prefix.size()) == prefix) return true;
  return false;
}

}  // namespace

// The clock is a member of this object, so the game must not keep using it afterwards. It is taken
// back only if it is still the one in use; a clock set later by someone else stays.
ChaosPlayer::~ChaosPlayer() {
  if (&localClock() == &clock_) setLocalClock(nullptr);
}

void ChaosPlayer::seed(uint64_t seed) {
  seed_ = seed;
  rng_.seed(seed);
  // The same seed with some bits flipped gives the clock its own repeatable sequence, so clock
  // moves use up no draws of rng_.
  clockRng_.seed(seed ^ 0x636c6f636b5f6d76ULL);
  setLocalClock(&clock_);
}

void ChaosPlayer::moveClock(Engine& engine) {
  constexpr double kHour = 3600, kDay = 24 * kHour;
  // Mostly back (where offline earnings would come from), some ahead, often right again.
  static constexpr double kOffsets[] = {0, 0, 0, -365 * kDay, -30 * kDay, -kDay, -3 * kHour, 2 * kHour, kDay, 10 * kDay};
  // An offset counts from the system's time, not from the last offset, so moves do not add up.
  const double before = clock_.offset;
  clock_.offset = kOffsets[std::uniform_int_distribution<size_t>(0, std::size(kOffsets) - 1)(clockRng_)];
  // The next move, on average 120 s of game time away, is drawn before the early return, so
  // drawing the same offset again still schedules one.
  nextClockMoveAt_ = engine.time.now + std::exponential_distribution<double>(1.0 / 120)(clockRng_);
  if (clock_.offset == before) return;
  const double by = std::abs(clock_.offset);
  char line[96];
  // For example, an offset of -3 hours is below a day and reads "back 3 hours", while -30 days
  // reads "back 30 days".
  std::snprintf(line, sizeof line, "device clock set %s %.0f %s", clock_.offset < 0 ? "back" : "ahead",
                by >= kDay ? by / kDay : by / kHour, by >= kDay ? "days" : "hours");
  say(engine, clock_.offset == 0 ? std::string("device clock set right") : std::string(line));
}

double ChaosPlayer::uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng_); }
bool ChaosPlayer::chance(double p) { return uniform(0, 1) < p; }

// One press in 45% of cases, two in 35%, three in 20%; a draw of 0.6, for instance, gives two.
int ChaosPlayer::randomCount() {
  const double r = uniform(0, 1);
  return r < 0.45 ? 1 : r < 0.8 ? 2 : 3;
}

void ChaosPlayer::say(Engine& engine, const std::string& line) { sayStamped(engine, output, line); }

std::string ChaosPlayer::brokenLine() const {
  if (!broken_) return {};
  char head[128];
  std::snprintf(head, sizeof head, "chaos: invariant \"%s\" broken (seed %llu, game time %.1f s): ",
                broken_->invariant.c_str(), static_cast<unsigned long long>(seed_), brokenAt_);
  return head + broken_->detail;
}

void ChaosPlayer::step(Engine& engine) {
  if (broken_) return;
  if ((broken_ = invariants_.check(engine))) {
    brokenAt_ = engine.time.now;
    engine.requestQuit();  // a window closes as after Ctrl+Q; a headless run stops
    return;
  }
  watchLevel(engine, AllWorkerController::Instance);
  if (engine.time.now >= nextClockMoveAt_) moveClock(engine);
  // The counter goes up every frame, tap or no tap, because it stands first in the condition. A
  // tap that is due still waits until kTapFrames frames have passed since the last one delivered.
  if (++framesSinceTap_ >= kTapFrames && !taps_.empty() && taps_.front().at <= engine.time.now) {
    const glm::vec2 at = taps_.front().point;
    taps_.pop_front();
    // Tested on delivery, not when queued, since the screen may have changed in between. A dropped
    // tap leaves the counter alone, so the next one due need not wait again.
    if (!tapsQuit(engine, at)) {
      engine.input.tap(at);
      framesSinceTap_ = 0;
    }
  }
  if (taps_.empty() && engine.time.now >= nextActionAt_ && AllButtonScript::Instance) act(engine);
}

std::optional<BrokenInvariant> ChaosPlayer::finish(Engine& engine) {
  // An invariant broken during play is kept and the quit checks are skipped, so the first failure
  // is the one reported.
  if (!broken_ && (broken_ = invariants_.checkAtQuit(engine))) brokenAt_ = engine.time.now;
  if (!broken_) say(engine, "chaos ok: " + std::to_string(presses_) + " presses, no invariant broken");
  return broken_;
}

void ChaosPlayer::watchLevel(Engine& engine, AllWorkerController* level) {
  const double now = engine.time.now;
  // Also entered when the level goes away, which clears clearedAt_ so that the dwell time of one
  // level cannot carry over to the next.
  if (level != levelSeen_.get()) {
    levelSeen_ = level;
    clearedAt_ = -1;
    if (level) {
      const Scene* scene = level->object().scene();
      levelNumber_ = scene ? scene->buildIndex() : -1;
      levelStart_ = now;
      say(engine, "level " + std::to_string(levelNumber_) + " loaded");
    }
  }
  // A total of 0 counts as not ready; otherwise 0 of 0 things would pass as a cleared level.
  if (!level || level->t2itemcout <= 0 || level->itemrobbed < level->t2itemcout) return;
  if (clearedAt_ < 0) {
    clearedAt_ = now;
    char line[128];
    std::snprintf(line, sizeof line, "level %d cleared at %.1f s (%.1f s in the level, bound %.0f s)", levelNumber_,
                  now, now - levelStart_, invariants_.levelBound());
    say(engine, line);
  }
  // The last level offers no next one: a new player's game from an empty store.
  if (levelNumber_ == static_cast<int>(engine.buildList().size()) - 1 && now - clearedAt_ >= kLastLevelDwell) {
    say(engine, "starting over from an empty store");
    // Must come before the store is emptied, or the invariants would take the lost level for a
    // fault.
    invariants_.allowStartOver();
    prefs().deleteAll();
    engine.loadScene(0);
    taps_.clear();
    clearedAt_ = -1;
    levelSeen_ = nullptr;
  }
}

bool ChaosPlayer::tapsQuit(Engine& engine, glm::vec2 point) const {
  const UiSystem* ui = engine.findSystem<UiSystem>();
  // The topmost object hit may be a label inside a button, so its parents are searched as well.
  for (const SceneObject* hit = ui ? ui->hitTest(point) : nullptr; hit; hit = hit->parent())
    if (const Button* b = hit->getComponent<Button>(); b && isQuit(*b)) return true;
  return false;
}

void ChaosPlayer::pressRepeatedly(Engine& engine, const Button& button, int times) {
  const glm::vec2 at = pressPoint(button);
  double when = engine.time.now;
  for (int i = 0; i < times; ++i) {
    taps_.push_back({when, at});
    when += uniform(0.05, 0.4);  // a careless second press lands wherever the button was
  }
  // Counts the whole series as one press, however many taps it holds.
  ++presses_;
}

void ChaosPlayer::act(Engine& engine) {
  const double now = engine.time.now;
  // The pause averages about 0.4 s and is capped at 3 s; queued taps can make it longer, as step()
  // waits for them to run out.
  nextActionAt_ = now + std::min(3.0, std::exponential_distribution<double>(2.5)(rng_));
  std::vector<Button*> live;
  Button* hide = nullptr;
  Button* next = nullptr;
  std::vector<Button*> offers;
  for (Button* b : engine.findObjectsOfType<Button>()) {
    if (isQuit(*b) || !reachable(engine, *b)) continue;
    live.push_back(b);
    if (buttonCalls(*b, "Hide")) hide = b;
    if (buttonCalls(*b, "NextBtt")) next = b;
    if (callsPrefix(*b, "RewardVideo") || callsPrefix(*b, "GetMoney")) offers.push_back(b);
  }
  // A popup with a close button (the settings, the bonus) stays open a few seconds at most.
  if (hide) {
    if (closeSeenAt_ < 0) closeSeenAt_ = now, closeAfter_ = uniform(0.5, 5);
    // Until the delay is over, control falls through to the choices below, so the open popup gets
    // other presses too.
    if (now - closeSeenAt_ > closeAfter_) {
      pressRepeatedly(engine, *hide, randomCount());
      closeSeenAt_ = -1;
      return;
    }
  } else {
    closeSeenAt_ = -1;
  }
  if (!offers.empty() && chance(0.6)) {
    pressRepeatedly(engine, *offers[std::uniform_int_distribution<size_t>(0, offers.size() - 1)(rng_)], randomCount());
    return;
  }
  if (next && chance(0.3)) {
    pressRepeatedly(engine, *next, randomCount());
    return;
  }
  const double r = uniform(0, 1);
  // The ranges overlap on purpose of the flow below: a draw under 0.15 with no pickup in view is
  // also under 0.5 and becomes a tap anywhere.
  if (r < 0.15) {
    // The flying pickup, wherever it is in the view.
    AllButtonScript* hud = AllButtonScript::Instance;
    Camera* camera = Camera::main();
    if (hud && camera && hud->adsRewardMoney && hud->adsRewardMoney->activeInHierarchy()) {
      const glm::vec3 p = camera->worldToScreenPoint(hud->adsRewardMoney->position());
      const glm::vec2 screen = engine.input.screenSize();
      // A point behind the camera can still project into the screen's bounds, hence the test of z.
      if (p.z > 0 && p.x >= 0 && p.y >= 0 && p.x <= screen.x && p.y <= screen.y) {
        const int times = randomCount();
        for (int i = 0; i < times; ++i) taps_.push_back({now + i * uniform(0.05, 0.3), {p.x, p.y}});
        ++presses_;
        return;
      }
    }
  }
  if (r < 0.5 || live.empty()) {
    // Anywhere at all: the scene (a hurry-up), a button, a label, a popup's card.
    const glm::vec2 screen = engine.input.screenSize();
    const glm::vec2 at{uniform(0, screen.x), uniform(0, screen.y)};
    const int times = randomCount();
    for (int i = 0; i < times; ++i) taps_.push_back({now + i * uniform(0.05, 0.4), at});
    ++presses_;
    return;
  }
  // live cannot be empty here, as the branch above returns in that case, so size() - 1 does not
  // wrap around.
  pressRepeatedly(engine, *live[std::uniform_int_distribution<size_t>(0, live.size() - 1)(rng_)], randomCount());
}

}  // namespace fc
