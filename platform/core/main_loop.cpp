#include "platform/core/main_loop.h"

#include <utility>

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

namespace fc {
namespace {

#if defined(__EMSCRIPTEN__)
struct Loop {
  std::function<bool()> frame;
  std::function<void()> ended;
  bool shown = false;
};

Loop* g_running = nullptr;

void runOneFrame(void* arg) {
  auto* loop = static_cast<Loop*>(arg);
  if (loop->frame()) {
    if (!loop->shown) {
      loop->shown = true;
      // The page (and the benchmark) learns when the first frame is on screen.
      EM_ASM({
        if (Module.firecrewFirstFrame) Module.firecrewFirstFrame();
      });
    }
    return;
  }
  emscripten_cancel_main_loop();
  g_running = nullptr;
  if (loop->ended) loop->ended();
  EM_ASM({
    if (Module.firecrewEnded) Module.firecrewEnded();
  });
}
#endif

}  // namespace

#if defined(__EMSCRIPTEN__)
// The page runs one frame at once when it is hidden (it gets no more animation frames), so the
// game sees the pause and saves before the page writes the save folder out.
extern "C" EMSCRIPTEN_KEEPALIVE void firecrew_run_frame() {
  if (g_running) runOneFrame(g_running);
}
#endif

#if defined(__EMSCRIPTEN__)
bool mainLoopPacedByHost() { return true; }

void runMainLoop(std::function<bool()> frame, std::function<void()> ended) {
  // Lives as long as the page; the loop ends only when the game does.
  static Loop loop;
  loop = {std::move(frame), std::move(ended)};
  g_running = &loop;
  emscripten_set_main_loop_arg(runOneFrame, &loop, 0, 1);
}
#else
bool mainLoopPacedByHost() { return false; }

void runMainLoop(std::function<bool()> frame, std::function<void()> ended) {
  while (frame()) {
  }
  if (ended) ended();
}
#endif

}  // namespace fc
