#pragma once
// The game's sounds, made by code instead of loaded from files.
//
// Built-in names (mono, 44100 Hz, 16-bit):
//   "theme"  cheerful C-major background tune, ~17.4 s, loops seamlessly, peak ~-7.5 dBFS
//   "coin"   bright two-note pickup pop, 0.25 s
//   "click"  soft UI click, 0.05 s
//   "water"  hose-jet hiss (filtered noise), 1.5 s, loops seamlessly
//   "siren"  two-tone fire siren (hi-lo, 0.5 s each), 2 s, loops seamlessly
//   "whoosh" UI swipe, 0.4 s
//   "pop"    UI bubble pop, 0.1 s
//   "buy"     register "ka-ching": a tick and a rising C-E-G of glockenspiel bars, 0.6 s
//   "locked"  dull low thunk for a press that does nothing, 0.2 s
//   "fireout" falling hiss of steam off a fire put out, 0.7 s
//   "fanfare" brassy pickup into a held C major chord, 1.7 s
//   "reward"  sparkling G major arpeggio of bells, 1.1 s
// Every clip is deterministic (same bytes on every run) and peaks below full scale. Making all
// of them takes a few tens of milliseconds (the theme most of it), so each is made on its first
// play on a device that sounds, and kept.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/audio_clip.h"

namespace fc {

/// The clip called `name`, or nothing if there is no such built-in (no log line: asking for a
/// name is how callers find out whether it exists).
std::optional<AudioClipData> synthesizeClip(std::string_view name);

/// Frames of the built-in clip `name` (every one is mono at 44100 Hz) without making it, for
/// a device that only needs its length; nothing if there is no such built-in.
std::optional<std::size_t> builtInClipFrames(std::string_view name);

/// Every name synthesizeClip knows, theme first.
std::vector<std::string> builtInClipNames();

}  // namespace fc
