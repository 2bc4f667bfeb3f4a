#pragma once
// ChaosPlayer: the player bot of `firecrew --chaos`. It plays through the same input as a
// person and the tidy AutoplayBot (app/bot_input.h), but carelessly: at random moments it
// taps random spots of the screen, presses a random button it can reach once, twice or three
// times in quick succession at the same spot (Next, Collect, upgrades, offers, the settings
// gear and switches; never Quit), taps the flying pickup, takes every offer and video it sees
// and closes the settings again after a few seconds. After the last level has been cleared
// for kLastLevelDwell seconds it starts a new player's game (store emptied, boot scene), so a
// long run goes through all levels again and again. Like a player who moves the device's
// clock to see what the game pays, it sets the game's local clock back or ahead (an hour to a
// year) and back to the true time at random moments, from a generator of its own so that the
// taps of a seed stay what they were.
//
// After each frame's logic it checks ChaosInvariants (app/chaos_invariants.h) and stops
// pressing at the first one broken; broken() then says which. Its random choices come from
// its own generator seeded with `seed`, so a seed replays a run. Stepped in the draw phase,
// like the tidy bot; its taps land in the next frame's input.
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <random>
#include <string>

#include <glm/vec2.hpp>

#include "app/chaos_invariants.h"
#include "platform/clock/local_clock.h"
#include "platform/core/engine.h"

namespace fc {

class AllWorkerController;
class Button;

class ChaosPlayer : public FrameSystem {
 public:
  static constexpr FramePhase kPhase = FramePhase::Draw;
  static constexpr double kLastLevelDwell = 60;  ///< seconds in the cleared last level before starting over
  static constexpr int kTapFrames = 3;           ///< frames between two taps (a tap is down one frame, up the next)

  ChaosPlayer() = default;
  ~ChaosPlayer() override;
  ChaosPlayer(const ChaosPlayer&) = delete;
  ChaosPlayer& operator=(const ChaosPlayer&) = delete;

  /// Seeds the player's choices and makes its clock the game's; call before the first step.
  void seed(uint64_t seed);
  /// Where the play log goes (one line per call, no newline); stdout when unset.
  std::function<void(const std::string&)> output;

  void step(Engine& engine) override;
  /// The checks of the ending game, after its quit save; the first invariant broken, if any.
  std::optional<BrokenInvariant> finish(Engine& engine);
  const std::optional<BrokenInvariant>& broken() const { return broken_; }
  uint64_t seedUsed() const { return seed_; }
  /// The one line that reports a broken invariant: its name, the seed and the game time.
  std::string brokenLine() const;

 private:
  struct Tap {
    double at;
    glm::vec2 point;
  };
  /// The device clock as the player has set it: the system's, moved by `offset` seconds.
  class MovedClock : public LocalClock {
   public:
    double now() const override { return system.now() + offset; }
    SystemClock system;
    double offset = 0;
  };

  /// Sets the clock back, ahead or right again, and picks when to do so next.
  void moveClock(Engine& engine);

  void say(Engine& engine, const std::string& line);
  void watchLevel(Engine& engine, AllWorkerController* level);
  void act(Engine& engine);
  /// Presses `button` `times` times at its centre, a random short gap apart.
  void pressRepeatedly(Engine& engine, const Button& button, int times);
  int randomCount();
  double uniform(double lo, double hi);
  bool chance(double p);
  bool tapsQuit(Engine& engine, glm::vec2 point) const;

  ChaosInvariants invariants_;
  std::optional<BrokenInvariant> broken_;
  double brokenAt_ = 0;
  uint64_t seed_ = 0;
  std::mt19937_64 rng_;
  std::deque<Tap> taps_;
  int framesSinceTap_ = kTapFrames;
  double nextActionAt_ = 0;
  double closeSeenAt_ = -1;  // when a close button came within reach (-1: none is)
  double closeAfter_ = 0;     // how long the player leaves that popup open
  Handle<AllWorkerController> levelSeen_;
  int levelNumber_ = -1;
  double levelStart_ = 0;
  double clearedAt_ = -1;
  int presses_ = 0;
  MovedClock clock_;
  std::mt19937_64 clockRng_;
  double nextClockMoveAt_ = 0;
};

}  // namespace fc
