#pragma once
// FigureVisual: a person built from the renderer's shapes (legs, body, arms, head, helmet),
// posed by the current state and time of an animation player — its own object's, or the one
// named in `animator`. Crew members, victims and medics are all FigureVisuals with different
// colours and sizes.
//
// Poses by state name: "chay" (running), "idle", "be do cam 2 tay" (carrying in both arms),
// "be do nho cam 1 tay" (one arm), "chay do tay" (running with a load held up), "cam binh cuu
// hoa" (spraying), "day nga" (pushing), "bi day nga" (pushed over), "om dau ra ngoai"
// (walking holding the head), "ngoi om dau" (sitting holding the head), "Cuuthuong" (giving
// first aid, kneeling), "nam" (lying), "be" (carried, curled up), "walk". Unknown states stand.
#include <vector>

#include <glm/glm.hpp>

#include "platform/anim/animation_player.h"
#include "platform/core/component.h"
#include "platform/render/draw_list.h"

namespace fc {

class FigureVisual : public Component {
 public:
  Handle<AnimationPlayer> animator;  ///< empty: the player on this object
  float height = 1.8f;               ///< world units, feet at the object's origin
  glm::vec4 uniformColor{0.85f, 0.2f, 0.15f, 1};
  glm::vec4 trimColor{1.0f, 0.85f, 0.2f, 1};   ///< reflective stripes
  glm::vec4 skinColor{0.96f, 0.78f, 0.62f, 1};
  glm::vec4 helmetColor{1.0f, 0.8f, 0.1f, 1};  ///< the hair's colour when `helmet` is off
  bool helmet = true;
  float stride = 10;  ///< leg swings per second while moving (radians per second of the swing)

  /// Appends the posed figure's shapes, in world space.
  void appendShapes(std::vector<ShapeInstance>& out) const;
};

/// Joint angles of a pose, in degrees (x: forward/back swing, z: sideways).
struct FigurePose {
  float leftLeg = 0, rightLeg = 0;   ///< hip swing, + forward
  float leftKnee = 0, rightKnee = 0; ///< knee bend, + back
  float leftArm = 0, rightArm = 0;   ///< shoulder swing, + forward (180 = straight up)
  float armSpread = 8;               ///< shoulders out to the sides
  float bodyPitch = 0;               ///< whole body, + leans forward
  float bodyRoll = 0;
  float lift = 0;                    ///< raise (+) or lower (−) the hips, fraction of height
  float headTilt = 0;
};

/// The pose of a state at `time` seconds into it.
FigurePose poseFor(const std::string& state, float time, float stride);

}  // namespace fc
