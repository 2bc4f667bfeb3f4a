/*
 * Registers the fields of clips and their events by name, and turns an event's argument text into
 * the JSON value its operation receives.
 */
#include "platform/anim/animation_clip.h"

#include "platform/core/type_registry.h"

namespace fc {

FC_REGISTER_RECORD(AnimationEvent) {
  type.field("time", &AnimationEvent::time)
      .field("operation", &AnimationEvent::operation)
      .field("arg", &AnimationEvent::arg);
}

FC_REGISTER_RECORD(AnimationClip) {
  type.field("name", &AnimationClip::name)
      .field("length", &AnimationClip::length)
      .field("loop", &AnimationClip::loop)
      .field("events", &AnimationClip::events);
}

nlohmann::json AnimationEvent::argument() const {
  if (arg.empty()) return nullptr;
  nlohmann::json parsed = nlohmann::json::parse(arg, nullptr, /*allow_exceptions=*/false);
  // Only scalars pass as parsed values; text such as "[1,2]" or "null" is valid JSON but stays
  // text.
  if (!parsed.is_discarded() && (parsed.is_number() || parsed.is_boolean() || parsed.is_string())) return parsed;
  return arg;
}

}  // namespace fc
