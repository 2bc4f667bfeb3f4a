// SDL_mixer backend of AudioDevice. Each (clip, pitch) pair becomes one Mix_Chunk already in
// the device's format, made on first use and kept; pitch is rounded to steps of 0.05 so random
// pitch variation reuses a handful of chunks. Voices map onto mixer channels, grown on demand
// up to kMaxVoices. A stopped voice fades out over a few milliseconds instead of being cut.
// A clip whose pitch-1 chunk holds its samples unchanged (16-bit output at the clip's rate:
// the same values, a mono clip's in both channels) keeps no copy of its own; other pitches
// are made from that chunk. The theme alone would keep 1.5 MiB twice over.
#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <deque>
#include <map>

#include "platform/audio/audio_device.h"
#include "platform/audio/mixer_library_sdl.h"
#include "platform/core/log.h"

namespace fc {
namespace {

constexpr int kRate = 44100;
constexpr int kBufferFrames = 1024;
// Every clip is mono and no voice is panned, so the mix is mono: the chunks take half the
// bytes of stereo ones (the theme 1.5 MiB instead of 3) and SDL spreads the mix over the
// speakers. A driver that insists on stereo gets stereo chunks instead.
constexpr int kMixChannels = 1;
constexpr int kFirstChannels = 16;
constexpr float kPitchStep = 0.05f;
constexpr int kStopFadeMs = 12;

bool g_open = false;  // SDL_mixer has one output; two devices would fight over its channels

int pitchKey(float pitch) { return static_cast<int>(std::lround(clampPitch(pitch) / kPitchStep)); }

class SdlAudioDevice final : public AudioDevice {
 public:
  SdlAudioDevice(const MixerLibrary& mix, int rate, Uint16 format, int channels)
      : mix_(mix), rate_(rate), format_(format), outChannels_(channels) {
    g_open = true;
    channels_.resize(static_cast<std::size_t>(mix_.allocateChannels(kFirstChannels)));
  }

  ~SdlAudioDevice() override {
    mix_.haltChannel(-1);
    for (Clip& c : clips_) {
      for (auto& [key, chunk] : c.chunks) mix_.freeChunk(chunk.chunk);
    }
    mix_.closeAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    g_open = false;
  }

  bool available() const override { return true; }

  ClipHandle load(const AudioClipData& clip) override {
    if (const std::string problem = clipProblem(clip); !problem.empty()) {
      log::warn("audio: clip '" + clip.name + "' " + problem);
      return {};
    }
    // Pitch 1 is made now so the first play of a long clip does not stall a frame.
    Chunk first;
    if (!makeChunk(clip, 1.0f, first)) return {};
    Clip& kept = clips_.emplace_back();
    kept.data.name = clip.name;
    kept.data.sampleRate = clip.sampleRate;
    kept.data.channels = clip.channels;
    kept.data.loopable = clip.loopable;
    kept.samplesInChunk = holdsSamples(clip);
    if (!kept.samplesInChunk) kept.data.samples = clip.samples;
    kept.chunks.emplace(pitchKey(1.0f), std::move(first));
    return ClipHandle{static_cast<uint32_t>(clips_.size())};
  }

  VoiceId play(ClipHandle clip, float volume, float pitch, bool loop) override {
    if (!clip) return {};
    assert(clip.value <= clips_.size() &&
           "SdlAudioDevice::play: this ClipHandle came from another device; load the clip on the device that plays it");
    if (clip.value > clips_.size()) return {};
    Mix_Chunk* chunk = chunkFor(clips_[clip.value - 1], pitchKey(pitch));
    if (!chunk) return {};

    const int ch = freeChannel();
    if (ch < 0) {
      if (!warnedFull_) log::warn("audio: all " + std::to_string(kMaxVoices) + " voices busy; sound dropped");
      warnedFull_ = true;
      return {};
    }
    warnedFull_ = false;
    release(ch);
    Channel& slot = channels_[static_cast<std::size_t>(ch)];
    slot.voice = nextVoice_++;
    slot.volume = clampVolume(volume);
    // Volume goes on before the chunk starts so the first mixed buffer is already at level.
    applyVolume(ch);
    if (mix_.playChannel(ch, chunk, loop ? -1 : 0) < 0) {
      log::warn(std::string("audio: could not start clip '") + clips_[clip.value - 1].data.name + "' (" +
                Mix_GetError() + ")");
      slot.voice = 0;
      return {};
    }
    owner_[slot.voice] = ch;
    return VoiceId{slot.voice};
  }

