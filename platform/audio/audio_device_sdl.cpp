// The sound output: one SDL audio device fed by our Mixer from SDL's audio callback (the clips
// are all made in memory, so nothing needs decoding). The game thread reaches the mixer under
// SDL's audio lock, which SDL also holds around the callback; on the browser, where SDL has no
// threads, the callback runs from the page's audio processing and the lock is free.
//
// The output is opened once per process and kept until the process ends. Closing it would
// wait: SDL_CloseAudioDevice joins SDL's audio thread, which sleeps out the buffer it is
// playing (about 23 ms), and on ALSA it then waits two buffers more for the card to drain;
// shutting the audio subsystem down joins ALSA's device-watch thread (up to 0.1 s). So a
// device going away pauses the output (silent from the next buffer) and detaches its mixer;
// a later device in the same process takes the output again.
#include <SDL.h>

#include <cassert>
#include <cstring>

#include "platform/audio/audio_device.h"
#include "platform/audio/mixer.h"
#include "platform/core/log.h"

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#endif

namespace fc {
namespace {

constexpr int kRate = 44100;
constexpr int kBufferFrames = 1024;
// Every clip is mono and no voice is panned, so the mix is mono; SDL spreads it over the
// speakers.
constexpr int kMixChannels = 1;
constexpr int kStopFadeMs = 12;

/// The one SDL output of the process and the mixer feeding it (null: silence).
struct Output {
  SDL_AudioDeviceID id = 0;
  SDL_AudioSpec spec{};
  Mixer* mixer = nullptr;
};
Output* g_output = nullptr;  // made by the first open, kept for the process
bool g_open = false;         // an SdlAudioDevice holds the output

void feed(void* userdata, Uint8* stream, int bytes) {
  const Output& out = *static_cast<const Output*>(userdata);
  if (!out.mixer) {
    std::memset(stream, 0, static_cast<std::size_t>(bytes));
    return;
  }
  const int frames = bytes / static_cast<int>(sizeof(int16_t) * static_cast<std::size_t>(out.spec.channels));
  out.mixer->mix(reinterpret_cast<int16_t*>(stream), frames);
}

/// SDL's audio lock for the scope: the callback does not run meanwhile.
class AudioLock {
 public:
  explicit AudioLock(SDL_AudioDeviceID id) : id_(id) { SDL_LockAudioDevice(id_); }
  ~AudioLock() { SDL_UnlockAudioDevice(id_); }
  AudioLock(const AudioLock&) = delete;
  AudioLock& operator=(const AudioLock&) = delete;

 private:
  SDL_AudioDeviceID id_;
};

class SdlAudioDevice final : public AudioDevice {
 public:
  explicit SdlAudioDevice(Output& out) : out_(out), mixer_(out.spec.freq, out.spec.channels) {
    g_open = true;
    {
      AudioLock lock(out_.id);
      out_.mixer = &mixer_;
    }
    SDL_PauseAudioDevice(out_.id, 0);
  }

  ~SdlAudioDevice() override {
    // Waits at most for a callback already running (well under a millisecond); after it SDL
    // calls the callback no more and writes silence itself.
    SDL_PauseAudioDevice(out_.id, 1);
    {
      AudioLock lock(out_.id);
      out_.mixer = nullptr;
    }
    g_open = false;
  }

  bool available() const override { return true; }

  ClipHandle load(const AudioClipData& clip) override {
    if (const std::string problem = clipProblem(clip); !problem.empty()) {
      log::warn("audio: clip '" + clip.name + "' " + problem);
      return {};
    }
    ++clips_;
    return mixer_.add(clip);  // the clip table is the game thread's alone: no lock
  }

  VoiceId play(ClipHandle clip, float volume, float pitch, bool loop) override {
    if (!clip) return {};
    assert(clip.value <= clips_ &&
           "SdlAudioDevice::play: this ClipHandle came from another device; load the clip on the device that plays it");
    if (clip.value > clips_) return {};
    VoiceId voice;
    {
      AudioLock lock(out_.id);
      voice = mixer_.play(clip, volume, pitch, loop);
    }
    if (!voice) {
      if (!warnedFull_) log::warn("audio: all " + std::to_string(kMaxVoices) + " voices busy; sound dropped");
      warnedFull_ = true;
      return {};
    }
    warnedFull_ = false;
    return voice;
  }

  void stop(VoiceId voice) override {
    // A voice cut off mid-wave clicks; a few milliseconds of fade are heard as a clean stop.
    AudioLock lock(out_.id);
    mixer_.stop(voice, out_.spec.freq * kStopFadeMs / 1000);
  }

  void stopAll() override {
    AudioLock lock(out_.id);
    mixer_.stopAll();
  }

  bool playing(VoiceId voice) const override {
    AudioLock lock(out_.id);
    return mixer_.playing(voice);
  }

