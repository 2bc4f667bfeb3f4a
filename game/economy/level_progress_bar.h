#pragma once
// LevelProgressBar: the HUD bar of the building's progress, things delivered of the level's
// total (the level manager's itemrobbed of t2itemcout), as a horizontal fill and a "12 / 30"
// label. Reads the level manager every frame and writes only when the count changes.
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace fc {

class LevelProgressBar : public Component {
 public:
  Handle<Image> fill;  ///< fill 0..1 (horizontal)
  Handle<Text> label;  ///< "delivered / total"

  void onFrame() override;

 private:
  int shownDone_ = -1, shownTotal_ = -1;
};

}  // namespace fc
