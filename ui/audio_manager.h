#pragma once
// AudioManager: plays and stops named sounds from a table set up in the scene.
//
// At creation every Sound record gets an AudioPlayer of its own on the manager's object;
// callers then address sounds by name (first record with exactly that name). One manager
// serves the whole run: the first one registers in `instance` and survives scene loads, a
// later copy destroys its own object. While isMute is set, Play does nothing at all; Stop
// always works. While isMusicMute is set, only "theme" (the music) is kept from playing, so
// the settings' music switch leaves the effects alone. A name missing from the table writes
// one warning and is dropped.
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_clip_asset.h"
#include "platform/audio/audio_player.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace fc {

struct Sound {
  std::string name;
  std::shared_ptr<AudioClip> clip;
  /// Applied to the player at every Play and Stop, so changes take effect at the next call.
  float volume = 0.75f;
  float pitch = 1.0f;
  /// Applied once, when the manager is created.
  bool loop = false;
  /// Real seconds after a play during which a further Play of this record is dropped, so a
  /// burst of requests (coins landing together) sounds as a quick run, not as noise.
  float minInterval = 0;
  /// Made by the manager at creation.
  Handle<AudioPlayer> source{};
  /// Real time of the last play that was let through; negative before the first.
  double lastPlay = -1e9;
};

class AudioManager : public Component {
 public:
  static inline Handle<AudioManager> instance;

  std::vector<Sound> sounds;
  bool isMute = false;
  bool isMusicMute = false;

  void Play(std::string sound);
  void Stop(std::string sound);
  /// Sets isMute and stops "theme".
  void Mute();
  /// Clears isMute and plays "theme".
  void UnMute();
  /// Sets isMusicMute and stops "theme".
  void MuteMusic();
  /// Clears isMusicMute and plays "theme".
  void UnMuteMusic();

  void onCreate() override;

 private:
  /// The first record called `name`, or nullptr after writing the not-found warning.
  Sound* find(const std::string& name);
};

}  // namespace fc
