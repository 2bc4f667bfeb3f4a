#pragma once
// Plays loaded clips on numbered voices. The game holds one AudioDevice for its whole run.
//
// Two implementations: NullAudioDevice (silent; headless runs, tests, and whenever no sound card
// can be opened) and the sounding one from openSdlAudio() in audio_device_sdl.cpp (our Mixer on
// SDL's audio callback), which only the executable links. Both keep the same voice bookkeeping, so game code behaves alike on
// either. Single-threaded: call every method from the game thread.
//
// Ranges: volume 0..1 (clamped), pitch 0.25..4 (clamped; 2 is an octave up and plays twice as
// fast). At most kMaxVoices voices sound at once; play() refuses more with an empty VoiceId.
#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/audio/audio_clip.h"

namespace fc {

/// A clip loaded into one device. Value 0 is "no clip" (the load failed).
struct ClipHandle {
  uint32_t value = 0;
  explicit operator bool() const { return value != 0; }
  friend bool operator==(ClipHandle, ClipHandle) = default;
};

/// One playing instance of a clip. Ids are never reused, so a stale id simply stops matching
/// anything. Value 0 is "no voice" (play was refused).
struct VoiceId {
  uint32_t value = 0;
  explicit operator bool() const { return value != 0; }
  friend bool operator==(VoiceId, VoiceId) = default;
};

inline constexpr int kMaxVoices = 64;
inline constexpr float kMinPitch = 0.25f;
inline constexpr float kMaxPitch = 4.0f;

class AudioDevice {
 public:
  virtual ~AudioDevice();

  /// True when sound really reaches a speaker.
  virtual bool available() const = 0;
  /// Copies the clip in. A clip that cannot be played (no samples, channels not 1 or 2, rate out
  /// of range) logs one warning and gives an empty handle.
  virtual ClipHandle load(const AudioClipData& clip) = 0;
  /// False for a device that never sounds: it plays a clip by its length alone (loadLength),
  /// so a silent run never makes samples.
  virtual bool needsSamples() const { return true; }
  /// Loads a clip known only by its name and play time at pitch 1, for a device whose
  /// needsSamples() is false; a device that sounds gives an empty handle. A length that is not
  /// above 0 logs one warning and gives an empty handle, as a clip without samples does.
  virtual ClipHandle loadLength(const std::string& name, double seconds);
  /// Starts `clip`. An empty handle gives an empty VoiceId quietly (its load already warned);
  /// all voices busy gives an empty VoiceId and one warning.
  virtual VoiceId play(ClipHandle clip, float volume, float pitch, bool loop) = 0;
  /// Ends the voice now (a real device fades it out over a few milliseconds so it does not
  /// click; its id stops matching at once). Unknown or finished ids are ignored.
  virtual void stop(VoiceId voice) = 0;
  virtual void stopAll() = 0;
  /// True from play() until the voice ends by itself or is stopped; a paused voice counts.
  virtual bool playing(VoiceId voice) const = 0;
  virtual void setVoiceVolume(VoiceId voice, float volume) = 0;
  /// A paused voice holds its place and keeps its id; resuming continues where it stopped.
  virtual void setVoicePaused(VoiceId voice, bool paused) = 0;
  /// Scales every voice, 0..1 (clamped; NaN counts as 0).
  virtual void setMasterVolume(float volume) = 0;
  virtual float masterVolume() const = 0;
  /// Call once per frame with the real (unscaled) seconds that passed. The null device ends
  /// voices by this clock; a real device runs on the sound card's clock and only tidies up.
  virtual void advance(double seconds) = 0;
};

/// Silent device that still knows which voices would be sounding: a voice that does not loop
/// ends once the clip's length divided by its pitch has passed in advance() calls.
class NullAudioDevice final : public AudioDevice {
 public:
  bool available() const override { return false; }
  ClipHandle load(const AudioClipData& clip) override;
  bool needsSamples() const override { return false; }
  ClipHandle loadLength(const std::string& name, double seconds) override;
  VoiceId play(ClipHandle clip, float volume, float pitch, bool loop) override;
  void stop(VoiceId voice) override;
  void stopAll() override { voices_.clear(); }
  bool playing(VoiceId voice) const override;
  void setVoiceVolume(VoiceId voice, float volume) override;
  void setVoicePaused(VoiceId voice, bool paused) override;
  void setMasterVolume(float volume) override;
  float masterVolume() const override { return master_; }
  void advance(double seconds) override;

  /// The voice's volume after clamping, or 0 for an unknown id (for tests and debugging).
  float voiceVolume(VoiceId voice) const;
  int activeVoices() const { return static_cast<int>(voices_.size()); }

 private:
  struct Voice {
    double remaining;  // seconds left; ignored when looping
    float volume;
    bool loop;
    bool paused;
  };
  std::vector<double> clipSeconds_;  // index = handle value - 1
  std::unordered_map<uint32_t, Voice> voices_;
  uint32_t nextVoice_ = 1;
  float master_ = 1.0f;
  bool warnedFull_ = false;
};

/// Why `clip` cannot be played, or an empty string if it can. Shared by every device.
std::string clipProblem(const AudioClipData& clip);
/// Volume clamped to 0..1 with NaN as 0.
float clampVolume(float volume);
/// Pitch clamped to kMinPitch..kMaxPitch with NaN as 1.
float clampPitch(float pitch);

/// Opens the default sound output (16-bit, mixed in mono at 44100 Hz or the card's own rate) on
/// SDL's audio callback. When that is impossible (no sound card, SDL_AUDIODRIVER names a missing
/// driver) it returns a NullAudioDevice instead and puts one line saying why into *warning, or
/// into the log if `warning` is null. Never returns null. The device's destructor never waits on the card: the output goes silent and is
/// kept, paused, until the process ends (a later openSdlAudio in the process takes it again).
std::unique_ptr<AudioDevice> openSdlAudio(std::string* warning);

/// What openSdlAudio gives: the device (never null) and the line saying why it is silent, if it is.
struct OpenedAudio {
  std::unique_ptr<AudioDevice> device;
  std::string warning;
};

/// openSdlAudio on a thread of its own, so the caller can set up other things meanwhile (in the
/// browser, which gives SDL no threads, in line).
/// Opening takes a few milliseconds; but on a machine without sound, shutting SDL's audio down
/// again waits up to a tenth of a second for SDL's ALSA device-watch thread, so the thread hands
/// out the silent device first and then shuts down on its own. Start it once SDL's video is up
/// (the window is open); make no other SDL init or quit call until finish() (or the destructor)
/// has returned, and call that before SDL's video is shut down.
class AudioOpening {
 public:
  AudioOpening() = default;
  AudioOpening(const AudioOpening&) = delete;
  AudioOpening& operator=(const AudioOpening&) = delete;
  ~AudioOpening() { finish(); }

  void start();
  /// The device, once known (starts the opening if start() was not called). Once only.
  OpenedAudio take();
  /// Waits until the thread is done.
  void finish();

 private:
  std::promise<OpenedAudio> promise_;
  std::future<OpenedAudio> result_;
  std::thread thread_;
};
}  // namespace fc