  void stop(VoiceId voice) override {
    const int ch = channelOf(voice);
    if (ch < 0) return;
    // A voice cut off mid-wave clicks; a few milliseconds of fade are heard as a clean stop.
    // The channel stays busy until the fade is over, so a new voice takes another one.
    if (mix_.fadeOutChannel(ch, kStopFadeMs) == 0) mix_.haltChannel(ch);
    release(ch);
  }

  void stopAll() override {
    mix_.haltChannel(-1);
    for (Channel& c : channels_) c.voice = 0;
    owner_.clear();
  }

  bool playing(VoiceId voice) const override {
    const int ch = channelOf(voice);
    return ch >= 0 && mix_.playing(ch) != 0;
  }

  void setVoiceVolume(VoiceId voice, float volume) override {
    const int ch = channelOf(voice);
    if (ch < 0) return;
    channels_[static_cast<std::size_t>(ch)].volume = clampVolume(volume);
    applyVolume(ch);
  }

  void setVoicePaused(VoiceId voice, bool paused) override {
    const int ch = channelOf(voice);
    if (ch < 0) return;
    if (paused) {
      mix_.pause(ch);
    } else {
      mix_.resume(ch);
    }
  }

  void setMasterVolume(float volume) override {
    master_ = clampVolume(volume);
    for (std::size_t ch = 0; ch < channels_.size(); ++ch) {
      if (channels_[ch].voice != 0) applyVolume(static_cast<int>(ch));
    }
  }

  float masterVolume() const override { return master_; }

  void advance(double) override {
    // The mixer ends voices on its own thread; here we only forget the ids of finished ones so
    // the id table does not grow without bound.
    for (std::size_t ch = 0; ch < channels_.size(); ++ch) {
      if (channels_[ch].voice != 0 && mix_.playing(static_cast<int>(ch)) == 0) release(static_cast<int>(ch));
    }
  }

 private:
  struct Chunk {
    std::vector<Uint8> bytes;  // Mix_QuickLoad_RAW borrows this; it lives as long as the chunk
    Mix_Chunk* chunk = nullptr;
  };
  struct Clip {
    AudioClipData data;  // without samples when `samplesInChunk`
    bool samplesInChunk = false;  // the pitch-1 chunk holds the samples unchanged
    std::map<int, Chunk> chunks;  // by pitch key; map nodes never move, so `bytes` stays put
  };
  struct Channel {
    uint32_t voice = 0;  // 0 = free
    float volume = 1.0f;
  };

  int channelOf(VoiceId voice) const {
    auto it = owner_.find(voice.value);
    if (it == owner_.end() || channels_[static_cast<std::size_t>(it->second)].voice != voice.value) return -1;
    return it->second;
  }

  void release(int ch) {
    Channel& c = channels_[static_cast<std::size_t>(ch)];
    if (c.voice != 0) owner_.erase(c.voice);
    c.voice = 0;
  }

  void applyVolume(int ch) {
    const float v = channels_[static_cast<std::size_t>(ch)].volume * master_;
    mix_.volume(ch, static_cast<int>(std::lround(v * MIX_MAX_VOLUME)));
  }

