/*
 * Pairs the current voice id with the device that issued it. Stopping, querying and volume changes
 * go through liveVoice(), which gives an empty id once another device is in use, so they then do
 * nothing.
 */
#include "platform/audio/audio_player.h"

#include "platform/audio/audio_access.h"
#include "platform/core/type_registry.h"

namespace fc {

FC_REGISTER_COMPONENT(AudioPlayer) {
  type.field("clip", &AudioPlayer::clip)
      .field("volume", &AudioPlayer::volume)
      .field("pitch", &AudioPlayer::pitch)
      .field("loop", &AudioPlayer::loop)
      .field("playOnAwake", &AudioPlayer::playOnAwake)
      .field("mute", &AudioPlayer::mute)
      .method("play", &AudioPlayer::play)
      .method("stop", &AudioPlayer::stop);
}

VoiceId AudioPlayer::liveVoice() const {
  // A voice id of another device would name some unrelated voice on this one.
  return voiceDevice_ == &audioDevice() ? voice_ : VoiceId{};
}

void AudioPlayer::play() {
  // Comes before the clip check, so playing with no clip still ends the previous sound and leaves
  // voice_ empty.
  stop();
  if (!clip) return;
  AudioDevice& device = audioDevice();
  voice_ = device.play(clip->handleFor(device), effectiveVolume(), pitch, loop);
  voiceDevice_ = &device;
}

void AudioPlayer::stop() {
  if (VoiceId v = liveVoice()) audioDevice().stop(v);
  voice_ = {};
}

bool AudioPlayer::isPlaying() const {
  VoiceId v = liveVoice();
  return v && audioDevice().playing(v);
}

void AudioPlayer::setVolume(float v) {
  volume = v;
  // While muted this sends 0, and the stored volume is heard again when setMute(false) resends it.
  if (VoiceId live = liveVoice()) audioDevice().setVoiceVolume(live, effectiveVolume());
}

void AudioPlayer::setMute(bool on) {
  mute = on;
  if (VoiceId live = liveVoice()) audioDevice().setVoiceVolume(live, effectiveVolume());
}

void AudioPlayer::onEnable() {
  if (playOnAwake) play();
}

void AudioPlayer::onDisable() { stop(); }

}  // namespace fc
