#pragma once
// GainNote: a HUD line that says what just happened for a moment ("+1% carry speed" after a
// purchase), then fades away. On an object with a Text; inactive while nothing is said.
#include <string>

#include "platform/core/component.h"

namespace fc {

class GainNote : public Component {
 public:
  static constexpr float kShowSeconds = 1.6f;  ///< fully shown, then
  static constexpr float kFadeSeconds = 0.5f;  ///< faded out over this

  /// Writes `text`, opaque, and shows the object; a second call starts it over.
  void say(const std::string& text);
  void onFrame() override;

 private:
  float left_ = 0;  // seconds until it is gone
};

}  // namespace fc
