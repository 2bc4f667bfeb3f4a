#pragma once
// Headless runner: steps an engine at a fixed frame time, with input injected by the caller.
// Used by `firecrew --headless`, the integration tests and the benchmarks.
#include <functional>

#include "platform/core/engine.h"

namespace fc {

class HeadlessRunner {
 public:
  explicit HeadlessRunner(Engine& engine, float frameSeconds = 1.0f / 60.0f)
      : engine_(engine), frameSeconds_(frameSeconds) {}

  Engine& engine() { return engine_; }
  Input& input() { return engine_.input; }
  float frameSeconds() const { return frameSeconds_; }

  void step() { engine_.step(frameSeconds_); }
  void stepFrames(int frames) {
    for (int i = 0; i < frames; ++i) step();
  }
  /// Steps until `gameSeconds` of scaled time have passed (or, while time is frozen, as many
  /// frames as that would take at scale 1), stopping early when `stop` returns true or the
  /// game asks to quit.
  void runFor(double gameSeconds, const std::function<bool()>& stop = {});

 private:
  Engine& engine_;
  float frameSeconds_;
};

}  // namespace fc
