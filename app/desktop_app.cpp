#include "app/desktop_app.h"

#include "app/frame_times.h"

#include <chrono>
#include <memory>
#include <cstdio>
#include <thread>

#include "platform/audio/audio_access.h"
#include "platform/core/log.h"
#include "platform/core/main_loop.h"
#include "platform/core/page_save_transfer.h"
#include "platform/render/letterbox.h"
#include "platform/render/png_writer.h"
#include "platform/render/renderer.h"
#include "platform/render/scene_collector.h"
#include "platform/render/window.h"

namespace fc {
namespace {

using Clock = std::chrono::steady_clock;
constexpr float kFrameSeconds = 1.0f / 60.0f;  // the frame rate cap
constexpr float kLongestFrame = 0.1f;          // a stall is not replayed as one huge step
constexpr double kScreenshotLeadSeconds = 1.0;  // drawn before a screenshot, as in play

/// Feeds one window event to the engine; false when the game should end.
bool handleEvent(const WindowEvent& e, Engine& engine, Window& window, glm::ivec4 viewport) {
  Input& in = engine.input;
  auto inView = [&](glm::vec2 p) { return toViewport(p, viewport); };
  switch (e.type) {
    case WindowEventType::Quit:
      return false;
    case WindowEventType::Paused:
      engine.notifyPause(true);
      break;
    case WindowEventType::Resumed:
      engine.notifyPause(false);
      break;
    case WindowEventType::Resized:
      break;
    case WindowEventType::KeyDown:
    case WindowEventType::KeyUp: {
      const bool down = e.type == WindowEventType::KeyDown;
      if (down && e.key == WindowKey::F11 && !e.repeat) window.toggleFullscreen();
      fc::Key k = fc::Key::Count;
      if (e.key == WindowKey::Up) k = fc::Key::Up;
      if (e.key == WindowKey::Down) k = fc::Key::Down;
      if (e.key == WindowKey::Left) k = fc::Key::Left;
      if (e.key == WindowKey::Right) k = fc::Key::Right;
      if (e.key == WindowKey::Space) k = fc::Key::Space;
      if (e.key == WindowKey::Back) k = fc::Key::Escape;
      if (e.key == WindowKey::Digit1) k = fc::Key::Digit1;
      if (e.key == WindowKey::Digit2) k = fc::Key::Digit2;
      if (e.key == WindowKey::Digit3) k = fc::Key::Digit3;
      if (k != fc::Key::Count && !e.repeat) down ? in.keyDown(k) : in.keyUp(k);
      break;
    }
    case WindowEventType::MouseDown:
      in.mouseDown(inView(e.position));
      break;
    case WindowEventType::MouseUp:
      in.mouseUp(inView(e.position));
      break;
    case WindowEventType::MouseMove:
      in.mouseMove(inView(e.position));
      break;
    case WindowEventType::TouchDown:
      in.touchDown(static_cast<int>(e.fingerId), inView(e.position));
      break;
    case WindowEventType::TouchMove:
      in.touchMove(static_cast<int>(e.fingerId), inView(e.position));
      break;
    case WindowEventType::TouchUp:
      in.touchUp(static_cast<int>(e.fingerId), inView(e.position));
      break;
  }
  return true;
}

}  // namespace

bool DesktopWindow::open(const AppOptions& options) {
  WindowOptions wo;
  wo.width = options.windowWidth;
  wo.height = options.windowHeight;
  wo.fullscreen = options.fullscreen;
  wo.vsync = !options.uncapped;
  std::string error;
  renderer.prepare();  // the icon atlas is drawn while SDL opens the window
  if (!window.open(wo, &error)) {
    std::fprintf(stderr, "firecrew: cannot open the game window: %s\n", error.c_str());
    return false;
  }
  // Opening the sound output can wait on SDL's threads; it needs nothing of the renderer.
  audio.start();
  if (!renderer.init(&error)) {
    std::fprintf(stderr, "firecrew: cannot draw in the game window: %s\n", error.c_str());
    return false;
  }
  return true;
}

int runDesktop(Engine& engine, DesktopWindow& desktop, const AppOptions& options, const volatile int& stopRequested) {
  // What the frames carry from one to the next, on the heap: in the browser the frames run
  // after this function's own stack frame is gone (the caller's stays).
  struct LoopState {
    std::string error;
    std::unique_ptr<AudioDevice> audio;
    size_t nextShot = 0;
    std::vector<WindowEvent> events;
    DrawList list;
    int status = 0;
    Clock::time_point last = Clock::now();
    FrameTimes frameTimes;
  };
  auto state = std::make_shared<LoopState>();
  OpenedAudio opened = desktop.audio.take();
  if (!opened.warning.empty()) log::warn(opened.warning);
  state->audio = std::move(opened.device);
  setAudioDevice(state->audio.get());
  if (!options.frameTimes.empty()) state->frameTimes.start(options.frameTimes);
  const bool screenshotMode = !options.screenshot.empty() && !options.screenshotAt.empty();
  // A browser tab is closed by the browser, never from inside the game.
  engine.setQuitAvailable(!mainLoopPacedByHost());
  // The page exports and imports the save; the desktop does it from the command line.
  if (pageSaveTransferAvailable()) engine.setSaveTransfer(askPageForSaveTransfer);

  // One frame of the game; false when the game ends.
  auto frame = [state, screenshotMode, &engine, &desktop, &options, &stopRequested]() -> bool {
    Window& window = desktop.window;
    Renderer& renderer = desktop.renderer;
    auto& [error, audio, nextShot, events, list, status, last, frameTimes] = *state;
    if (stopRequested || engine.quitRequested() || engine.sceneLoadFailed()) return false;
    const auto began = Clock::now();
    glm::ivec2 drawable = window.drawableSize();
    glm::ivec4 viewport = fitViewport(drawable);
    engine.input.setScreenSize(glm::vec2(viewport.z, viewport.w));

    events.clear();
    window.pollEvents(events);
    bool running = true;
    for (const WindowEvent& e : events)
      if (!handleEvent(e, engine, window, viewport)) running = false;
    if (!running) return false;

    // Screenshots are taken at exact game times, so their frames are stepped at the fixed rate.
    auto now = Clock::now();
    float dt = screenshotMode ? kFrameSeconds : std::chrono::duration<float>(now - last).count();
    last = now;
    engine.step(std::min(dt, kLongestFrame));
    audio->advance(dt);
    if (options.seconds > 0 && engine.time.now + 1e-6 >= options.seconds) return false;

    if (screenshotMode) {
      const double shotAt = options.screenshotAt[nextShot];
      // The second before a screenshot is drawn (not shown) as in play, so the picture is the
      // one a player sees mid-game: the renderer carries its kept image from frame to frame.
      if (engine.time.now + 1e-6 >= shotAt - kScreenshotLeadSeconds) {
        collectDrawList(engine, list);
        renderer.draw(list, drawable.x, drawable.y, viewport);
      }
      if (engine.time.now + 1e-6 >= shotAt) {
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        const std::string file = screenshotFile(options, nextShot);
        if (!renderer.readPixels(rgba, w, h) || !writePng(file, rgba, w, h, &error)) {
          std::fprintf(stderr, "firecrew: screenshot not written: %s\n", error.c_str());
          status = 1;
        }
        if (++nextShot == options.screenshotAt.size()) return false;
      }
      // The frames between screenshots are stepped but not drawn (software GL would spend
      // nearly all its time on them); they still keep to real time, so input from outside,
      // such as a test's clicks, lands when it would in play.
    } else if (window.minimized()) {
      // Far fewer frames while hidden (a browser sends a hidden page none at all).
      if (!mainLoopPacedByHost()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      return true;
    } else {
      collectDrawList(engine, list);
      renderer.draw(list, drawable.x, drawable.y, viewport);
      window.swap();
      frameTimes.presented(began, Clock::now(), renderer.stats().keptImageRebuilt);
    }
    if (options.uncapped) return true;
    // Vsync usually paces the loop; this caps it at 60 frames a second where it doesn't (the
    // browser paces its own).
    auto spent = std::chrono::duration<float>(Clock::now() - now).count();
    if (!mainLoopPacedByHost() && spent < kFrameSeconds)
      std::this_thread::sleep_for(std::chrono::duration<float>(kFrameSeconds - spent));
    return true;
  };
  auto ended = [state, &engine, &desktop] {
    int& status = state->status;
    Renderer& renderer = desktop.renderer;
    if (engine.sceneLoadFailed()) {
      std::fprintf(stderr, "%s\n", engine.sceneLoadError().c_str());
      status = 2;
    } else {
      engine.notifyQuit();
    }
    renderer.shutdown();
    setAudioDevice(nullptr);
    if (!state->frameTimes.write(&state->error)) {
      std::fprintf(stderr, "firecrew: %s\n", state->error.c_str());
      if (status == 0) status = 1;
    }
  };
  // In the browser this does not return: the page runs the frames and the game ends with it.
  runMainLoop(frame, ended);
  return state->status;
}

}  // namespace fc
