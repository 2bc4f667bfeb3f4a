// Small components for the demo scene that shows the engine core at work.
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/type_registry.h"

namespace fc {
namespace {

/// Turns its object about y at a steady rate.
class DemoSpinner : public Component {
 public:
  float degreesPerSecond = 90;
  void onFrame() override { object().rotate({0, 1, 0}, degreesPerSecond * engine().time.delta); }
};

/// Logs a numbered line every `interval` seconds of game time.
class DemoTicker : public Component {
 public:
  float interval = 1;
  std::string text = "tick";
  void onStart() override { startRoutine(Tick()); }

 private:
  TimedRoutine Tick() {
    for (int n = 1;; ++n) {
      co_await Seconds{interval};
      log::info("demo: " + text + " " + std::to_string(n) + " at " + std::to_string(engine().time.now).substr(0, 5) + " s");
    }
  }
};

/// Logs each press of a button bound to Pressed().
class DemoButtonLog : public Component {
 public:
  int presses = 0;
  void Pressed() { log::info("demo: button pressed " + std::to_string(++presses)); }
};

}  // namespace

FC_REGISTER_COMPONENT(DemoButtonLog) { type.method("Pressed", &DemoButtonLog::Pressed); }
FC_REGISTER_COMPONENT(DemoSpinner) { type.field("degreesPerSecond", &DemoSpinner::degreesPerSecond); }
FC_REGISTER_COMPONENT(DemoTicker) { type.field("interval", &DemoTicker::interval).field("text", &DemoTicker::text); }

}  // namespace fc
