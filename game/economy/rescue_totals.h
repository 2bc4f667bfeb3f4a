#pragma once
// What the crew brought out of a building, and out of the whole round up to it: the totals the
// final card shows. A round is the buildings from level 1 up to the one just cleared (a round
// only reaches a building by clearing every one before it), so the earlier buildings' totals
// come from their scenes as the content defines them, not from anything saved or played in
// this run: a level restored from the record or reached after Play again counts the same.
#include <string>
#include <vector>

#include "game/level/item_take_away.h"
#include "platform/core/scene_object.h"

namespace fc {

class AllWorkerController;
struct BuildEntry;

struct RescueTotals {
  int people = 0;  ///< the mother and the children
  int things = 0;  ///< everything else carried out
  int fires = 0;   ///< fire spots put out

  void add(ItemTakeAway::TypeItemAnim kind);
  RescueTotals& operator+=(const RescueTotals& o);
  bool operator==(const RescueTotals&) const = default;
};

struct FinalCardTotals {
  RescueTotals building;  ///< the building just cleared
  RescueTotals round;     ///< levels 1 up to and including it
};

/// Counts the take order by kind (every thing of the level, delivered or not).
RescueTotals countTakeOrder(const std::vector<ObjectRef>& takeOrder);
/// The build index of the throwaway copies below: they are never part of the game.
inline constexpr int kThrowawayBuildIndex = -1;
/// The totals of the level scene `entry` builds, read from a throwaway copy of it: the active
/// things of its level manager's floors. Empty when it cannot be built or has no level manager.
RescueTotals countLevelScene(const BuildEntry& entry);
/// This building's totals (its take order) and the round's: those of the build list's levels
/// 1 .. buildIndex - 1 added to this building's.
FinalCardTotals finalCardTotals(const AllWorkerController& level, int buildIndex);
/// "3 people rescued\n24 things carried out\n3 fires put out\nThis round:\n8 people, 55 things,
/// 8 fires" (the round's two lines only after the first building).
std::string finalCardSummary(const FinalCardTotals& totals);

}  // namespace fc
