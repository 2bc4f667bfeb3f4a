#pragma once
// Cable: a rope or hose laid through an ordered list of bodies (anchors, pulleys, pinholes),
// as a polyline in the world x/y plane for drawing and a length for game rules.
//
// Links, in order from one end to the other:
//   Attachment  fixed to the body at an anchor (local to the body): the first link's
//               outAnchor, the last link's inAnchor; one in the middle enters at inAnchor and
//               leaves at outAnchor
//   Rolling     wraps the body's circle (CableBody::radius around the body's position) on
//               the side `orientation` gives: true counter-clockwise seen from +z (the body
//               on the cable's left as it runs from the previous link to the next), false
//               clockwise
//   Pinhole     passes through the body's position
//   Hybrid      Rolling while `hybridRolling` is set, Pinhole otherwise
// `storedCable` (world units of cable wound on the body) and `spoolSeparation` (spacing of
// the turns on a spool) are kept for the game's winch logic; the path ignores them.
//
// path() and length() are computed from the bodies' current world poses on every call (a
// cable has a handful of links), so they are never a frame behind whatever moved the bodies.
// A link whose body is gone is skipped with one warning per cable.
#include <vector>

#include <glm/vec3.hpp>

#include "platform/cable/cable_path.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace fc {

enum class CableLinkType { Attachment, Rolling, Pinhole, Hybrid };

/// Marks an object a cable can attach to or wrap around.
class CableBody : public Component {
 public:
  /// Radius of the circle a Rolling link wraps, world units at scale 1 (scaled by the larger
  /// of the object's |x| and |y| world scale).
  float radius = 0.5f;
};

struct CableLink {
  Handle<CableBody> body;
  CableLinkType type = CableLinkType::Attachment;
  bool orientation = true;
  bool hybridRolling = false;
  float storedCable = 0.0f;
  float spoolSeparation = 0.0f;
  glm::vec3 inAnchor{0.0f};   ///< where the cable arrives, in the body's local frame
  glm::vec3 outAnchor{0.0f};  ///< where the cable leaves, in the body's local frame
};

class Cable : public Component {
 public:
  std::vector<CableLink> links;

  /// World-space polyline from the first link to the last; empty with fewer than two usable
  /// links. The reference stays valid until the next call.
  const std::vector<glm::vec3>& path() const;
  /// Length of the taut cable along its links, world units (true arcs, not the polyline).
  float length() const;

 private:
  float rebuild() const;

  mutable std::vector<CableNode> nodes_;
  mutable std::vector<glm::vec3> path_;
  mutable bool warnedMissingBody_ = false;
};

}  // namespace fc
