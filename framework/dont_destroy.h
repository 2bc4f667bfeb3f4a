#pragma once
// DontDestroy: keeps its object (its whole root) across scene loads, once: when its object is
// created and another DontDestroy already lives, this object destroys itself instead. So a scene
// that is loaded again finds the surviving copy and drops its new one. Counts DontDestroy
// components of exactly this type on active objects that are not already being destroyed.
#include "platform/core/component.h"

namespace fc {

class DontDestroy : public Component {
 public:
  void onCreate() override;
};

}  // namespace fc
