// PhysicsWorld rigid bodies and hinges.
#include <cmath>

#include "platform/core/log.h"
#include "platform/physics/physics_shapes.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/physics_world_impl.h"

namespace fc {

using physics_detail::BodyEntry;
using physics_detail::describe;
using physics_detail::HingeEntry;
using physics_detail::isFinite;
using physics_detail::toBt;
using physics_detail::toGlm;

namespace {

// Zero is allowed and means a static body; NaN and infinity fail the first test.
bool validMass(float mass) { return std::isfinite(mass) && mass >= 0.0f; }

btVector3 inertiaFor(const btCollisionShape& shape, float mass) {
  btVector3 inertia(0.0f, 0.0f, 0.0f);
  // With mass 0 the inertia stays zero, which Bullet reads as a body that cannot be turned.
  if (mass > 0.0f) shape.calculateLocalInertia(mass, inertia);
  return inertia;
}

// Empty when the rotation cannot be normalised or the position is not finite. Callers check this
// before touching the world, so a bad pose leaves everything as it was.
std::optional<btTransform> toTransform(const Pose& pose) {
  const std::optional<glm::quat> unit = physics_detail::normalizedRotation(pose.rotation);
  if (!unit || !isFinite(pose.position)) return std::nullopt;
  return btTransform(toBt(*unit), toBt(pose.position));
}

template <class Tag>
void warnStale(const char* call, const char* kind, PhysicsId<Tag> id) {
  log::warn(std::string("physics: ") + call + " ignored: " + describe(kind, id) + " was removed or never added");
}

}  // namespace

// Index and generation must both match, so an id kept after its body was removed gives null and a
// warning naming the call, even if the slot has been used again.
BodyEntry* PhysicsWorld::Impl::liveBody(BodyId id, const char* call) {
  BodyEntry* entry = bodies.find(id.index, id.generation);
  if (!entry) warnStale(call, "body", id);
  return entry;
}

const BodyEntry* PhysicsWorld::Impl::liveBody(BodyId id, const char* call) const {
  // The cast only lets both overloads share one lookup; nothing is modified and the result goes
  // back as const.
  return const_cast<Impl*>(this)->liveBody(id, call);
}

HingeEntry* PhysicsWorld::Impl::liveHinge(HingeId id, const char* call) {
  HingeEntry* entry = hinges.find(id.index, id.generation);
  if (!entry) warnStale(call, "hinge", id);
  return entry;
}

const HingeEntry* PhysicsWorld::Impl::liveHinge(HingeId id, const char* call) const {
  return const_cast<Impl*>(this)->liveHinge(id, call);
}

BodyId PhysicsWorld::addRigidBody(const Shape& shape, float mass, const Pose& pose) {
  using namespace physics_detail;
  const std::optional<btTransform> transform = toTransform(pose);
  if (!isFinite(shape) || !validMass(mass) || !transform) {
    log::warn(std::string("physics: addRigidBody rejected a ") + shapeName(shape) +
              ": sizes and pose must be finite, the rotation non-zero and the mass >= 0");
    return {};
  }
  BodyEntry entry;
  entry.shape = makeBulletShape(scaledShape(shape, glm::vec3(1.0f)));
  entry.mass = mass;
  // No motion state is given, so the body's own world transform is the one place its pose lives.
  // The info takes a raw shape pointer, which is why the entry owns the shape along with the body.
  btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, entry.shape.get(), inertiaFor(*entry.shape, mass));
  info.m_startWorldTransform = *transform;
  entry.body = std::make_unique<btRigidBody>(info);
  impl_->dynamics->addRigidBody(entry.body.get());
  // Moving the entry moves only the owning pointers. The body stays at the same address, so the
  // pointer the world was just given remains good.
  const auto ref = impl_->bodies.insert(std::move(entry));
  return {ref.index, ref.generation};
}

bool PhysicsWorld::removeRigidBody(BodyId id) {
  BodyEntry* entry = impl_->liveBody(id, "removeRigidBody");
  if (!entry) return false;
  // Hinges go before the body because their constraints refer to it. Their ids are collected
  // first, since removeHinge erases from the same table that forEach is walking.
  std::vector<HingeId> attached;
  impl_->hinges.forEach([&](auto ref, HingeEntry& h) {
    if (h.body == id) attached.push_back({ref.index, ref.generation});
  });
  for (HingeId hinge : attached) removeHinge(hinge);
  // The world holds a raw pointer, so the body must leave it before erase destroys the body.
  impl_->dynamics->removeRigidBody(entry->body.get());
  impl_->bodies.erase(id.index, id.generation);
  return true;
}

