/*
 * Turns a built-in sound name into something a device can play. A provider in the type registry
 * answers for the built-in names, and handleFor() then passes a device either the clip's length or
 * its synthesised samples and remembers the handle. Both routes take their name from source(),
 * which reports an unknown one a single time.
 */
#include "platform/audio/audio_clip_asset.h"

#include <algorithm>

#include "platform/audio/clip_synth.h"
#include "platform/audio/synth_kit.h"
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
    // synth stays empty here, so source() falls back to this name.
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

const std::string& AudioClip::source() {
  const std::string& built = synth.empty() ? name : synth;
  if (!warned_ && !builtInClipFrames(built)) {
    warned_ = true;
    log::warn("audio clip '" + name + "': expected a built-in clip name (" + joinedClipNames() + "), got '" + built +
              "'; it stays silent");
  }
  return built;
}

const AudioClipData* AudioClip::data() {
  if (!made_) {
    // Set before the attempt, so an unknown name is not tried again on later calls.
    made_ = true;
    data_ = synthesizeClip(source());
  }
  return data_ ? &*data_ : nullptr;
}

ClipHandle AudioClip::handleFor(AudioDevice& device) {
  for (auto& [d, handle] : loaded_)
    if (d == &device) return handle;
  ClipHandle handle;
  if (!device.needsSamples()) {
    if (const double seconds = playSeconds(); seconds > 0) handle = device.loadLength(name, seconds);
  } else if (const AudioClipData* clip = data()) {
    handle = device.load(*clip);
    // The device keeps its own copy; the theme alone is 1.5 MiB. Another device makes the same
    // samples again.
    data_.reset();
    // Without this reset, data() would return nullptr from now on and playSeconds() would report 0
    // for a clip that plays.
    made_ = false;
  }
  // An empty handle is remembered too, so a failed load is not repeated for that device.
  loaded_.emplace_back(&device, handle);
  return handle;
}

double AudioClip::playSeconds() {
  if (made_) return data_ ? static_cast<double>(data_->frames()) / data_->sampleRate : 0.0;
  const std::optional<std::size_t> frames = builtInClipFrames(source());
  return frames ? static_cast<double>(*frames) / synth::kRate : 0.0;
}

float AudioClip::lengthSeconds() { return static_cast<float>(playSeconds()); }

}  // namespace fc
