#pragma once
// Runs the windowed game's frames. On the desktop a plain loop calls `frame` until it returns
// false, then returns. In the browser a page cannot block: the browser calls `frame` once per
// animation frame (requestAnimationFrame pacing), and runMainLoop never returns to its caller;
// when `frame` returns false the loop stops and `ended` runs instead. Everything the frames use
// must outlive the loop (the caller's locals do: the browser keeps main's stack).
#include <functional>

namespace fc {

/// True where the loop is driven by the browser and frames are paced by it.
bool mainLoopPacedByHost();

void runMainLoop(std::function<bool()> frame, std::function<void()> ended);

}  // namespace fc
