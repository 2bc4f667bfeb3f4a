#pragma once
// DontDestroyV2: keeps its object (its whole root) across scene loads, with no duplicate check:
// every load of its scene adds another kept copy. For objects that are made once per run.
#include "platform/core/component.h"

namespace fc {

class DontDestroyV2 : public Component {
 public:
  void onCreate() override;
};

}  // namespace fc
