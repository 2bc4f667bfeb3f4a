#pragma once
// AnimationClip: a named data asset for one animation state — its length, whether it loops,
// and the events it fires on the way (an operation of a component on the animated object,
// called by name when the state's time passes the event's time).
//
// An event's `arg` is text; if it reads as a JSON number, true/false or a quoted string it is
// passed as that value, anything else is passed as the text itself ("Splash" → "Splash",
// "0.5" → 0.5, "\"12\"" → "12"). Empty means no argument.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/scene.h"

namespace fc {

struct AnimationEvent {
  float time = 0;         ///< seconds into the clip, 0..length
  std::string operation;  ///< registered operation name, e.g. "Splash"
  std::string arg;        ///< optional argument (see above)

  /// The argument as the operation receives it (null when there is none).
  nlohmann::json argument() const;
};

class AnimationClip : public Asset {
 public:
  float length = 0;  ///< seconds; 0 for a pose without motion
  bool loop = false;
  std::vector<AnimationEvent> events;
};

}  // namespace fc
