/*
 * Keeps the installed audio device as a plain pointer it does not own, with a static
 * NullAudioDevice standing in while that is null.
 */
#include "platform/audio/audio_access.h"

namespace fc {
namespace {
AudioDevice* g_device = nullptr;
NullAudioDevice& silentDevice() {
  static NullAudioDevice device;
  return device;
}
}  // namespace

AudioDevice& audioDevice() { return g_device ? *g_device : silentDevice(); }
void setAudioDevice(AudioDevice* device) { g_device = device; }

}  // namespace fc
