#pragma once
// The desktop front end: the game in a window of any shape from 9:21 to 16:9 with mouse, touch, keys and sound.
#include "app/app_options.h"
#include "platform/audio/audio_device.h"
#include "platform/core/engine.h"
#include "platform/render/renderer.h"
#include "platform/render/window.h"

namespace fc {

/// The game window with its renderer. Opened before the store, so that a machine without a
/// display stops with one line and nothing written.
struct DesktopWindow {
  Window window;
  Renderer renderer;
  /// The sound output, opened while the renderer is set up; runDesktop takes it. Last, so it
  /// is done before the window shuts SDL down.
  AudioOpening audio;

  /// False with one line on stderr (the caller leaves with status 2).
  bool open(const AppOptions& options);
};

/// Runs the loaded engine in the opened window until the player quits; returns the exit
/// status. `stopRequested` is polled every frame (SIGTERM).
int runDesktop(Engine& engine, DesktopWindow& desktop, const AppOptions& options, const volatile int& stopRequested);

}  // namespace fc
