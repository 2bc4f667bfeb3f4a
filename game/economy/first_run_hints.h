#pragma once
// FirstRunHints: a new player's first minute. A pointer bubble says "Tap to hurry!" over the
// scene until the player has tapped it once, and "Buy an upgrade!" over the first upgrade that
// can be bought until the player has bought one; each is kept in the record once done
// ("hintTapDone", "hintBuyDone", 1), so a player sees them only until then. Nothing shows while
// a popup or card is up. On any HUD object; `pointer` (with a Text on it or a child) lives under
// an object that spans the canvas as the upgrade buttons' parent does, so it can take a button's
// anchors (not under that parent itself: the camera keeps the building above its children).
// On an upright screen the bubble stands above the button, its pointer (the bubble's child
// "Pointer") pointing down; on a wide one the buttons stand in a column at the left edge, so
// it stands to the right of the button with its pointer turned to point left.
#include <glm/glm.hpp>

#include "platform/core/component.h"
#include "platform/core/scene_object.h"

namespace fc {

class RectTransform;

class FirstRunHints : public Component {
 public:
  static constexpr const char* kTapKey = "hintTapDone";
  static constexpr const char* kBuyKey = "hintBuyDone";
  static constexpr float kAboveButton = 250;  ///< reference units from a button's centre to the pointer
  static constexpr float kBobUnits = 14;      ///< how far the pointer bobs towards what it shows
  static constexpr float kBesideButton = 40;  ///< reference units between a button's side and the pointer

  ObjectRef pointer;  ///< the bubble; hidden while no hint is due
  glm::vec2 sceneAnchor{0.5f, 0.5f};  ///< where the tap hint points, 0..1 of the pointer's parent

  void onStart() override;
  void onFrame() override;

 private:
  // Where the bubble stands (anchor and anchored position in its parent), and whether its arrow
  // points left at a button of the landscape column rather than down.
  struct Placement {
    glm::vec2 anchor{0.5f};
    glm::vec2 at{0.0f};
    bool pointLeft = false;
  };
  Placement besideButton(const SceneObject& button) const;
  void show(const Placement& where, const char* text);
  void setText(SceneObject& bubble, const char* text);
  // Moves the bubble back inside its parent's rectangle; returns the move (parent units).
  glm::vec2 keepInside(RectTransform& bubble);
  SceneObject* pointerArrow() const;
  // From the bubble's edge to the far end of its arrow.
  float arrowSpan() const;
  glm::vec2 arrowPosition_{0.0f};  // the arrow's upright place and turn (from the scene)
  glm::vec3 arrowAngles_{0.0f};
  bool arrowTurned_ = false;
  bool tapDone_ = false, buyDone_ = false;
  int levelsAtStart_ = 0;
};

}  // namespace fc
