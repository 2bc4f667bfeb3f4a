#pragma once
// PlayLog: `firecrew --play-log FILE` writes the play as JSON lines, one per event, for
// balance runs and any tool that reads them (scripts/balance.sh):
//   {"t":17.1,"event":"purchase","level":1,"upgrade":"Speed","upgrade_level":2,"price":100,"balance":35}
// Every line has the game time "t" (seconds since the start), "event" and "level" (the
// level scene's build index). The events and their values:
//   level_start    round, scene, things (the building's count), delivered (restored count),
//                  balance, squad, strength, speed (upgrade levels)
//   payout         source (a thing's kind "Tiny" ... "ExtremeLarge", "flame", "mother",
//                  "child"), amount (0 for things that pay nothing), balance
//   purchase       upgrade, upgrade_level (after it), price, balance
//   reward         kind ("money", "squad", "double_speed"), amount, balance
//   offline        kind ("single", "double"), amount, balance
//   level_cleared  in_level (seconds since its level_start), things, balance
//   next_level     to (the level the next-level command moves to)
//   end            balance, at the end of the run
// It watches the level manager the way a player sees the level and hears the money through
// the game's ledger, so it logs whoever plays: a person, the tidy bot or the chaos player.
// Each line is flushed as written, so a run that stops early keeps what it logged.
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "game/economy/money_ledger.h"
#include "game/level/all_worker_controller.h"
#include "platform/core/engine.h"

namespace fc {

class PlayLog : public FrameSystem {
 public:
  static constexpr FramePhase kPhase = FramePhase::Draw;

  ~PlayLog() override;

  /// Opens `file` for writing into `out` (replacing it); false and *error when it cannot be
  /// written. Done before anything runs, so a bad path stops the game early.
  static bool openFile(const std::string& file, std::ofstream& out, std::string* error);
  /// Writes to `out` from now on and listens to the ledger.
  void start(std::ofstream out);
  void step(Engine& engine) override;
  /// Writes the "end" line; called once, when the run is over.
  void finish(Engine& engine);

 private:
  void write(nlohmann::ordered_json line);
  void onLedger(const LedgerEntry& entry);

  std::ofstream out_;
  Handle<AllWorkerController> levelSeen_;
  int levelNumber_ = -1;
  double levelStart_ = 0;
  int levelGameSeen_ = 0;
  bool clearedLogged_ = false;
  double now_ = 0;  // game time of the last step, for ledger entries made without an engine
};

}  // namespace fc
