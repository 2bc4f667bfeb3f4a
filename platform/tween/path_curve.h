#pragma once
// PathCurve: a polyline or Catmull-Rom curve through points, evaluated by arc length so that
// an even fraction of the way means an even fraction of the distance.
//
// Open curves run from the first point to the last; closed ones come back to the first.
// Smooth curves pass through every point (uniform Catmull-Rom; the ends of an open curve use
// their own point as the missing neighbour). Lengths are measured on 16 pieces per segment.
#include <vector>

#include <glm/glm.hpp>

namespace fc {

class PathCurve {
 public:
  /// Rebuilds from `points` (at least one), reusing the storage of the previous build.
  void build(const std::vector<glm::vec3>& points, bool closed, bool smooth);
  /// Point at `fraction` (clamped to [0, 1]) of the total length.
  glm::vec3 at(float fraction) const;
  float length() const { return cumulative_.empty() ? 0 : cumulative_.back(); }
  bool empty() const { return points_.empty(); }

 private:
  glm::vec3 segmentPoint(size_t segment, float u) const;
  size_t segmentCount() const;

  std::vector<glm::vec3> points_;
  std::vector<float> cumulative_;  // distance at each piece boundary, pieces_ per segment
  int pieces_ = 1;
  bool closed_ = false;
  bool smooth_ = false;
};

}  // namespace fc
