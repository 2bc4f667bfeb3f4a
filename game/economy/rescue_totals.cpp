/*
 * Counts people, things and fires by item kind from two sources, the running level's take order
 * and scenes built only to be counted. finalCardTotals joins both into one building's totals and
 * the round's, and finalCardSummary turns the pair into the card's text. Nothing is kept between
 * calls.
 */
#include "game/economy/rescue_totals.h"

#include "game/level/all_worker_controller.h"
#include "platform/core/engine.h"
#include "platform/core/scene.h"

namespace fc {

using Kind = ItemTakeAway::TypeItemAnim;

// Mom and Boy both land in people. A kind without a case of its own counts as a thing, so a new
// kind of person or fire needs its case here.
void RescueTotals::add(Kind kind) {
  switch (kind) {
    case Kind::Mom:
    case Kind::Boy:
      ++people;
      break;
    case Kind::Fire:
      ++fires;
      break;
    default:
      ++things;
  }
}

RescueTotals& RescueTotals::operator+=(const RescueTotals& o) {
  people += o.people;
  things += o.things;
  fires += o.fires;
  return *this;
}

RescueTotals countTakeOrder(const std::vector<ObjectRef>& takeOrder) {
  RescueTotals totals;
  // The active flag is not looked at: delivered things are switched off but stay in the list, and
  // they must still count. Empty references and objects without an ItemTakeAway are skipped.
  for (const ObjectRef& entry : takeOrder)
    if (const SceneObject* thing = entry.get())
      if (const ItemTakeAway* item = thing->getComponent<ItemTakeAway>()) totals.add(item->typeItemAnim);
  return totals;
}

namespace {

// Depth first, testing an object before its children, so the first controller in tree order wins.
const AllWorkerController* findLevelManager(const SceneObject& o) {
  if (const AllWorkerController* c = o.getComponent<AllWorkerController>()) return c;
  for (int i = 0; i < o.childCount(); ++i)
    if (const AllWorkerController* c = findLevelManager(*o.child(i))) return c;
  return nullptr;
}

}  // namespace

RescueTotals countLevelScene(const BuildEntry& entry) {
  // The scene lives only for this call, so no pointer into it may leave; the totals go out by
  // value.
  Scene scratch(entry.name, kThrowawayBuildIndex);
  std::string error;
  if (!entry.build(scratch, &error)) return {};
  const AllWorkerController* level = nullptr;
  for (int i = 0; i < scratch.rootCount() && !level; ++i) level = findLevelManager(*scratch.root(i));
  const SceneObject* floors = level ? level->allfloorobj.get() : nullptr;
  RescueTotals totals;
  // The same things the take order lists when the level starts: active ones on active floors.
  for (int f = 0; floors && f < floors->childCount(); ++f) {
    const SceneObject* floor = floors->child(f);
    if (!floor->activeSelf()) continue;
    for (int i = 0; i < floor->childCount(); ++i) {
      const SceneObject* thing = floor->child(i);
      if (!thing->activeSelf()) continue;
      if (const ItemTakeAway* item = thing->getComponent<ItemTakeAway>()) totals.add(item->typeItemAnim);
    }
  }
  return totals;
}

FinalCardTotals finalCardTotals(const AllWorkerController& level, int buildIndex) {
  FinalCardTotals totals;
  totals.building = countTakeOrder(level.ListCurrentItemToRob);
  totals.round = totals.building;
  const std::vector<BuildEntry>& list = engine().buildList();
  // Entry 0 is not counted. For buildIndex 3 this adds entries 1 and 2; for 1 the loop does not
  // run and the round equals the building. Each pass builds a whole scene.
  for (int i = 1; i < buildIndex && i < static_cast<int>(list.size()); ++i)
    totals.round += countLevelScene(list[static_cast<size_t>(i)]);
  return totals;
}

namespace {

std::string counted(int n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

std::string finalCardSummary(const FinalCardTotals& totals) {
  const RescueTotals& b = totals.building;
  std::string text = counted(b.people, "person", "people") + " rescued\n" + counted(b.things, "thing", "things") +
                     " carried out\n" + counted(b.fires, "fire", "fires") + " put out";
  // Compares the counts, not the build index, so earlier levels that add nothing also leave the
  // round's lines out.
  if (totals.round == totals.building) return text;
  const RescueTotals& r = totals.round;
  return text + "\nThis round:\n" + counted(r.people, "person", "people") + ", " + counted(r.things, "thing", "things") +
         ", " + counted(r.fires, "fire", "fires");
}

}  // namespace fc
