#pragma once
// WaterArc: the water cannon's jet drawn as an arc of water from the hose's nozzle to the flame
// being put out. Sits on the jet object (CannonScript's `effect`), which is shown while the
// firefighter sprays; it lays a chain of translucent segments along a parabola from the nozzle
// to its target and a splash where the water lands, again whenever an end (or the jet) moved,
// and swells the segments' width every frame so the water reads as flowing. The target is the first active
// flame of the first active fire group of the cannon it belongs to (the nearest CannonScript up
// its parents), so the water follows the flames as they go out and as the group shrinks; with
// no flame left it lands kReach units ahead of the nozzle.
#include <array>
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/component.h"
#include "platform/core/scene_object.h"

namespace fc {

class CannonScript;
class ShapeVisual;

class WaterArc : public Component {
 public:
  static constexpr int kSegments = 16;
  static constexpr float kReach = 8;  ///< world units, when there is nothing to aim at

  ObjectRef nozzle;                 ///< the hose; the water leaves at nozzleOffset in its space
  glm::vec3 nozzleOffset{0, 0.6f, 0};
  float rise = 0.22f;               ///< arc height per unit of distance covered
  float widthAtNozzle = 0.2f, widthAtTarget = 0.5f;
  glm::vec4 color{0.55f, 0.8f, 1.0f, 0.72f};

  /// The point on the arc from `from` to `to` at t (0..1), `height` above the straight line.
  static glm::vec3 pointOnArc(glm::vec3 from, glm::vec3 to, float height, float t);
  /// Where the water lands now.
  glm::vec3 target() const;

  void onStart() override;
  void onFrame() override;

 private:
  glm::vec3 nozzleTip() const;
  /// Lays the segments and the splash along the arc from `from` to `to`.
  void place(glm::vec3 from, glm::vec3 to);
  /// Sets the segments' and the splash's scale for this moment of the flow.
  void swell();

  CannonScript* cannon_ = nullptr;
  std::vector<ObjectRef> segments_;
  ObjectRef splash_;
  // What the chain was last laid for; the same again leaves the segments where they are.
  struct Placed {
    glm::vec3 from{NAN}, to{NAN};
    float rise = NAN;
    std::uint64_t jetVersion = 0;
  };
  Placed placed_;
  std::array<float, kSegments> lengths_{};  // each segment's span along the arc, world units
};

}  // namespace fc
