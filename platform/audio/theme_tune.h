#pragma once
// The background tune: eight bars in C major (lead, bass, off-beat chords, light drums) that
// loop without a seam. About 17.4 s at 110.25 beats per minute.
#include "platform/audio/audio_clip.h"

namespace fc::synth {

/// Same samples every call; takes a few tens of milliseconds.
AudioClipData makeThemeTune();

/// Length of the tune in frames at 44100 Hz (8 bars × 16 sixteenths × 6000 frames).
inline constexpr int kThemeFrames = 8 * 16 * 6000;

}  // namespace fc::synth
