#pragma once
// FirstRunHints: a new player's first minute. A pointer bubble says "Tap to hurry!" over the
// scene until the player has tapped it once, and "Buy an upgrade!" over the first upgrade that
// can be bought until the player has bought one; each is kept in the record once done
// ("hintTapDone", "hintBuyDone", 1), so a player sees them only until then. Nothing shows while
// a popup or card is up. On any HUD object; `pointer` (with a Text on it or a child) lives under
// an object that spans the canvas as the upgrade buttons' parent does, so it can take a button's
// anchors (not under that parent itself: the camera keeps the building above its children).
#include <glm/glm.hpp>

#include "platform/core/component.h"
#include "platform/core/scene_object.h"

namespace fc {

class FirstRunHints : public Component {
 public:
  static constexpr const char* kTapKey = "hintTapDone";
  static constexpr const char* kBuyKey = "hintBuyDone";
  static constexpr float kAboveButton = 250;  ///< reference units from a button's centre to the pointer
  static constexpr float kBobUnits = 14;      ///< how far the pointer bobs up and down

  ObjectRef pointer;  ///< the bubble; hidden while no hint is due
  glm::vec2 sceneAnchor{0.5f, 0.5f};  ///< where the tap hint points, 0..1 of the pointer's parent

  void onStart() override;
  void onFrame() override;

 private:
  void show(glm::vec2 anchor, glm::vec2 at, const char* text);
  bool tapDone_ = false, buyDone_ = false;
  int levelsAtStart_ = 0;
};

}  // namespace fc
