#pragma once
// ItemTakeAway: marks a takeable thing of a floor and gives its kind.
#include <cstdint>

#include "platform/core/component.h"

namespace fc {

class ItemTakeAway : public Component {
 public:
  enum class TypeItemAnim : int32_t {
    Tiny = 0,
    Small = 1,
    Normal = 2,
    Large = 3,
    VeryLarge = 4,
    ExtremeLarge = 5,
    Mom = 6,
    Boy = 7,
    Fire = 8,
  };
  TypeItemAnim typeItemAnim = TypeItemAnim::Normal;
};

}  // namespace fc
