#pragma once
// PressRipple: a ring that spreads and fades where the player presses the scene, so a tap
// that hurries the crew is seen to land. Presses on widgets (buttons, popups) draw none;
// Space, which counts as a press on the scene, ripples at the middle of the screen.
//
// Put it on a full-screen object inside the HUD canvas, before the buttons (so rings draw
// under them). At start it makes kRings Ring images as its children and reuses them in turn.
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace fc {

class Image;

class PressRipple : public Component {
 public:
  static constexpr int kRings = 4;
  static constexpr float kSeconds = 0.45f;
  static constexpr float kStartScale = 0.25f;

  glm::vec4 color{1.0f, 1.0f, 1.0f, 0.85f};
  float size = 170;  ///< diameter at the end, in canvas reference units

  void onStart() override;
  void onFrame() override;

  /// Starts a ring at a screen point (pixels, origin bottom-left).
  void rippleAt(glm::vec2 screen);

 private:
  std::vector<Handle<Image>> rings_;
  int next_ = 0;
};

}  // namespace fc