bool PhysicsWorld::setMass(BodyId id, float mass) {
  BodyEntry* entry = impl_->liveBody(id, "setMass");
  if (!entry) return false;
  if (!validMass(mass)) {
    log::warn("physics: setMass ignored for " + describe("body", id) + ": mass must be a number >= 0, got " +
              std::to_string(mass));
    return false;
  }
  btRigidBody& body = *entry->body;
  // Bullet files static and dynamic bodies under different broadphase groups, so the body has
  // to leave and rejoin the world for the change to reach its collision filtering.
  impl_->dynamics->removeRigidBody(&body);
  body.setMassProps(mass, inertiaFor(*entry->shape, mass));  // also sets / clears CF_STATIC_OBJECT
  // The world-space inertia is cached from the local one and the current rotation, so new mass
  // properties need it worked out again.
  body.updateInertiaTensor();
  // A static body no longer moves, but it would keep its old velocity: one stopped at 3 m/s would
  // still report 3 from linearVelocity.
  if (mass == 0.0f) {
    body.setLinearVelocity(btVector3(0.0f, 0.0f, 0.0f));
    body.setAngularVelocity(btVector3(0.0f, 0.0f, 0.0f));
  }
  // Rejoins only after the new mass is set, because Bullet picks the collision group from the
  // static flag at this moment.
  impl_->dynamics->addRigidBody(&body);
  // Forced awake, since a body going from mass 0 to 5 may be marked asleep and would hang where it
  // is.
  body.activate(true);
  entry->mass = mass;
  return true;
}

float PhysicsWorld::mass(BodyId id) const {
  const BodyEntry* entry = impl_->liveBody(id, "mass");
  // A stale id also gives 0, so 0 alone does not prove that the body is static.
  return entry ? entry->mass : 0.0f;
}

std::optional<Pose> PhysicsWorld::bodyPose(BodyId id) const {
  const BodyEntry* entry = impl_->liveBody(id, "bodyPose");
  if (!entry) return std::nullopt;
  // This is the pose after the last whole fixed step, not one blended for the time left over.
  const btTransform& t = entry->body->getWorldTransform();
  return Pose{toGlm(t.getOrigin()), toGlm(t.getRotation())};
}

bool PhysicsWorld::setBodyPose(BodyId id, const Pose& pose) {
  BodyEntry* entry = impl_->liveBody(id, "setBodyPose");
  if (!entry) return false;
  const std::optional<btTransform> transform = toTransform(pose);
  if (!transform) {
    log::warn("physics: setBodyPose ignored for " + describe("body", id) +
              ": position and rotation must be finite and the rotation non-zero");
    return false;
  }
  entry->body->setWorldTransform(*transform);
  // Bullet keeps a second transform for interpolation, which would otherwise still hold the pose
  // from before the jump. Velocities are left alone, so a moving body carries on from its new
  // place.
  entry->body->setInterpolationWorldTransform(*transform);
  // Refreshes the broadphase box at once instead of waiting for the next step to do it.
  impl_->dynamics->updateSingleAabb(entry->body.get());
  entry->body->activate(true);
  return true;
}

std::optional<glm::vec3> PhysicsWorld::linearVelocity(BodyId id) const {
  const BodyEntry* entry = impl_->liveBody(id, "linearVelocity");
  if (!entry) return std::nullopt;
  return toGlm(entry->body->getLinearVelocity());
}

std::optional<glm::vec3> PhysicsWorld::angularVelocity(BodyId id) const {
  const BodyEntry* entry = impl_->liveBody(id, "angularVelocity");
  if (!entry) return std::nullopt;
  // Bullet works in radians per second; a half turn per second comes back as 180.
  return glm::degrees(toGlm(entry->body->getAngularVelocity()));
}

void PhysicsWorld::setGravity(const glm::vec3& gravity) {
  if (!isFinite(gravity)) {
    log::warn("physics: setGravity ignored: gravity must be finite");
    return;
  }
  impl_->dynamics->setGravity(toBt(gravity));
  impl_->bodies.forEach([](auto, BodyEntry& b) { b.body->activate(); });
}

