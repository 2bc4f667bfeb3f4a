#pragma once
// MoneyLedger: the game's books. Every change of the balance (a payout, a purchase, a reward,
// collected offline earnings) and every non-paying delivery is handed, with what caused it,
// to the one listener that may be set (the play log of `--play-log`). Nothing listens in
// ordinary play, so a record costs a small entry on the stack (its names fit the short-string
// buffer, so no heap) and one test of an empty function. Main thread only.
#include <functional>
#include <string>

#include "game/level/item_take_away.h"

namespace fc {

struct LedgerEntry {
  enum class Kind { Payout, Purchase, Reward, Offline };
  Kind kind = Kind::Payout;
  /// Payout: the delivered thing's kind ("Tiny" ... "ExtremeLarge"), "flame", "mother" or
  /// "child"; purchase: "Squad", "Strength" or "Speed"; reward: "money", "squad" or
  /// "double_speed"; offline: "single" or "double".
  std::string source;
  float amount = 0;   ///< money in; for a purchase, the price paid
  int level = 0;      ///< purchase: the upgrade's level after it; 0 otherwise
  float balance = 0;  ///< the balance after the change
};

using LedgerListener = std::function<void(const LedgerEntry&)>;

/// Sets (or, with an empty function, clears) the one listener.
void setLedgerListener(LedgerListener listener);
void recordLedger(LedgerEntry entry);
/// The ledger's name of a thing's kind: its name in scene files, "child" for a Boy.
std::string ledgerSourceOf(ItemTakeAway::TypeItemAnim kind);

}  // namespace fc
