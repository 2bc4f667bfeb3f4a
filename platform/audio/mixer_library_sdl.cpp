/*
 * Looks up the SDL_mixer functions by name at run time and hands them out as one table, complete
 * or not at all. The first mixerLibrary() call runs load(), which opens the library and has find()
 * fill each pointer. Failures travel through the problem string, and a non-empty one turns the
 * result into null.
 */
#include "platform/audio/mixer_library_sdl.h"

#include <dlfcn.h>

namespace fc {
namespace {

constexpr const char* kLibrary = "libSDL2_mixer-2.0.so.0";

struct Loaded {
  MixerLibrary functions{};
  std::string problem;  // empty when every function was found
};

template <class F>
bool find(void* library, const char* name, F& out, std::string& problem) {
  out = reinterpret_cast<F>(dlsym(library, name));
  // Keeps the first missing name only; later lookups still run but leave the message alone.
  if (out == nullptr && problem.empty()) problem = std::string(kLibrary) + " has no " + name;
  return out != nullptr;
}

Loaded load() {
  Loaded l;
  void* library = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);  // kept loaded: the mixer runs until exit
  if (library == nullptr) {
    const char* why = dlerror();
    l.problem = std::string("SDL_mixer could not be loaded: ") + (why ? why : kLibrary);
    return l;
  }
  MixerLibrary& m = l.functions;
  find(library, "Mix_OpenAudio", m.openAudio, l.problem);
  find(library, "Mix_CloseAudio", m.closeAudio, l.problem);
  find(library, "Mix_QuerySpec", m.querySpec, l.problem);
  find(library, "Mix_AllocateChannels", m.allocateChannels, l.problem);
  find(library, "Mix_QuickLoad_RAW", m.quickLoadRaw, l.problem);
  find(library, "Mix_FreeChunk", m.freeChunk, l.problem);
  find(library, "Mix_PlayChannel", m.playChannel, l.problem);
  find(library, "Mix_FadeOutChannel", m.fadeOutChannel, l.problem);
  find(library, "Mix_HaltChannel", m.haltChannel, l.problem);
  find(library, "Mix_Playing", m.playing, l.problem);
  find(library, "Mix_Pause", m.pause, l.problem);
  find(library, "Mix_Resume", m.resume, l.problem);
  find(library, "Mix_Volume", m.volume, l.problem);
  return l;
}

}  // namespace

const MixerLibrary* mixerLibrary(std::string* why) {
  // Initialised once even if threads race here. A failure is kept as well, so later calls report
  // the same reason without trying again.
  static const Loaded loaded = load();
  if (!loaded.problem.empty()) {
    if (why) *why = loaded.problem;
    return nullptr;
  }
  return &loaded.functions;
}

}  // namespace fc
