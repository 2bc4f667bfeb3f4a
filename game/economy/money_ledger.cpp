#include "game/economy/money_ledger.h"

#include <utility>

#include "platform/core/type_registry.h"

namespace fc {
namespace {

LedgerListener& listener() {
  static LedgerListener l;
  return l;
}

}  // namespace

void setLedgerListener(LedgerListener l) { listener() = std::move(l); }

void recordLedger(LedgerEntry entry) {
  if (const LedgerListener& l = listener()) l(entry);
}

std::string ledgerSourceOf(ItemTakeAway::TypeItemAnim kind) {
  if (kind == ItemTakeAway::TypeItemAnim::Boy) return "child";
  // The names scene files use, so a report reads like the content it came from.
  if (const EnumInfo* e = TypeRegistry::instance().findEnum(typeid(ItemTakeAway::TypeItemAnim)))
    for (const auto& [name, value] : e->values)
      if (value == static_cast<int64_t>(kind)) return name;
  return std::to_string(static_cast<int>(kind));
}

}  // namespace fc
