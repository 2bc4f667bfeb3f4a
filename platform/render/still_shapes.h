#pragma once
// StillShapes: which of a frame's shapes are drawn from a kept image and which over it.
//
// The shapes that have stayed exactly the same for a while (the building, the ground, props at
// rest) are drawn once into a kept colour + depth image; every later frame starts from a copy
// of that image and draws only the others, the moving shapes, over it (depth-tested against the
// kept depth). A shape is known by its data alone (kind, placement, colour, glow), so the scene
// needs to give no identities and nothing is decided by names: a shape whose exact data has
// been in `kSettleFrames` frames in a row is still.
//
// The kept image stays valid while every shape it holds is in the frame with the same data and
// the camera, light, drawable size and viewport are unchanged. A kept shape that moved, changed
// colour or went away (a floor hidden, a thing picked up) or a new camera makes the frame a
// rebuild. Shapes that have settled since the last rebuild are taken in by a rebuild too, at
// most once every `kSettleFrames` frames. A transparent shape blends with whatever is behind
// it, so it is kept only while no moving shape overlaps it on screen from behind (a cloud in
// the sky); one that does makes the frame a rebuild that lets it go.
#include <cstdint>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/draw_list.h"

namespace fc {

struct StillShapesSplit {
  bool rebuild = false;          ///< the kept image must be drawn anew from `kept` this frame
  std::vector<uint32_t> kept;    ///< shapes the kept image holds (indices into the list)
  std::vector<uint32_t> moving;  ///< shapes to draw over it this frame (indices into the list)
  /// Drawable pixels {x0, y0, x1, y1} the moving shapes may cover, within the viewport and not
  /// overlapping: the rest of the frame is the kept image as it is.
  std::vector<glm::ivec4> movingRects;
};

class StillShapes {
 public:
  /// Frames a shape's data must stay the same before it counts as still (half a second at 60
  /// frames a second): short enough that a prop put down soon joins the kept image, long
  /// enough that a crew member pausing mid-step does not.
  static constexpr uint32_t kSettleFrames = 30;

  /// Splits this frame's shapes. `size` is the drawable, `viewport` the game viewport in it;
  /// both, like the list's camera, are part of what the kept image shows.
  void split(const DrawList& list, glm::ivec2 size, glm::ivec4 viewport, StillShapesSplit& out);

  /// Forgets the kept image (its storage was lost or never drawn): the next split rebuilds.
  void forget();

  /// Rebuilds asked for since construction.
  int64_t rebuilds() const { return rebuilds_; }

 private:
  struct View {
    Camera3D camera;
    glm::ivec2 size{0};
    glm::ivec4 viewport{0};
    bool operator==(const View& other) const;
  };
  struct Seen {  // a shape of the last frame and how many frames in a row it has been there
    uint64_t hash;
    uint32_t age;
  };
  struct Current {  // a shape of this frame
    uint64_t hash;
    uint32_t index;
    uint32_t age;
  };
  struct Kept {
    uint64_t hash;
    ShapeInstance shape;
  };

  struct ScreenBox {  // normalised device coordinates, z growing away from the eye
    glm::vec3 lo, hi;
  };

  void age(const DrawList& list);
  bool keptAllPresent(const DrawList& list, std::vector<bool>& inKept) const;
  void keepSettled(const DrawList& list);
  void boxMoving(const DrawList& list);
  ScreenBox screenBox(const glm::mat4& model) const;
  bool clearOfMoving(const DrawList& list, uint32_t transparent) const;
  bool keepable(const DrawList& list, uint32_t index) const;

  bool valid_ = false;
  View view_;
  std::vector<Seen> seen_;        // sorted by hash
  std::vector<Current> current_;  // sorted by hash
  std::vector<Kept> kept_;        // sorted by hash
  std::vector<bool> inKept_;      // per list index, this frame
  uint32_t keptTransparent_ = 0;
  glm::mat4 viewProj_{1.0f};
  std::vector<std::pair<uint32_t, ScreenBox>> movingBoxes_;  // shapes not kept, this frame
  uint32_t framesSinceRebuild_ = 0;  // counting the current one
  int64_t rebuilds_ = 0;
};

}  // namespace fc
