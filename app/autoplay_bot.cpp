/*
 * Turns the state of the level and its HUD into at most one press or tap per step, and reports
 * what came of it from later frames. Level changes and purchase results are read before a new
 * press is considered, so the report lines follow the game's own counters and not the bot's
 * intent. Timestamps space the presses and taps, while the flags for an answered offer and a
 * reported clear hold until a different level manager appears.
 */
#include "app/autoplay_bot.h"

#include <cmath>
#include <cstdio>

#include "app/bot_input.h"
#include "game/economy/all_button_script.h"
#include "game/level/unit_converter.h"
#include "platform/ui/button.h"
#include "platform/ui/ui_system.h"

namespace fc {
namespace {

std::string money(float amount) { return UnitConverter::Convert(static_cast<double>(amount)); }

bool shown(const ObjectRef& o) { return o && o->activeInHierarchy(); }

}  // namespace

void AutoplayBot::say(Engine& engine, const std::string& line) { sayStamped(engine, output, line); }

void AutoplayBot::step(Engine& engine) {
  AllWorkerController* level = AllWorkerController::Instance;
  watchLevel(engine, level);
  AllButtonScript* hud = AllButtonScript::Instance;
  if (!level || !hud) return;
  // Runs ahead of the press interval so that a purchase is confirmed in the first step that sees
  // the new level, not up to 0.3 s later.
  watchPurchase(engine, *level);

  // One press at a time: a tap is down in the next frame and up in the one after.
  if (engine.time.now - lastPress_ < kPressInterval) return;
  if (shown(hud->popupEarning) && pressBinding(engine, *hud->popupEarning, "GetMoneyOffline")) {
    say(engine, "collected offline earnings of " + money(level->moneyoffline));
    return;
  }
  // With no call name to look for, the first interactable button counts as the offer's. A blocked
  // press leaves the flag unset, so a later step tries again.
  if (shown(hud->popupNextScene) && !offerPressed_) {
    if (Button* next = findButton(*hud->popupNextScene, nullptr); next && press(engine, *next)) {
      offerPressed_ = true;
      say(engine, "pressed the next-level offer");
      return;
    }
  }
  // The final card: a new round, as a player who wants to go on would.
  if (shown(hud->popupFinal) && !offerPressed_ && pressBinding(engine, *hud->popupFinal, "PlayAgainBtt")) {
    offerPressed_ = true;
    say(engine, "pressed Play again (round " + std::to_string(level->round + 1) + ")");
    return;
  }
  // An open purchase bars the next one, since its price and level could still be the old ones;
  // taps go on meanwhile.
  if (!pending_ && buyCheapest(engine, *hud, *level)) return;
  if (engine.time.now - lastTap_ >= tapPause_) {
    tapScreen(engine);
    tapPause_ = kTapInterval + rhythm_.range(0.0f, kTapJitter);
  }
}

void AutoplayBot::watchLevel(Engine& engine, AllWorkerController* level) {
  if (level != levelSeen_.get()) {
    levelSeen_ = level;
    clearedReported_ = offerPressed_ = false;
    pending_.reset();
    lastPress_ = engine.time.now;  // let the level's start-up run before pressing anything
    if (level) {
      Scene* scene = level->object().scene();
      levelNumber_ = scene ? scene->buildIndex() : -1;
      levelStart_ = engine.time.now;
      say(engine, "level " + std::to_string(levelNumber_) + " loaded (" + (scene ? scene->name() : std::string("?")) + ")");
    }
  }
  // The count is 0 until the level has set itself up, and 0 of 0 things would otherwise read as
  // cleared.
  if (level && !clearedReported_ && level->t2itemcout > 0 && level->itemrobbed >= level->t2itemcout) {
    clearedReported_ = true;
    char times[96];
    std::snprintf(times, sizeof times, " cleared at %.1f s (%.1f s in the level): ", engine.time.now,
                  engine.time.now - levelStart_);
    say(engine, "level " + std::to_string(levelNumber_) + times + std::to_string(level->itemrobbed) +
                    " things out, balance " + money(level->moneyTotal));
  }
}

void AutoplayBot::watchPurchase(Engine& engine, AllWorkerController& level) {
  if (!pending_) return;
  const int now = upgradeLevel(level, pending_->upgrade);
  // A rise in the level is the proof of purchase: Strength pressed at level 1 is reported once it
  // reads 2, with the price noted at the press.
  if (now > pending_->levelBefore) {
    say(engine, std::string("bought ") + upgradeName(pending_->upgrade) + " -> " +
                    (pending_->upgrade == Upgrade::Squad ? std::to_string(now) + "/20" : "Lv." + std::to_string(now)) +
                    " for $" + money(static_cast<float>(pending_->price)) + " (balance " + money(level.moneyTotal) + ")");
    pending_.reset();
  } else if (engine.time.now - pending_->pressedAt > 1.0) {
    pending_.reset();  // the press did not land (something covered the button)
  }
}

bool AutoplayBot::press(Engine& engine, Button& button) {
  if (!pressButton(engine, button)) return false;
  lastPress_ = engine.time.now;
  return true;
}

bool AutoplayBot::pressBinding(Engine& engine, SceneObject& popup, const char* call) {
  Button* b = findButton(popup, call);
  return b && press(engine, *b);
}

bool AutoplayBot::buyCheapest(Engine& engine, AllButtonScript& hud, AllWorkerController& level) {
  std::optional<Upgrade> best;
  int bestPrice = 0;
  for (Upgrade u : {Upgrade::Squad, Upgrade::Strength, Upgrade::Speed}) {
    SceneObject* o = upgradeButton(hud, u);
    Button* b = o ? o->getComponent<Button>() : nullptr;
    std::optional<int> price = nextPrice(hud, level, u);
    if (!b || !b->interactable() || !o->activeInHierarchy() || !price) continue;
    // The strict comparison keeps the earlier upgrade on a tie: at 150, 100 and 100 the choice is
    // Strength.
    if (!best || *price < bestPrice) best = u, bestPrice = *price;
  }
  if (!best) return false;
  Button* b = upgradeButton(hud, *best)->getComponent<Button>();
  if (!press(engine, *b)) return false;
  // The tap takes effect in a later frame, so the level read here is the one before the purchase.
  pending_ = PendingPurchase{*best, upgradeLevel(level, *best), bestPrice, engine.time.now};
  return true;
}

void AutoplayBot::tapScreen(Engine& engine) {
  const glm::vec2 screen = engine.input.screenSize();
  UiSystem* ui = engine.findSystem<UiSystem>();
  // The middle of the view, nudged until it is clear of widgets (a tap on a button would be
  // a purchase, not a hurry-up).
  for (float dy : {0.0f, 0.1f, -0.1f, 0.2f, -0.2f}) {
    // On a screen 1000 high the tries are at 550, 650, 450, 750 and 350. Without a UI system the
    // first is taken untested.
    const glm::vec2 at{screen.x * 0.5f, screen.y * (0.55f + dy)};
    if (ui && ui->hitTest(at)) continue;
    engine.input.tap(at);
    lastTap_ = engine.time.now;
    return;
  }
  lastTap_ = engine.time.now;  // covered everywhere (a popup): try again later
}

}  // namespace fc
