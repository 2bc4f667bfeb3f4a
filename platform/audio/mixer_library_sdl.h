#pragma once
// The SDL_mixer functions the sound output plays through, taken from the library at run time
// instead of linking it: SDL_mixer brings some thirty codec and synthesiser libraries along
// (FluidSynth with GLib, JACK, PulseAudio, ...), which the dynamic loader would otherwise map
// and bind at every start before main, headless runs included. Loaded by the first sound
// output opened, on its own thread beside the window's set-up; a missing library is a silent
// game, as a missing sound card is. Include only from *_sdl.cpp files.
#include <string>

#include <SDL_mixer.h>

namespace fc {

struct MixerLibrary {
  decltype(&Mix_OpenAudio) openAudio;
  decltype(&Mix_CloseAudio) closeAudio;
  decltype(&Mix_QuerySpec) querySpec;
  decltype(&Mix_AllocateChannels) allocateChannels;
  decltype(&Mix_QuickLoad_RAW) quickLoadRaw;
  decltype(&Mix_FreeChunk) freeChunk;
  decltype(&Mix_PlayChannel) playChannel;
  decltype(&Mix_FadeOutChannel) fadeOutChannel;
  decltype(&Mix_HaltChannel) haltChannel;
  decltype(&Mix_Playing) playing;
  decltype(&Mix_Pause) pause;
  decltype(&Mix_Resume) resume;
  decltype(&Mix_Volume) volume;
};

/// The library's functions, loaded on the first call (from any thread) and kept for the
/// process; null with *why set when the library or one of its functions is missing.
const MixerLibrary* mixerLibrary(std::string* why);

}  // namespace fc
