#pragma once
// AudioClip: a sound asset that scene fields name, e.g. "clip": "theme".
//
// Every built-in clip name of clip_synth.h ("theme", "coin", "click", "water", "siren",
// "whoosh", "pop", "buy", "locked", "fireout", "fanfare", "reward") resolves to an AudioClip without being declared in the scene; a scene may
// also declare {"type": "AudioClip", "name": "fanfare", "synth": "coin"} to give a built-in
// sound another name. The samples are synthesised on first use by a device that sounds and
// loaded once into each audio device that plays them; a silent device gets the clip's length
// alone, so headless runs never make samples. Devices are told apart by address, so a device must outlive
// the clips that played on it (the app keeps one device for the whole run).
// An unknown synth name warns once and the clip stays silent.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_device.h"
#include "platform/core/scene.h"

namespace fc {

class AudioClip : public Asset {
 public:
  /// Built-in clip to play; empty means the asset's own name.
  std::string synth;

  /// The clip's samples, made on first call (and again after handleFor gave them to a device
  /// that sounds, which keeps its own copy); nullptr when the synth name is unknown.
  const AudioClipData* data();
  /// The clip loaded into `device` (loaded on first call per device); empty when silent.
  ClipHandle handleFor(AudioDevice& device);
  /// Play time at pitch 1 in seconds (without making the samples); 0 when silent.
  float lengthSeconds();

 private:
  /// The built-in the clip plays; warns once (for data() and lengthSeconds() alike) when there
  /// is no such built-in.
  const std::string& source();
  double playSeconds();
  bool warned_ = false;
  std::optional<AudioClipData> data_;
  bool made_ = false;
  std::vector<std::pair<const AudioDevice*, ClipHandle>> loaded_;
};

}  // namespace fc