  void setVoiceVolume(VoiceId voice, float volume) override {
    AudioLock lock(out_.id);
    mixer_.setVolume(voice, volume);
  }

  void setVoicePaused(VoiceId voice, bool paused) override {
    AudioLock lock(out_.id);
    mixer_.setPaused(voice, paused);
  }

  void setMasterVolume(float volume) override {
    AudioLock lock(out_.id);
    mixer_.setMasterVolume(volume);
  }

  float masterVolume() const override { return mixer_.masterVolume(); }

  void advance(double) override {
    // The sound card's clock ends voices; here the clips of ended ones are let go of, so
    // the callback never frees memory.
    AudioLock lock(out_.id);
    mixer_.collect();
  }

 private:
  Output& out_;
  Mixer mixer_;
  uint32_t clips_ = 0;  // clips loaded, to catch a handle of another device
  bool warnedFull_ = false;
};

std::unique_ptr<AudioDevice> silent(std::string* warning, const std::string& why) {
  const std::string line = "audio: no audio device (" + why + "); playing silently";
  if (warning) {
    *warning = line;
  } else {
    log::warn(line);
  }
  return std::make_unique<NullAudioDevice>();
}

#ifndef __EMSCRIPTEN__
// On a machine without a sound card ALSA prints a dozen lines of its configuration errors to
// stderr while SDL probes it; the game says it plays silently in one line of its own. SDL
// loads libasound at run time, so the same library is loaded here first and its error
// printer replaced (a missing libasound needs no silencing).
void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

void silenceAlsaErrors() {
  using ErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
  static const bool done = [] {
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);  // kept loaded, as SDL keeps it
    if (alsa == nullptr) return true;
    using SetHandler = int (*)(ErrorHandler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) {
      set(ignoreAlsaError);
    }
    return true;
  }();
  (void)done;
}
#endif

// The process's output, opened on first use; null with *why set when none opens. When SDL's
// audio subsystem came up but no output opened, *quitAudio is set: the caller shuts it down
// (which may wait, see AudioOpening).
Output* output(std::string* why, bool* quitAudio) {
  *quitAudio = false;
  if (g_output) return g_output;
#ifndef __EMSCRIPTEN__
  silenceAlsaErrors();
#endif
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    *why = SDL_GetError();
    return nullptr;
  }
  auto* out = new Output;  // kept until the process ends: the callback holds it
  SDL_AudioSpec want{};
  want.freq = kRate;
  want.format = AUDIO_S16SYS;
  want.channels = kMixChannels;
  want.samples = kBufferFrames;
  want.callback = feed;
  want.userdata = out;
  // The mixer resamples anyway, so it mixes at the card's own rate; SDL converts the rest.
  out->id = SDL_OpenAudioDevice(nullptr, 0, &want, &out->spec, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (out->id == 0) {
    *why = SDL_GetError();
    delete out;
    *quitAudio = true;
    return nullptr;
  }
  g_output = out;
  return g_output;
}

std::unique_ptr<AudioDevice> tryOpen(std::string* why, bool* quitAudio) {
  assert(!g_open && "openSdlAudio: a device is already open; keep the first one for the whole run");
  *quitAudio = false;
  if (g_open) {
    *why = "SDL audio is already open by another AudioDevice";
    return nullptr;
  }
  Output* out = output(why, quitAudio);
  if (!out) return nullptr;
  return std::make_unique<SdlAudioDevice>(*out);
}

}  // namespace

std::unique_ptr<AudioDevice> openSdlAudio(std::string* warning) {
  std::string why;
  bool quitAudio = false;
  if (std::unique_ptr<AudioDevice> device = tryOpen(&why, &quitAudio)) return device;
  if (quitAudio) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  return silent(warning, why);
}

#ifdef __EMSCRIPTEN__
// The browser has no threads here: the output opens in line (a few milliseconds; the page's
// audio starts once the player first touches it).
void AudioOpening::start() {
  if (result_.valid()) return;
  result_ = promise_.get_future();
  OpenedAudio opened;
  opened.device = openSdlAudio(&opened.warning);
  promise_.set_value(std::move(opened));
}
#else
void AudioOpening::start() {
  if (result_.valid() || thread_.joinable()) return;
  result_ = promise_.get_future();
  thread_ = std::thread([this] {
    OpenedAudio opened;
    std::string why;
    bool quitAudio = false;
    opened.device = tryOpen(&why, &quitAudio);
    if (!opened.device) opened.device = silent(&opened.warning, why);
    promise_.set_value(std::move(opened));
    if (quitAudio) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    SDL_TLSCleanup();  // SDL frees its per-thread data (the error text) only for its own threads
  });
}
#endif

OpenedAudio AudioOpening::take() {
  start();
  return result_.get();
}

void AudioOpening::finish() {
  if (thread_.joinable()) thread_.join();
}

}  // namespace fc
