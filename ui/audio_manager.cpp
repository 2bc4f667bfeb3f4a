/*
 * Turns a table of named sounds into players and routes requests to them by name. Creation builds
 * one player per record, and Play and Stop then look the record up and push its volume and pitch
 * before acting. The two mute flags gate Play only.
 */
#include "ui/audio_manager.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/type_registry.h"

namespace fc {

namespace {
constexpr const char* kMusic = "theme";
}  // namespace

// `source` is made at creation, never read from a scene.
FC_REGISTER_RECORD(Sound) {
  type.field("name", &Sound::name)
      .field("clip", &Sound::clip)
      .field("volume", &Sound::volume)
      .field("pitch", &Sound::pitch)
      .field("loop", &Sound::loop)
      .field("minInterval", &Sound::minInterval);
}

FC_REGISTER_COMPONENT(AudioManager) {
  type.field("sounds", &AudioManager::sounds)
      .field("isMute", &AudioManager::isMute)
      .method("Play", &AudioManager::Play)
      .method("Stop", &AudioManager::Stop)
      .method("Mute", &AudioManager::Mute)
      .method("UnMute", &AudioManager::UnMute)
      .method("MuteMusic", &AudioManager::MuteMusic)
      .method("UnMuteMusic", &AudioManager::UnMuteMusic);
}

void AudioManager::onCreate() {
  // A duplicate leaves before it makes any players.
  if (instance && instance.get() != this) {
    engine().destroy(&object());
    return;
  }
  instance = this;
  engine().keepAcrossLoads(&object());
  for (Sound& s : sounds) {
    auto player = std::make_unique<AudioPlayer>();
    player->clip = s.clip;
    player->loop = s.loop;
    // Must be cleared before the player is attached.
    player->playOnAwake = false;
    s.source = static_cast<AudioPlayer*>(object().addComponent(std::move(player)));
  }
}

Sound* AudioManager::find(const std::string& name) {
  for (Sound& s : sounds)
    if (s.name == name) return &s;
  log::warn("Sound: " + name + " not found!");
  return nullptr;
}

void AudioManager::Play(std::string sound) {
  if (isMute || (isMusicMute && sound == kMusic)) return;
  Sound* s = find(sound);
  if (!s || !s->source) return;
  // Real time keeps the limit working while the game is paused. Dropped requests don't move
  // lastPlay: with 0.05, plays at 1.00 and 1.06 pass, 1.03 doesn't.
  const double now = engine().time.realNow;
  if (now - s->lastPlay < s->minInterval) return;
  s->lastPlay = now;
  s->source->volume = s->volume;
  s->source->pitch = s->pitch;
  s->source->play();
}

void AudioManager::Stop(std::string sound) {
  Sound* s = find(sound);
  if (!s || !s->source) return;
  s->source->volume = s->volume;
  s->source->pitch = s->pitch;
  s->source->stop();
}

void AudioManager::Mute() {
  isMute = true;
  Stop(kMusic);
}

void AudioManager::UnMute() {
  // Cleared first, or Play would return at once; isMusicMute can still hold the music back.
  isMute = false;
  Play(kMusic);
}

void AudioManager::MuteMusic() {
  isMusicMute = true;
  Stop(kMusic);
}

void AudioManager::UnMuteMusic() {
  isMusicMute = false;
  Play(kMusic);
}

}  // namespace fc