HingeId PhysicsWorld::addHinge(BodyId body, const glm::vec3& pivot, const glm::vec3& axis) {
  BodyEntry* entry = impl_->liveBody(body, "addHinge");
  if (!entry) return {};
  // The length is needed to normalise the axis below, so (0, 0, 2) becomes (0, 0, 1). Lengths
  // under 1e-6 are refused to keep the division meaningful, and an axis so large that its squares
  // overflow to infinity is refused too.
  const float axisLength = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
  if (!isFinite(pivot) || !std::isfinite(axisLength) || axisLength < 1e-6f) {
    log::warn("physics: addHinge ignored for " + describe("body", body) +
              ": pivot must be finite and the axis a finite non-zero vector");
    return {};
  }
  HingeEntry hinge;
  hinge.body = body;
  // The one-body form hinges the body to the fixed world. Pivot and axis are in the body's local
  // frame and are anchored where the body stands now, so its pose must be set beforehand.
  hinge.constraint =
      std::make_unique<btHingeConstraint>(*entry->body, toBt(pivot), toBt(axis / axisLength), /*useReferenceFrameA=*/true);
  impl_->dynamics->addConstraint(hinge.constraint.get(), /*disableCollisionsBetweenLinkedBodies=*/true);
  const auto ref = impl_->hinges.insert(std::move(hinge));
  return {ref.index, ref.generation};
}

bool PhysicsWorld::removeHinge(HingeId id) {
  HingeEntry* entry = impl_->liveHinge(id, "removeHinge");
  if (!entry) return false;
  impl_->dynamics->removeConstraint(entry->constraint.get());
  // Wakes the body so that one resting on its hinge can fall once it is let go.
  entry->constraint->getRigidBodyA().activate(true);
  impl_->hinges.erase(id.index, id.generation);
  return true;
}

HingeMotor PhysicsWorld::motor(HingeId id) const {
  const HingeEntry* entry = impl_->liveHinge(id, "motor");
  return entry ? entry->motor : HingeMotor{};
}

bool PhysicsWorld::setMotor(HingeId id, const HingeMotor& motor) {
  HingeEntry* entry = impl_->liveHinge(id, "setMotor");
  if (!entry) return false;
  if (!std::isfinite(motor.targetVelocity) || !std::isfinite(motor.force) || motor.force < 0.0f) {
    log::warn("physics: setMotor ignored for " + describe("hinge", id) +
              ": targetVelocity must be finite and force a number >= 0");
    return false;
  }
  // Controllers set their motor every frame; only a change may wake the body, or it never sleeps.
  if (motor == entry->motor) return true;
  // Stored in the caller's units, so the comparison above and motor() work on exactly what was
  // passed in. Only Bullet gets converted values: a target of 180 degrees per second is sent as
  // minus pi.
  entry->motor = motor;
  // Bullet limits the motor by impulse per internal step, not by torque. Its single-body hinge
  // counts speed and angle as the world turning against the body, hence the minus signs.
  entry->constraint->enableAngularMotor(!motor.freeSpin, -glm::radians(motor.targetVelocity),
                                        motor.force * kFixedStep);
  entry->constraint->getRigidBodyA().activate(true);
  return true;
}

float PhysicsWorld::hingeAngle(HingeId id) const {
  const HingeEntry* entry = impl_->liveHinge(id, "hingeAngle");
  // The sign is flipped back to match setMotor: minus half pi from Bullet reads as 90 degrees.
  return entry ? -glm::degrees(float(entry->constraint->getHingeAngle())) : 0.0f;
}

// True means that time was handed to Bullet, not that something moved: a dt shorter than
// kFixedStep may only be saved up for a later call.
bool PhysicsWorld::stepDynamics(float dt) {
  if (!std::isfinite(dt)) {
    log::warn("physics: stepDynamics ignored a non-finite dt");
    return false;
  }
  if (dt <= 0.0f) return false;
  // With every moving body asleep a step would change nothing; skip the solver and broadphase.
  const btAlignedObjectArray<btRigidBody*>& moving = impl_->dynamics->getNonStaticRigidBodies();
  bool anyAwake = false;
  for (int i = 0; i < moving.size() && !anyAwake; ++i) anyAwake = moving[i]->isActive();
  // Also taken when there are only static bodies, as they are not in this list. The dt is dropped
  // here, so sleeping time does not build up into a burst of steps on waking.
  if (!anyAwake) return false;
  // At most kMaxSubSteps fixed steps run per call; after a longer frame the excess time is lost
  // and the simulation falls behind real time.
  impl_->dynamics->stepSimulation(dt, kMaxSubSteps, kFixedStep);
  return true;
}

}  // namespace fc
