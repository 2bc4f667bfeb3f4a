#pragma once
// One level of the real content, booted in-process and headless the way the app boots it,
// from a progress record given by the test (on the in-memory store), with presses through
// the real input path: a tap at a widget's centre, as a finger would make it.
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>

#include "game/economy/all_button_script.h"
#include "game/level/all_worker_controller.h"
#include "platform/core/engine.h"
#include "platform/core/headless_runner.h"
#include "platform/prefs/prefs_store.h"

namespace fc::test {

class RealLevel {
 public:
  /// Boots into the level the record names ("gamelevel", default 1) and runs its first
  /// frame. Integer keys only; unset keys are the empty store's.
  explicit RealLevel(std::initializer_list<std::pair<const char*, int>> record);
  ~RealLevel();
  RealLevel(const RealLevel&) = delete;
  RealLevel& operator=(const RealLevel&) = delete;

  bool booted() const { return booted_; }
  AllWorkerController& level() const { return *AllWorkerController::Instance; }
  AllButtonScript& hud() const { return *AllButtonScript::Instance; }
  int buildIndex() const;

  /// The object at `path` in the active scene (e.g. "/HUD/PopupGetMoney"), or nullptr.
  SceneObject* find(const std::string& path) const;
  /// What a press at the centre of `widget` would touch: the widget itself (or a part of it)
  /// and nothing over it.
  bool reachable(SceneObject& widget) const;
  /// Taps the centre of `widget` whatever lies over it (a finger does not look first), then
  /// steps the two frames of the press.
  void tap(SceneObject& widget);

  /// Steps `seconds` of game time, stopping early once `until` holds; true if it held.
  bool run(double seconds, const std::function<bool()>& until = {});

  PrefsStore store;  // in memory: never opened
  Engine engine;
  HeadlessRunner runner{engine};

 private:
  bool booted_ = false;
};

}  // namespace fc::test
