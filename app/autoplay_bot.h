#pragma once
// AutoplayBot: a simple player for `firecrew --autoplay`. It plays through the same input a
// person uses: it looks at the widgets as they are drawn and presses them at their centre
// (through Input::tap), and only when the widget under that point is the one it means (a
// popup over a button blocks it, as it would block a finger).
//
// Each look (at most one press in flight at a time), in this order:
//   1. an offline-earnings popup is open: press its collect button;
//   2. the next-level offer is open: press its button; the final card: press Play again;
//   3. buy the cheapest upgrade whose button is interactable;
//   4. otherwise tap an empty spot of the screen, about twice a second (the tap speed-up):
//      like a person's, the pause between two taps varies, from 0.5 to 0.6 s, drawn from
//      the bot's own random numbers, so each --seed plays at a slightly different pace while
//      the game's own random numbers stay untouched.
// It writes one line per event worth seeing — level loaded, purchase, offline earnings
// collected, level cleared, next level asked for — to its output (stdout by default), e.g.
//   "  14.3s  bought Strength -> Lv.2 for $150 (balance 35)"
//   " 231.0s  level 1 cleared at 231.0 s (229.4 s in the level): 16 things out, balance 620"
// Stepped in the engine's draw phase, after the frame's layout and logic; its presses land
// in the next frame's input.
#include <cstdio>
#include <functional>
#include <optional>
#include <string>

#include "game/economy/upgrade_shop.h"
#include "game/level/all_worker_controller.h"
#include "platform/core/engine.h"
#include "platform/core/random.h"

namespace fc {

class AllButtonScript;
class Button;

class AutoplayBot : public FrameSystem {
 public:
  static constexpr FramePhase kPhase = FramePhase::Draw;
  static constexpr float kTapInterval = 0.5f;    ///< shortest pause between screen taps
  static constexpr float kTapJitter = 0.1f;      ///< a pause is up to this much longer
  static constexpr float kPressInterval = 0.3f;  ///< seconds between button presses

  /// Where the play log goes (one line per call, no newline); stdout when unset.
  std::function<void(const std::string&)> output;

  void step(Engine& engine) override;
  /// Seeds the bot's tapping rhythm (main passes --seed).
  void seed(uint64_t seed) { rhythm_.seed(seed); }

 private:
  struct PendingPurchase {
    Upgrade upgrade;
    int levelBefore;
    int price;
    double pressedAt;
  };

  void say(Engine& engine, const std::string& line);
  void watchLevel(Engine& engine, AllWorkerController* level);
  void watchPurchase(Engine& engine, AllWorkerController& level);
  /// Presses `button` at its centre if it is what a finger there would hit; true if pressed.
  bool press(Engine& engine, Button& button);
  bool pressBinding(Engine& engine, SceneObject& popup, const char* call);
  bool buyCheapest(Engine& engine, AllButtonScript& hud, AllWorkerController& level);
  void tapScreen(Engine& engine);

  Handle<AllWorkerController> levelSeen_;  // a new level manager means a new level
  int levelNumber_ = -1;                     // build index of the level seen
  double levelStart_ = 0;                    // game time it was first seen
  bool clearedReported_ = false;
  bool offerPressed_ = false;
  double lastPress_ = -1e9;
  double lastTap_ = -1e9;
  float tapPause_ = kTapInterval;  // before the next tap
  Random rhythm_;
  std::optional<PendingPurchase> pending_;
};

}  // namespace fc
