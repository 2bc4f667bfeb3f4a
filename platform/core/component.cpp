/*
 * Passes a component's enable changes, routines and delayed calls to the current engine, which
 * keeps the routine state. Starting a routine or delayed call needs an engine; the stop and cancel
 * calls do nothing without one.
 */
#include "platform/core/component.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/type_registry.h"

namespace fc {

Component::~Component() = default;

Engine& Component::engine() const { return Engine::current(); }

std::string_view Component::typeName() const { return type_ ? std::string_view(type_->name) : "Component"; }

void Component::setEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  // Otherwise only the flag changes; the engine reads it when the object is next activated, so no
  // hook is missed.
  if (!object_ || !object_->isLive() || !object_->activeInHierarchy() || !Engine::hasCurrent()) return;
  if (on) {
    Engine::current().activateComponent(*this);
  } else {
    Engine::current().deactivateComponent(*this);
  }
}

bool Component::isActiveAndEnabled() const { return enabled_ && object_ && object_->activeInHierarchy(); }

RoutineId Component::startRoutine(TimedRoutine routine) {
  // Tests the object, not enabled_, so a disabled component on an active object can still start
  // routines.
  if (!object_ || !object_->activeInHierarchy()) {
    log::warn("routine not started: object '" + (object_ ? object_->name() : std::string("?")) +
              "' is inactive (routines run only on active objects)");
    return {};
  }
  Engine& e = Engine::current();
  return e.routines().start(*this, std::move(routine), e.time);
}

void Component::stopRoutine(RoutineId id) {
  if (Engine::hasCurrent()) Engine::current().routines().stop(id);
}

void Component::stopAllRoutines() {
  if (Engine::hasCurrent()) Engine::current().routines().stopAllOwnedBy(*this);
}

void Component::invoke(std::function<void()> action, float delay) {
  Engine& e = Engine::current();
  // Due on the scaled clock: at now = 10, a delay of 2 gives 12, four real seconds away at scale
  // 0.5. Unlike startRoutine, an inactive object is accepted here.
  e.routines().invoke(*this, std::move(action), e.time.now + delay);
}

void Component::cancelInvokes() {
  if (Engine::hasCurrent()) Engine::current().routines().cancelInvokesOf(*this);
}

}  // namespace fc
