/*
 * Turns a cable's links into nodes and has buildCablePath lay the taut line through them. path()
 * and length() run the same rebuild and differ only in which result they return. Both refill the
 * mutable nodes_ and path_ buffers, so even a length() call rewrites the polyline behind a
 * reference obtained earlier from path().
 */
#include "platform/cable/cable.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/type_registry.h"

namespace fc {

const std::vector<glm::vec3>& Cable::path() const {
  rebuild();
  return path_;
}

float Cable::length() const { return rebuild(); }

float Cable::rebuild() const {
  nodes_.clear();
  for (size_t i = 0; i < links.size(); ++i) {
    const CableLink& link = links[i];
    const CableBody* body = link.body.get();
    if (!body) {
      // The flag is never cleared here, so a second broken link stays silent.
      if (!warnedMissingBody_)
        log::warn("Cable on '" + object().name() + "': link " + std::to_string(i) +
                  " has no CableBody (expected a reference to an object with one); the link is skipped");
      warnedMissingBody_ = true;
      continue;
    }
    const SceneObject& o = body->object();
    CableLinkType type = link.type;
    // Hybrid is resolved before the switch, so its case label below is never reached with that
    // value.
    if (type == CableLinkType::Hybrid) type = link.hybridRolling ? CableLinkType::Rolling : CableLinkType::Pinhole;
    switch (type) {
      case CableLinkType::Attachment:
        // The tests use the link's index, not the node count: three attachments give four nodes
        // (out, in, out, in), and a lone one gives none.
        if (i > 0) nodes_.push_back({o.transformPoint(link.inAnchor), 0.0f, true});
        if (i + 1 < links.size()) nodes_.push_back({o.transformPoint(link.outAnchor), 0.0f, true});
        break;
      case CableLinkType::Rolling: {
        const glm::vec3 scale = o.lossyScale();
        // Mirrored scales must not flip the radius, since the side comes from orientation: radius
        // 0.5 at scale (-2, 1) gives 1.0.
        const float radius = std::fabs(body->radius) * std::max(std::fabs(scale.x), std::fabs(scale.y));
        nodes_.push_back({o.position(), radius, link.orientation});
        break;
      }
      case CableLinkType::Pinhole:
      case CableLinkType::Hybrid:
        nodes_.push_back({o.position(), 0.0f, true});
        break;
    }
  }
  return buildCablePath(nodes_, path_);
}

FC_REGISTER_ENUM(CableLinkType, {{"Attachment", CableLinkType::Attachment},
                                 {"Rolling", CableLinkType::Rolling},
                                 {"Pinhole", CableLinkType::Pinhole},
                                 {"Hybrid", CableLinkType::Hybrid}});

FC_REGISTER_RECORD(CableLink) {
  type.field("body", &CableLink::body)
      .field("type", &CableLink::type)
      .field("orientation", &CableLink::orientation)
      .field("hybridRolling", &CableLink::hybridRolling)
      .field("storedCable", &CableLink::storedCable)
      .field("spoolSeparation", &CableLink::spoolSeparation)
      .field("inAnchor", &CableLink::inAnchor)
      .field("outAnchor", &CableLink::outAnchor);
}

FC_REGISTER_COMPONENT(CableBody) { type.field("radius", &CableBody::radius); }

FC_REGISTER_COMPONENT(Cable) { type.field("links", &Cable::links); }

}  // namespace fc
