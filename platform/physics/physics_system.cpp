#include "platform/physics/physics_system.h"

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/physics/colliders.h"
#include "platform/physics/hinge_joint.h"
#include "platform/physics/physics_shapes.h"
#include "platform/physics/rigid_body.h"

namespace fc {

namespace {

Pose worldPose(const SceneObject& o) { return {o.position(), o.rotation()}; }

template <class T>
void eraseHandle(std::vector<Handle<T>>& list, const T* target) {
  std::erase_if(list, [&](const Handle<T>& h) { return !h || h.get() == target; });
}

}  // namespace

PhysicsSystem::PhysicsSystem() = default;
PhysicsSystem::~PhysicsSystem() = default;

// --- frame ----------------------------------------------------------------------------------

void PhysicsSystem::step(Engine& engine) {
  stepBodies(engine.time.delta);
  syncColliders();
  dispatchContacts(engine);
}

void PhysicsSystem::stepBodies(float dt) {
  std::erase_if(bodies_, [](const Handle<Rigidbody>& h) { return !h; });
  std::erase_if(hinges_, [](const Handle<HingeJoint>& h) { return !h; });
  for (const Handle<HingeJoint>& h : hinges_) refreshHinge(*h, /*warnIfAlone=*/true);
  if (bodies_.empty()) return;

  bool pushed = false;
  for (const Handle<Rigidbody>& h : bodies_) {
    Rigidbody& body = *h;
    if (!body.id_.valid()) continue;
    const float wanted = body.effectiveMass();
    if (wanted != body.syncedMass_) {
      world_.setMass(body.id_, wanted);  // a refused mass logs once, here, and is not retried
      body.syncedMass_ = wanted;
    }
    const SceneObject& o = body.object();
    const Pose pose = worldPose(o);
    // Only a moved object is pushed: pushing wakes the body (and what touches it) for Bullet.
    if (pose.position != body.followedPosition_ || pose.rotation != body.followedRotation_) {
      world_.setBodyPose(body.id_, pose);
      pushed = true;
    }
  }

  // Nothing stepped and nothing pushed: every body stands where the last read-back put its
  // object, and reading it back again would write the same pose (the rigging's spool sleeps
  // through most of a level).
  if (!world_.stepDynamics(dt) && !pushed) return;

  for (const Handle<Rigidbody>& h : bodies_) {
    Rigidbody& body = *h;
    if (!body.id_.valid()) continue;
    SceneObject& o = body.object();
    if (!body.isKinematic) {
      if (std::optional<Pose> pose = world_.bodyPose(body.id_)) {
        o.setPosition(pose->position);
        o.setRotation(pose->rotation);
      }
    }
    // Read back rather than keep the body's pose: parents and rounding may change it a little.
    body.followedPosition_ = o.position();
    body.followedRotation_ = o.rotation();
  }
}

void PhysicsSystem::syncColliders() {
  // Re-adding a collider (isTrigger changed) edits the map, so walk a snapshot. It runs every
  // frame, so the snapshot's storage is kept rather than allocated anew, and it is taken in
  // the same pass over the map that drops the orphans.
  liveColliders_.clear();
  for (auto it = colliders_.begin(); it != colliders_.end();) {
    Collider* c = it->second.get();
    if (!c) {
      // Its component went away without onDestroy (never created): drop the orphan entry.
      world_.removeCollider(it->first);
      it = colliders_.erase(it);
      continue;
    }
    if (c->isActiveAndEnabled() && c->object().isLive()) liveColliders_.push_back(c);
    ++it;
  }
  for (Collider* c : liveColliders_) syncCollider(*c);
}

void PhysicsSystem::syncCollider(Collider& c) {
  const SceneObject& o = c.object();
  if (c.isTrigger != c.syncedTrigger_) {
    // The world fixes the trigger flag at creation.
    colliders_.erase(c.id_);
    world_.removeCollider(c.id_);
    c.id_ = addToWorld(c);
  }
  if (!c.id_.valid()) return;
  const Shape shape = c.shape();
  if (!physics_detail::sameShape(shape, c.syncedShape_)) {
    world_.setShape(c.id_, shape);
    c.syncedShape_ = shape;
  }
  if (o.layer() != c.syncedLayer_) {
    world_.setLayer(c.id_, o.layer());
    c.syncedLayer_ = o.layer();
  }
  if (c.collidesWith != c.syncedCollidesWith_) {
    world_.setCollidesWith(c.id_, c.collidesWith);
    c.syncedCollidesWith_ = c.collidesWith;
  }
  // Nearly every collider stands still nearly every frame: an unmoved object costs no world call.
  const std::uint64_t version = o.transformVersion();
  if (version == c.syncedTransformVersion_ && c.center == c.syncedCenter_) return;
  // The world entry's own center stays 0: the offset is folded in here so it can change.
  const glm::quat rotation = o.rotation();
  const glm::vec3 scale = o.lossyScale();
  world_.setTransform(c.id_, o.position() + rotation * (scale * c.center), rotation, scale);
  c.syncedTransformVersion_ = version;
  c.syncedCenter_ = c.center;
}

ColliderId PhysicsSystem::addToWorld(Collider& c) {
  ColliderDesc desc;
  desc.shape = c.shape();
  desc.isTrigger = c.isTrigger;
  desc.layer = c.object().layer();
  desc.collidesWith = c.collidesWith;
  const ColliderId id = world_.addCollider(desc);
  c.syncedShape_ = desc.shape;
  c.syncedTrigger_ = desc.isTrigger;
  c.syncedLayer_ = desc.layer;
  c.syncedCollidesWith_ = desc.collidesWith;
  c.syncedTransformVersion_ = 0;  // a new entry is placed at the next sync
  if (!id.valid()) {
    log::warn("Collider on '" + c.object().name() + "' was not added to the physics world: expected finite sizes");
    return id;
  }
  world_.setUserData(id, id.key());
  colliders_[id] = Handle<Collider>(&c);
  return id;
}

void PhysicsSystem::dispatchContacts(Engine& engine) {
  events_.clear();
  world_.detectContacts(events_);
  for (const ContactEvent& e : events_) {
    Handle<Collider> a(colliderOf(e.a));
    Handle<Collider> b(colliderOf(e.b));
    if (!a || !b || &a->object() == &b->object()) continue;
    // Judged once per pair: an earlier handler may have disabled or destroyed either side.
    if (!a->isActiveAndEnabled() || !b->isActiveAndEnabled()) continue;
    if (a->object().destroyPending() || b->object().destroyPending()) continue;
    engine.dispatchContact(a->object(), *b);
    if (!a || !b) continue;
    engine.dispatchContact(b->object(), *a);
  }
}

// --- queries --------------------------------------------------------------------------------

std::optional<RaycastHit> PhysicsSystem::raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                                 LayerMask layerMask) {
  syncColliders();
  std::optional<RayHit> hit = world_.rayCast(origin, direction, maxDistance, layerMask);
  if (!hit) return std::nullopt;
  Collider* c = colliderOf(hit->collider);
  if (!c) return std::nullopt;
  return RaycastHit{c, hit->point, hit->normal, hit->distance};
}

