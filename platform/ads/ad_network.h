#pragma once
// The simulated ad network: the settings that decide how every ad request turns out, SDK
// initialisation, and the event pump that hands ad events to the game.
//
// Modes: Fill (every load succeeds), NoFill (every load fails with "No fill"), Flaky (a seeded
// mix: about a third of the loads fail, about a quarter of the shows of a loaded ad fail).
// Outcomes are decided when a load or show is requested, so a given seed and call order
// always give the same run. A load reports back after loadDelay() real seconds.
//
// Events never reach the game from inside one of its own calls: they are queued with the
// AdEventPump of the current engine and delivered in the input phase of a later frame, on the
// main thread, in the order they fell due (ties: in the order they were queued). Queued events
// keep their ad objects alive, so an ad the game has dropped still reports what it was doing.
// The settings are process-wide; the queue belongs to an engine and ends with it.
// Main thread only.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/engine.h"

namespace fc::ads {

enum class Mode { Fill, NoFill, Flaky };

/// "fill", "nofill" or "flaky"; any other text keeps the mode and writes one warning (false).
bool setMode(std::string_view name);
void setMode(Mode mode);
Mode mode();
/// The mode's command-line name.
const char* modeName(Mode mode);

/// Real seconds from a load request to its loaded or failed event; negative or NaN means 0.
void setLoadDelay(float realSeconds);
float loadDelay();
inline constexpr float kDefaultLoadDelay = 1.0f;

/// Seeds the draws of the flaky mode (and starts their sequence over).
void setSeed(uint64_t seed);
/// The next `count` shows of loaded rewarded videos fail, whatever the mode (tests, tools).
void failNextShows(int count);

/// Initialises the SDK; onComplete (may be empty) runs from the pump on the next frame.
void initialize(std::function<void()> onComplete);
bool isInitialized();

/// Back to a cold start: Fill, the default delay, seed 0, not initialised, the headless
/// presenter, the built-in identifiers (tests).
void resetNetwork();

/// A request without options: no keywords, no test devices, no extras.
struct AdRequest {};

/// What a rewarded ad pays, as the network reports it.
struct Reward {
  double amount = 0;
  std::string type;
};
/// The reward every simulated rewarded unit pays.
Reward simulatedReward();

namespace detail {
/// Draws of the flaky mode; true means the attempt fails.
bool drawLoadFailure();
bool drawShowFailure();
/// The message of a failed load in the current mode.
std::string loadFailureMessage();
}  // namespace detail

/// Delivers queued ad events in the engine's input phase.
class AdEventPump : public FrameSystem {
 public:
  static constexpr FramePhase kPhase = FramePhase::Input;

  void step(Engine& engine) override;
  /// Queues `event` to run once `realSeconds` of real time have passed since `now` (at the
  /// earliest on the frame after now.frame, even for 0).
  void post(const Time& now, float realSeconds, std::function<void()> event);
  size_t pending() const { return queue_.size(); }

 private:
  struct Entry {
    double dueAt;
    uint64_t order;
    uint64_t postedInFrame;
    std::function<void()> event;
  };
  std::vector<Entry> queue_;
  uint64_t nextOrder_ = 0;
};

/// Queues an event on the current engine's pump. Needs a current engine: ads run inside one.
void post(float realSeconds, std::function<void()> event);

}  // namespace fc::ads