  int freeChannel() {
    for (std::size_t ch = 0; ch < channels_.size(); ++ch) {
      if (mix_.playing(static_cast<int>(ch)) == 0) return static_cast<int>(ch);
    }
    const int have = static_cast<int>(channels_.size());
    if (have >= kMaxVoices) return -1;
    const int now = mix_.allocateChannels(std::min(kMaxVoices, std::max(1, have * 2)));
    channels_.resize(static_cast<std::size_t>(now));
    return now > have ? have : -1;
  }

  Mix_Chunk* chunkFor(Clip& clip, int key) {
    if (auto it = clip.chunks.find(key); it != clip.chunks.end()) return it->second.chunk;
    Chunk c;
    if (clip.samplesInChunk) {
      AudioClipData source = clip.data;
      source.samples = samplesOf(clip.chunks.at(pitchKey(1.0f)), clip.data.channels);
      if (!makeChunk(source, key * kPitchStep, c)) return nullptr;
    } else if (!makeChunk(clip.data, key * kPitchStep, c)) {
      return nullptr;
    }
    return clip.chunks.emplace(key, std::move(c)).first->second.chunk;
  }

  bool makeChunk(const AudioClipData& clip, float pitch, Chunk& c) const {
    c.bytes = convert(clip, pitch);
    if (c.bytes.empty()) return false;
    // The vector's buffer does not move with the Chunk, so the mixer's pointer stays valid.
    c.chunk = mix_.quickLoadRaw(c.bytes.data(), static_cast<Uint32>(c.bytes.size()));
    if (!c.chunk) {
      log::warn("audio: could not make a mixer chunk for clip '" + clip.name + "' (" + Mix_GetError() + ")");
      c.bytes = {};
      return false;
    }
    return true;
  }

  // Whether convert() at pitch 1 gives the clip's own values (a mono one's twice).
  bool holdsSamples(const AudioClipData& clip) const {
    return format_ == AUDIO_S16SYS && clip.sampleRate == rate_ &&
           (clip.channels == outChannels_ || (clip.channels == 1 && outChannels_ == 2));
  }

  // The clip's samples back from a chunk that holds them (see holdsSamples).
  std::vector<int16_t> samplesOf(const Chunk& c, int channels) const {
    const std::size_t values = c.bytes.size() / sizeof(int16_t);
    const std::size_t stride = static_cast<std::size_t>(outChannels_ / channels);
    std::vector<int16_t> samples(values / stride);
    for (std::size_t i = 0; i < samples.size(); ++i)
      std::memcpy(&samples[i], c.bytes.data() + i * stride * sizeof(int16_t), sizeof(int16_t));
    return samples;
  }

