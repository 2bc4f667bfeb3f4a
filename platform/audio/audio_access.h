#pragma once
// The audio device the game plays through: one per process, installed by the app. Until one
// is installed a silent device answers (headless runs, tests).
#include "platform/audio/audio_device.h"

namespace fc {

AudioDevice& audioDevice();
/// Installs the device (nullptr restores the silent one). The caller keeps ownership.
void setAudioDevice(AudioDevice* device);

}  // namespace fc
