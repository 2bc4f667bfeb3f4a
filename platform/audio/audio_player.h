#pragma once
// AudioPlayer: plays one AudioClip on the game's audio device (audio_access.h).
//
// volume (0..1) and pitch (0.25..4, 2 = an octave up) are read when play() starts the
// sound; setVolume() / setMute() also reach a sound already playing. play() restarts the clip
// from its start. The player plays when enabled if playOnAwake is set, and stops when
// disabled or destroyed. It never advances the device: the app does that once per frame.
// Without an installed device the silent one answers, so a player without sound hardware
// (tests, headless runs) keeps the same bookkeeping and never fails; without a clip, play()
// does nothing.
#include <memory>

#include "platform/audio/audio_clip_asset.h"
#include "platform/audio/audio_device.h"
#include "platform/core/component.h"

namespace fc {

class AudioPlayer : public Component {
 public:
  std::shared_ptr<AudioClip> clip;
  float volume = 1.0f;
  float pitch = 1.0f;
  bool loop = false;
  bool playOnAwake = false;
  /// Plays at volume 0 while set.
  bool mute = false;

  void play();
  void stop();
  /// True while the sound started by the last play() is still sounding.
  bool isPlaying() const;
  /// The voice of the last play() on the device in use now (empty if none), for inspection.
  VoiceId voice() const { return liveVoice(); }
  void setVolume(float v);
  void setMute(bool on);

  void onEnable() override;
  void onDisable() override;

 private:
  float effectiveVolume() const { return mute ? 0.0f : volume; }
  /// The voice if it belongs to the device in use now.
  VoiceId liveVoice() const;

  VoiceId voice_;
  const AudioDevice* voiceDevice_ = nullptr;
};

}  // namespace fc
