#pragma once
// Mixer: sums the playing clips into 16-bit output, the sound card's side of a device that
// sounds. Every clip is made in memory by the game, so it only mixes: per voice a volume, a
// pitch (resampled on the fly, linear interpolation), a loop flag, pause, a fade-out when
// stopped; over all of them a master volume. The sum saturates at the 16-bit range.
//
// Plain code, no SDL: the SDL device calls mix() from SDL's audio callback and every other
// method from the game thread under SDL's audio lock, so the two never overlap. mix() neither
// allocates nor frees: a voice that ends there keeps its clip until collect() or the next
// play() on its slot lets go of it on the game thread.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_device.h"

namespace fc {

class Mixer {
 public:
  /// Output of `rate` frames a second with 1 or 2 interleaved channels.
  Mixer(int rate, int channels);

  int rate() const { return rate_; }
  int channels() const { return channels_; }

  /// Takes the clip's samples in; clipProblem(clip) must be empty. Touches only the clip
  /// table, which mix() never reads.
  ClipHandle add(AudioClipData clip);
  /// Forgets the clip: a voice playing it plays on to its end, later plays of the handle give
  /// an empty VoiceId. Its samples go with its last voice.
  void remove(ClipHandle clip);

  /// Starts the clip from its start (volume and pitch clamped as on every device); an empty
  /// VoiceId for an unknown clip or when all kMaxVoices slots are busy.
  VoiceId play(ClipHandle clip, float volume, float pitch, bool loop);
  /// Fades the voice out over `fadeFrames` output frames (0 cuts it). Its id stops matching at
  /// once; its slot stays busy until the fade is over. A paused voice is cut.
  void stop(VoiceId voice, int fadeFrames);
  /// Cuts every voice at once.
  void stopAll();
  /// From play() until the voice ends or is stopped; a paused voice counts.
  bool playing(VoiceId voice) const;
  void setVolume(VoiceId voice, float volume);
  void setPaused(VoiceId voice, bool paused);
  void setMasterVolume(float volume);
  float masterVolume() const { return master_; }
  /// Slots sounding, paused or fading out.
  int busyVoices() const;
  /// Lets go of the clips of voices that ended in mix().
  void collect();

  /// Writes `frames` frames of the mix to `out` and moves every voice on by as much.
  void mix(int16_t* out, int frames);

 private:
  struct Clip {
    int rate = 0;
    int channels = 1;
    std::size_t frames = 0;
    std::vector<int16_t> samples;
  };
  enum class State : uint8_t { Free, Playing, Fading, Ended };
  struct Voice {
    State state = State::Free;
    uint32_t id = 0;  // 0 once stopped or ended
    std::shared_ptr<const Clip> clip;
    double position = 0;  // in clip frames
    double step = 1;      // clip frames per output frame
    float volume = 1;
    bool loop = false;
    bool paused = false;
    int fadeLeft = 0;
    int fadeFrames = 0;
  };

  Voice* find(VoiceId voice);
  const Voice* find(VoiceId voice) const;
  /// Adds `frames` frames of the voice to `sum`; false once it has ended.
  void mixVoice(Voice& v, float* sum, int frames);

  int rate_;
  int channels_;
  float master_ = 1.0f;
  uint32_t nextVoice_ = 1;
  std::vector<std::shared_ptr<const Clip>> clips_;  // index = handle value - 1; freed ones null
  std::array<Voice, kMaxVoices> voices_;
};

}  // namespace fc
