/*
 * Registers the kinds under text names and the component's kind as a field, which stays Normal
 * unless something sets it.
 */
#include "game/level/item_take_away.h"

#include "platform/core/type_registry.h"

namespace fc {

using Kind = ItemTakeAway::TypeItemAnim;
// The table is written by hand, so a kind added to the enum needs its own row here.
FC_REGISTER_ENUM(Kind, {{"Tiny", Kind::Tiny},
                        {"Small", Kind::Small},
                        {"Normal", Kind::Normal},
                        {"Large", Kind::Large},
                        {"VeryLarge", Kind::VeryLarge},
                        {"ExtremeLarge", Kind::ExtremeLarge},
                        {"Mom", Kind::Mom},
                        {"Boy", Kind::Boy},
                        {"Fire", Kind::Fire}});

FC_REGISTER_COMPONENT(ItemTakeAway) { type.field("typeItemAnim", &ItemTakeAway::typeItemAnim); }

}  // namespace fc
