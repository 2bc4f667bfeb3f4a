// The sound output of a build without a mixer (the browser build until it mixes on SDL's audio
// callback): every sound is played silently, with one information line saying so. Chosen by
// CMake (FIRECREW_AUDIO=silent) instead of audio_device_sdl.cpp and mixer_library_sdl.cpp.
#include "platform/audio/audio_device.h"
#include "platform/core/log.h"

namespace fc {
namespace {

constexpr const char* kSilentLine = "audio: this build has no mixer; playing silently";

}  // namespace

std::unique_ptr<AudioDevice> openSdlAudio(std::string* warning) {
  log::info(kSilentLine);
  return std::make_unique<NullAudioDevice>();
}

void AudioOpening::start() {}

OpenedAudio AudioOpening::take() {
  log::info(kSilentLine);
  return {std::make_unique<NullAudioDevice>(), {}};
}

void AudioOpening::finish() {}

}  // namespace fc