Collider* PhysicsSystem::overlapPoint2D(glm::vec2 point, LayerMask layerMask) {
  syncColliders();
  std::optional<ColliderId> id = world_.overlapPoint2D(point, layerMask);
  return id ? colliderOf(*id) : nullptr;
}

Collider* PhysicsSystem::colliderOf(ColliderId id) const {
  auto it = colliders_.find(id);
  return it == colliders_.end() ? nullptr : it->second.get();
}

// --- registration ---------------------------------------------------------------------------

void PhysicsSystem::enableCollider(Collider& c) {
  if (!c.id_.valid()) {
    c.id_ = addToWorld(c);
  } else {
    world_.setEnabled(c.id_, true);
  }
  // Placed now so that a query before the next contact phase already sees it.
  if (c.id_.valid()) syncCollider(c);
}

void PhysicsSystem::disableCollider(Collider& c) {
  if (c.id_.valid()) world_.setEnabled(c.id_, false);
}

void PhysicsSystem::removeCollider(Collider& c) {
  if (!c.id_.valid()) return;
  colliders_.erase(c.id_);
  world_.removeCollider(c.id_);
  c.id_ = {};
}

void PhysicsSystem::enableBody(Rigidbody& body) {
  SceneObject& o = body.object();
  const Collider* collider = o.getComponent<Collider>();
  const Shape shape = physics_detail::scaledShape(collider ? collider->shape() : Shape(SphereShape{0.5f}),
                                                  o.lossyScale());
  float mass = body.effectiveMass();
  if (!std::isfinite(mass) || mass < 0.0f) {
    log::warn("Rigidbody on '" + o.name() + "': mass " + std::to_string(mass) +
              " is not a number >= 0; the body starts static");
    mass = 0.0f;
  }
  body.id_ = world_.addRigidBody(shape, mass, worldPose(o));
  body.syncedMass_ = body.effectiveMass();
  body.followedPosition_ = o.position();
  body.followedRotation_ = o.rotation();
  eraseHandle(bodies_, &body);
  if (!body.id_.valid()) return;
  bodies_.emplace_back(&body);
  for (const Handle<HingeJoint>& h : hinges_)
    if (h && &h->object() == &o) refreshHinge(*h);
}

void PhysicsSystem::disableBody(Rigidbody& body) {
  if (body.id_.valid()) world_.removeRigidBody(body.id_);  // takes its hinges with it
  body.id_ = {};
  eraseHandle(bodies_, &body);
  for (const Handle<HingeJoint>& h : hinges_)
    if (h && &h->object() == &body.object()) {
      h->id_ = {};
      h->attachedBody_ = {};
    }
}

void PhysicsSystem::enableHinge(HingeJoint& hinge) {
  eraseHandle(hinges_, &hinge);
  hinges_.emplace_back(&hinge);
  refreshHinge(hinge);
}

void PhysicsSystem::disableHinge(HingeJoint& hinge) {
  if (hinge.id_.valid()) world_.removeHinge(hinge.id_);  // cleared already if its body went first
  hinge.id_ = {};
  hinge.attachedBody_ = {};
  eraseHandle(hinges_, &hinge);
}

void PhysicsSystem::refreshHinge(HingeJoint& hinge, bool warnIfAlone) {
  const Rigidbody* body = hinge.object().getComponent<Rigidbody>();
  if (!body) {
    // Only warned from the frame step: code may add the Rigidbody right after the hinge.
    if (warnIfAlone && !hinge.warnedNoBody_)
      log::warn("HingeJoint on '" + hinge.object().name() + "' does nothing: expected a Rigidbody on the same object");
    hinge.warnedNoBody_ = hinge.warnedNoBody_ || warnIfAlone;
    hinge.id_ = {};
    return;
  }
  // Tried on this body already (made, or refused with a warning): nothing to do.
  if (body->bodyId().valid() && hinge.attachedBody_ == body->bodyId()) return;
  hinge.id_ = {};
  hinge.attachedBody_ = body->bodyId();
  if (!body->bodyId().valid()) return;
  hinge.id_ = world_.addHinge(body->bodyId(), hinge.anchor * hinge.object().lossyScale(), hinge.axis);
  if (hinge.id_.valid()) world_.setMotor(hinge.id_, hinge.effectiveMotor());
}

}  // namespace fc
