// What closing an SDL audio output costs the thread that closes it, beside pausing it: the
// game's sound output opens as the game does (16-bit mono, 44.1 kHz, 1024-frame buffers,
// a callback), plays a while and is paused, then closed, then SDL's audio is shut down, ten
// times per driver. The game pauses at quit and leaves the close to the process's end.
//
//   build/bench/audio_close_bench [DRIVER...]     (default: dummy disk; disk writes to /tmp)
#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

void silence(void*, Uint8* stream, int bytes) { std::memset(stream, 0, static_cast<std::size_t>(bytes)); }

double msSince(Clock::time_point at) { return std::chrono::duration<double, std::milli>(Clock::now() - at).count(); }

void show(const char* what, std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  std::printf("  %-22s median %6.2f ms, least %6.2f, most %6.2f\n", what, ms[ms.size() / 2], ms.front(), ms.back());
}

bool measure(const char* driver) {
  std::vector<double> pause, close, quit;
  for (int i = 0; i < 10; ++i) {
    if (SDL_AudioInit(driver) != 0) {
      std::printf("%s: %s\n", driver, SDL_GetError());
      return false;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 1024;
    want.callback = silence;
    const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (id == 0) {
      std::printf("%s: %s\n", driver, SDL_GetError());
      SDL_AudioQuit();
      return false;
    }
    SDL_PauseAudioDevice(id, 0);
    SDL_Delay(static_cast<Uint32>(200 + 7 * i));  // lands at different points of a buffer
    Clock::time_point at = Clock::now();
    SDL_PauseAudioDevice(id, 1);
    pause.push_back(msSince(at));
    at = Clock::now();
    SDL_CloseAudioDevice(id);
    close.push_back(msSince(at));
    at = Clock::now();
    SDL_AudioQuit();
    quit.push_back(msSince(at));
  }
  std::printf("%s (10 outputs):\n", driver);
  show("SDL_PauseAudioDevice", pause);
  show("SDL_CloseAudioDevice", close);
  show("SDL_AudioQuit", quit);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> drivers(argv + 1, argv + argc);
  if (drivers.empty()) drivers = {"dummy", "disk"};
  const std::string file = "/tmp/audio_close_bench_" + std::to_string(::getpid()) + ".raw";
  if (!std::getenv("SDL_DISKAUDIOFILE")) setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  bool ok = true;
  for (const std::string& d : drivers) ok = measure(d.c_str()) && ok;
  std::remove(file.c_str());
  return ok ? 0 : 1;
}
