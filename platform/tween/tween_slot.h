#pragma once
// Internal to platform/tween: one pooled tween as TweenSystem stores it.
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/handle.h"
#include "platform/tween/ease.h"
#include "platform/tween/tween.h"

namespace fc {

enum class TweenKind : uint8_t {
  Wait,
  Position,
  LocalPosition,
  LocalScale,
  Rotation,
  LocalRotation,
  Euler,
  LocalEuler,
  LookAt,
  Shake,
  Value,
  Sequence,
};

enum class TweenState : uint8_t {
  Free,
  Held,    // a sequence step that has not been reached in this pass
  Active,  // waiting out its delay or running
  Done,    // a sequence step that finished in this pass
};

struct SequenceStep {
  TweenId id;
  bool joined = false;
};

inline constexpr int kAllAxes = 3;

struct TweenSlot {
  // Hot part, read every step.
  uint32_t generation = 1;
  TweenState state = TweenState::Free;
  TweenKind kind = TweenKind::Wait;
  Ease ease = kDefaultEase;
  uint8_t axis = kAllAxes;  // 0..2 for one-axis tweens
  bool realTime = false;
  bool yoyo = false;
  bool started = false;   // start value captured
  bool fadeOut = false;   // shake
  int loops = 1;          // total plays, -1 forever
  int loopIndex = 0;
  float duration = 0;
  float delay = 0;
  float delayLeft = 0;
  float elapsed = 0;      // within the current loop
  Handle<HandleTarget> target;
  glm::vec3 fromV{0.0f};
  glm::vec3 toV{0.0f};
  glm::quat fromQ{1, 0, 0, 0};
  glm::quat toQ{1, 0, 0, 0};
  glm::vec3 extra{0.0f};  // lookAt: up; shake: vibrato, randomness
  uint32_t seed = 0;
  // Sequences.
  TweenId parent;
  uint32_t group = 0;     // first step of the group that runs now
  std::vector<SequenceStep> steps;
  // Set at creation.
  TweenDrive drive;
  TweenCallback onComplete;
};

}  // namespace fc
