#pragma once
// Engine fixture for the navigation components: the two-storey level of nav_test_scene.h
// built from NavWalkable objects, plus helpers to add agents and run frames at 60 Hz.
//   ground slab  top y = 0, x in [-15, 15], z in [-10, 10]
//   upper floor  top y = 4 over x in [0, 15]
//   stairs       a pitched, scaled unit box, 2 m wide (z in [7, 9]), x -8 (y 0) .. 0 (y 4)
//   wall         at x = -11 under one parent, with a 2 m doorway at z in [-1, 1]
//   island       top y = 0, x in [20, 24], z in [-2, 2], joined to nothing
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include <glm/gtc/quaternion.hpp>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/nav/nav_agent.h"
#include "platform/nav/nav_walkable.h"
#include "platform/nav/navigation_system.h"

namespace fc::navtest {

inline NavWalkable* walkable(SceneObject* o, glm::vec3 size) {
  auto w = std::make_unique<NavWalkable>();
  w->size = size;  // before attaching: a live object enables it at once
  return static_cast<NavWalkable*>(o->addComponent(std::move(w)));
}

/// Fills `s` with the level above.
inline void buildLevel(Scene& s) {
  SceneObject* ground = s.createRoot("Ground");
  ground->setPosition({0.0f, -0.25f, 0.0f});
  walkable(ground, {30.0f, 0.5f, 20.0f});

  SceneObject* upper = s.createRoot("Upper");
  upper->setPosition({7.5f, 3.75f, 0.0f});
  walkable(upper, {15.0f, 0.5f, 20.0f});

  // A unit box stretched by its scale and pitched about z, its top face running from the
  // ground at x = -8 to the upper floor's edge at x = 0.
  const float run = 8.0f, rise = 4.0f, thick = 0.3f;
  const float angle = std::atan2(rise, run);
  const glm::vec3 up(-std::sin(angle), std::cos(angle), 0.0f);
  SceneObject* stairs = s.createRoot("Stairs");
  stairs->setPosition(glm::vec3(-run * 0.5f, rise * 0.5f, 8.0f) - up * (thick * 0.5f));
  stairs->setRotation(glm::angleAxis(angle, glm::vec3(0.0f, 0.0f, 1.0f)));
  stairs->setLocalScale({std::sqrt(run * run + rise * rise), thick, 2.0f});
  walkable(stairs, {1.0f, 1.0f, 1.0f});

  SceneObject* wall = s.createRoot("Wall");
  wall->setPosition({-11.0f, 1.5f, 0.0f});
  for (float z : {-5.5f, 5.5f}) {
    SceneObject* part = wall->createChild(z < 0 ? "North" : "South");
    part->setLocalPosition({0.0f, 0.0f, z});
    walkable(part, {0.3f, 3.0f, 9.0f});
  }

  SceneObject* island = s.createRoot("Island");
  island->setPosition({22.0f, -0.25f, 0.0f});
  walkable(island, {4.0f, 0.5f, 4.0f});
}

class NavComponentTest : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;

  /// Loads the level as scene "Level" (plus whatever `extra` adds to it).
  void loadLevel(const std::function<void(Scene&)>& extra = {}) {
    engine.setBuildList({{"Level", [extra](Scene& s, std::string*) {
                            buildLevel(s);
                            if (extra) extra(s);
                            return true;
                          }}});
    engine.loadScene(0);
    engine.flushSceneLoads();
  }
  /// A live agent object standing at `at` (its fields can be set before the next step).
  NavAgent* agent(glm::vec3 at, std::string name = "Crew") {
    SceneObject* o = engine.createObject(std::move(name));
    o->setPosition(at);
    return o->addComponent<NavAgent>();
  }
  /// Steps until `done` holds (checked after each frame) or `seconds` pass.
  bool runUntil(const std::function<bool()>& done, float seconds) {
    for (int i = 0; i < static_cast<int>(seconds / kFrame); ++i) {
      engine.step(kFrame);
      if (done()) return true;
    }
    return false;
  }
  void run(float seconds) {
    runUntil([] { return false; }, seconds);
  }
  NavigationSystem& nav() { return engine.system<NavigationSystem>(); }
  int warnings() const {
    int n = 0;
    for (const LogLine& l : log.lines()) n += l.level == LogLevel::Warning ? 1 : 0;
    return n;
  }

  LogCapture log;
  Engine engine;
};

}  // namespace fc::navtest
