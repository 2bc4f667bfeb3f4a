#include "platform/audio/audio_clip_asset.h"

#include <algorithm>

#include "platform/audio/clip_synth.h"
#include "platform/core/log.h"
#include "platform/core/type_registry.h"

namespace fc {

FC_REGISTER_RECORD(AudioClip) { type.field("synth", &AudioClip::synth); }

namespace {

// Built-in sounds answer to their own names in every scene, so most scenes never declare them.
[[maybe_unused]] const bool g_builtInClipsProvided = [] {
  TypeRegistry::instance().addAssetProvider([](const std::string& name) -> std::shared_ptr<Asset> {
    const std::vector<std::string> names = builtInClipNames();
    if (std::find(names.begin(), names.end(), name) == names.end()) return nullptr;
    auto clip = std::make_shared<AudioClip>();
    clip->name = name;
    return clip;
  });
  return true;
}();

std::string joinedClipNames() {
  std::string out;
  for (const std::string& n : builtInClipNames()) out += (out.empty() ? "" : ", ") + n;
  return out;
}

}  // namespace

const AudioClipData* AudioClip::data() {
  if (!made_) {
    made_ = true;
    const std::string source = synth.empty() ? name : synth;
    data_ = synthesizeClip(source);
    if (!data_)
      log::warn("audio clip '" + name + "': expected a built-in clip name (" + joinedClipNames() + "), got '" +
                source + "'; it stays silent");
  }
  return data_ ? &*data_ : nullptr;
}

ClipHandle AudioClip::handleFor(AudioDevice& device) {
  for (auto& [d, handle] : loaded_)
    if (d == &device) return handle;
  const AudioClipData* clip = data();
  const ClipHandle handle = clip ? device.load(*clip) : ClipHandle{};
  loaded_.emplace_back(&device, handle);
  return handle;
}

float AudioClip::lengthSeconds() {
  const AudioClipData* clip = data();
  return clip ? clip->lengthSeconds() : 0.0f;
}

}  // namespace fc
