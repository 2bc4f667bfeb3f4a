/*
 * Keeps the settings that decide simulated outcomes in one static state, and runs ad events from a
 * queue owned by the engine. Loads and shows ask the draw functions for a result at request time
 * and then post an event, which the pump runs on a later frame. Draws share one seeded generator,
 * so adding, removing or reordering a draw shifts the later outcomes in flaky mode.
 */
#include "platform/ads/ad_network.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <random>

#include "platform/ads/ad_config.h"
#include "platform/ads/ad_presenter.h"
#include "platform/core/log.h"

namespace fc::ads {
namespace {

constexpr double kFlakyLoadFailure = 0.35;
constexpr double kFlakyShowFailure = 0.25;

struct NetworkState {
  Mode mode = Mode::Fill;
  float loadDelay = kDefaultLoadDelay;
  std::mt19937_64 draws{0};
  bool initialized = false;
  int forcedShowFailures = 0;
};

NetworkState& state() {
  static NetworkState s;
  return s;
}

bool draw(double chance) { return std::uniform_real_distribution<double>(0, 1)(state().draws) < chance; }

}  // namespace

bool setMode(std::string_view name) {
  for (Mode m : {Mode::Fill, Mode::NoFill, Mode::Flaky})
    if (name == modeName(m)) {
      setMode(m);
      return true;
    }
  log::warn("ads: unknown mode '" + std::string(name) + "'; expected fill, nofill or flaky (keeping " +
            modeName(state().mode) + ")");
  return false;
}

void setMode(Mode mode) { state().mode = mode; }
Mode mode() { return state().mode; }

const char* modeName(Mode mode) {
  switch (mode) {
    case Mode::Fill: return "fill";
    case Mode::NoFill: return "nofill";
    case Mode::Flaky: return "flaky";
  }
  return "fill";
}

void setLoadDelay(float realSeconds) {
  state().loadDelay = std::isfinite(realSeconds) && realSeconds > 0 ? realSeconds : 0.0f;
}
float loadDelay() { return state().loadDelay; }

void setSeed(uint64_t seed) { state().draws.seed(seed); }
void failNextShows(int count) { state().forcedShowFailures = count > 0 ? count : 0; }

void initialize(std::function<void()> onComplete) {
  post(0, [onComplete = std::move(onComplete)] {
    // Set inside the event, so isInitialized() stays false until the pump runs, and is already
    // true for onComplete.
    state().initialized = true;
    if (onComplete) onComplete();
  });
}

bool isInitialized() { return state().initialized; }

void resetNetwork() {
  state() = NetworkState{};
  setPresenter(nullptr);
  detail::resetShowing();
  setUnits(builtInUnits());
}

Reward simulatedReward() { return {10, "coins"}; }

namespace detail {

bool drawLoadFailure() {
  switch (state().mode) {
    case Mode::Fill: return false;
    case Mode::NoFill: return true;
    case Mode::Flaky: return draw(kFlakyLoadFailure);
  }
  return false;
}

bool drawShowFailure() {
  // Forced failures are used up first and return before any draw, so they leave the flaky sequence
  // where it was.
  if (state().forcedShowFailures > 0) {
    --state().forcedShowFailures;
    return true;
  }
  return state().mode == Mode::Flaky && draw(kFlakyShowFailure);
}

std::string loadFailureMessage() {
  // In flaky mode this takes a further draw, so a failed load uses two draws and a successful one
  // uses one.
  if (state().mode == Mode::Flaky && draw(0.5)) return "Network error";
  return "No fill";
}

}  // namespace detail

// --- pump ---------------------------------------------------------------------------------------

void AdEventPump::post(const Time& now, float realSeconds, std::function<void()> event) {
  const double delay = std::isfinite(realSeconds) && realSeconds > 0 ? realSeconds : 0.0;
  // A delay of 1 posted in frame 5 at realNow 10 is due at 11, and runs on the first frame from 6
  // on that reaches that time.
  queue_.push_back({now.realNow + delay, nextOrder_++, now.frame, std::move(event)});
}

void AdEventPump::step(Engine& engine) {
  const double now = engine.time.realNow;
  const uint64_t frame = engine.time.frame;
  // Take out what is due first: handlers queue follow-ups (a close starts the next load),
  // and those wait for a later frame.
  std::vector<Entry> due;
  // kTimeEpsilon lets an event run when rounding leaves the clock a hair short of its due time.
  auto isDue = [&](const Entry& e) { return e.postedInFrame < frame && e.dueAt <= now + kTimeEpsilon; };
  for (const Entry& e : queue_)
    if (isDue(e)) due.push_back(e);
  if (due.empty()) return;
  queue_.erase(std::remove_if(queue_.begin(), queue_.end(), isDue), queue_.end());
  // std::sort does not keep equal elements in order, so the unique order number settles ties.
  std::sort(due.begin(), due.end(), [](const Entry& a, const Entry& b) {
    return a.dueAt != b.dueAt ? a.dueAt < b.dueAt : a.order < b.order;
  });
  // Events may post new ones, which can reallocate queue_; looping over the local list keeps the
  // iteration valid.
  for (Entry& e : due) e.event();
}

void post(float realSeconds, std::function<void()> event) {
  assert(Engine::hasCurrent() && "ads: loads and shows run inside an engine; create an fc::Engine first");
  Engine& engine = Engine::current();
  engine.system<AdEventPump>().post(engine.time, realSeconds, std::move(event));
}

}  // namespace fc::ads