  // Resamples to the output rate with the pitch folded in (linear interpolation, fine for the
  // small pitch changes the game uses), then lets SDL convert sample format and channel count.
  std::vector<Uint8> convert(const AudioClipData& clip, float pitch) const {
    const int ch = clip.channels;
    const std::size_t inFrames = clip.frames();
    const double step = static_cast<double>(clip.sampleRate) * pitch / rate_;
    std::vector<int16_t> resampled;
    const std::vector<int16_t>& pcm = step == 1.0 ? clip.samples : resampled;
    if (step != 1.0) {
      const std::size_t outFrames = std::max<std::size_t>(1, static_cast<std::size_t>(std::lround(inFrames / step)));
      resampled.resize(outFrames * static_cast<std::size_t>(ch));
      for (std::size_t i = 0; i < outFrames; ++i) {
        const double pos = static_cast<double>(i) * step;
        const std::size_t a = std::min(inFrames - 1, static_cast<std::size_t>(pos));
        // A looping clip interpolates across its seam; a one-shot holds its last frame.
        const std::size_t b = clip.loopable ? (a + 1) % inFrames : std::min(inFrames - 1, a + 1);
        const double frac = pos - static_cast<double>(a);
        for (int c = 0; c < ch; ++c) {
          const double va = clip.samples[a * ch + c];
          const double vb = clip.samples[b * ch + c];
          resampled[i * ch + c] = static_cast<int16_t>(std::lround(va + (vb - va) * std::min(1.0, frac)));
        }
      }
    }

    // Mono to 16-bit stereo is a plain copy into both channels (SDL would go through floats).
    if (format_ == AUDIO_S16SYS && ch == 1 && outChannels_ == 2) {
      std::vector<Uint8> bytes(pcm.size() * 2 * sizeof(int16_t));
      for (std::size_t i = 0; i < pcm.size(); ++i) {
        std::memcpy(bytes.data() + i * 4, &pcm[i], sizeof(int16_t));
        std::memcpy(bytes.data() + i * 4 + 2, &pcm[i], sizeof(int16_t));
      }
      return bytes;
    }
    SDL_AudioCVT cvt;
    const int built = SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, static_cast<Uint8>(ch), rate_, format_,
                                        static_cast<Uint8>(outChannels_), rate_);
    if (built < 0) {
      log::warn("audio: cannot convert clip '" + clip.name + "' to the output format (" + SDL_GetError() + ")");
      return {};
    }
    const std::size_t inBytes = pcm.size() * sizeof(int16_t);
    std::vector<Uint8> bytes(built == 0 ? inBytes : inBytes * static_cast<std::size_t>(cvt.len_mult));
    std::memcpy(bytes.data(), pcm.data(), inBytes);
    if (built == 0) return bytes;
    cvt.buf = bytes.data();
    cvt.len = static_cast<int>(inBytes);
    if (SDL_ConvertAudio(&cvt) < 0) {
      log::warn("audio: cannot convert clip '" + clip.name + "' to the output format (" + SDL_GetError() + ")");
      return {};
    }
    bytes.resize(static_cast<std::size_t>(cvt.len_cvt));
    return bytes;
  }

  const MixerLibrary& mix_;
  int rate_;
  Uint16 format_;
  int outChannels_;
  std::deque<Clip> clips_;  // a deque so loaded clips (and the chunk bytes they own) never move
  std::vector<Channel> channels_;
  std::unordered_map<uint32_t, int> owner_;  // voice id -> channel
  uint32_t nextVoice_ = 1;
  float master_ = 1.0f;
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

}  // namespace

namespace {

// Opens the output, or gives null and says why. When SDL's audio subsystem came up but no
// output opened, *quitAudio is set: the caller shuts it down (which may wait, see AudioOpening).
std::unique_ptr<AudioDevice> tryOpen(std::string* why, bool* quitAudio) {
  *quitAudio = false;
  assert(!g_open && "openSdlAudio: a device is already open; keep the first one for the whole run");
  if (g_open) {
    *why = "SDL audio is already open by another AudioDevice";
    return nullptr;
  }
  const MixerLibrary* mix = mixerLibrary(why);
  if (!mix) return nullptr;
  silenceAlsaErrors();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    *why = SDL_GetError();
    return nullptr;
  }
  *quitAudio = true;
  if (mix->openAudio(kRate, AUDIO_S16SYS, kMixChannels, kBufferFrames) != 0) {
    *why = Mix_GetError();
    return nullptr;
  }
  int rate = 0, channels = 0;
  Uint16 format = 0;
  if (mix->querySpec(&rate, &format, &channels) == 0) {
    *why = Mix_GetError();
    mix->closeAudio();
    return nullptr;
  }
  *quitAudio = false;
  return std::make_unique<SdlAudioDevice>(*mix, rate, format, channels);
}

}  // namespace

std::unique_ptr<AudioDevice> openSdlAudio(std::string* warning) {
  std::string why;
  bool quitAudio = false;
  if (std::unique_ptr<AudioDevice> device = tryOpen(&why, &quitAudio)) return device;
  if (quitAudio) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  return silent(warning, why);
}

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

OpenedAudio AudioOpening::take() {
  start();
  return result_.get();
}

void AudioOpening::finish() {
  if (thread_.joinable()) thread_.join();
}

}  // namespace fc
