#pragma once
// The desktop front end: the game in a window of any shape from 9:21 to 16:9 with mouse, touch, keys and sound.
#include "app/app_options.h"
#include "platform/core/engine.h"

namespace fc {

/// Runs the loaded engine in a window until the player quits; returns the exit status.
/// `stopRequested` is polled every frame (SIGTERM).
int runDesktop(Engine& engine, const AppOptions& options, const volatile int& stopRequested);

}  // namespace fc
