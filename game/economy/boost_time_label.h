#pragma once
// BoostTimeLabel: while the double-speed reward runs, shows `badge` with the time it has left
// ("x2 0:42", whole seconds rounded up); hides it when the boost ends. Sits on an object that
// stays active (the badge's parent) and reads the level manager every frame.
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/scene_object.h"
#include "platform/ui/text.h"

namespace fc {

class BoostTimeLabel : public Component {
 public:
  ObjectRef badge;     ///< shown while the boost runs
  Handle<Text> label;  ///< the time left

  /// "x2 m:ss" for a number of seconds left (rounded up to whole seconds).
  static std::string text(float secondsLeft);

  void onFrame() override;

 private:
  int shownSeconds_ = -1;
};

}  // namespace fc
