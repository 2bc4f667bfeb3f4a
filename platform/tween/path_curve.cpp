/*
 * Builds a table of running distances along a curve and uses it to turn a share of the length into
 * a point. build() samples segmentPoint() at the piece boundaries and adds up the straight chords
 * between them. at() searches that table for the distance, converts the piece it finds into a
 * segment and a position u, and evaluates segmentPoint() there.
 */
#include "platform/tween/path_curve.h"

#include <algorithm>

namespace fc {

void PathCurve::build(const std::vector<glm::vec3>& points, bool closed, bool smooth) {
  points_.assign(points.begin(), points.end());
  // A single point cannot close on itself; treated as open it has no segments, and at() returns
  // the point.
  closed_ = closed && points_.size() > 1;
  smooth_ = smooth;
  pieces_ = smooth ? 16 : 1;
  cumulative_.clear();
  if (points_.empty()) return;
  const size_t segments = segmentCount();
  // One entry more than there are pieces, for the leading 0: three open smooth points give 2 * 16
  // + 1 = 33.
  cumulative_.reserve(segments * static_cast<size_t>(pieces_) + 1);
  cumulative_.push_back(0);
  for (size_t s = 0; s < segments; ++s) {
    glm::vec3 prev = segmentPoint(s, 0);
    for (int p = 1; p <= pieces_; ++p) {
      glm::vec3 next = segmentPoint(s, static_cast<float>(p) / static_cast<float>(pieces_));
      cumulative_.push_back(cumulative_.back() + glm::length(next - prev));
      prev = next;
    }
  }
}

size_t PathCurve::segmentCount() const {
  if (points_.size() < 2) return 0;
  return closed_ ? points_.size() : points_.size() - 1;
}

glm::vec3 PathCurve::segmentPoint(size_t segment, float u) const {
  const size_t n = points_.size();
  auto point = [&](long i) {
    // The second modulo handles the negative neighbour of segment 0: with four points, -1 becomes
    // (-1 + 4) % 4 = 3.
    if (closed_) return points_[static_cast<size_t>((i % static_cast<long>(n) + static_cast<long>(n)) % static_cast<long>(n))];
    return points_[static_cast<size_t>(std::clamp(i, 0L, static_cast<long>(n) - 1))];
  };
  const long i = static_cast<long>(segment);
  const glm::vec3 p1 = point(i), p2 = point(i + 1);
  if (!smooth_) return glm::mix(p1, p2, u);
  const glm::vec3 p0 = point(i - 1), p3 = point(i + 2);
  const float u2 = u * u, u3 = u2 * u;
  return 0.5f * (2.0f * p1 + (p2 - p0) * u + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * u2 +
                 (3.0f * p1 - p0 - 3.0f * p2 + p3) * u3);
}

glm::vec3 PathCurve::at(float fraction) const {
  if (points_.empty()) return glm::vec3(0);
  const size_t segments = segmentCount();
  if (segments == 0) return points_.front();
  const float total = cumulative_.back();
  // Coinciding points give no length to divide by.
  if (total <= 0) return points_.front();
  const float d = std::clamp(fraction, 0.0f, 1.0f) * total;
  // First boundary past d; the piece before it holds d.
  auto it = std::upper_bound(cumulative_.begin(), cumulative_.end(), d);
  // With boundaries 0, 3, 7 and d = 5, the first boundary past d is entry 2, so piece 1 is chosen
  // and within is 2 / 4 = 0.5.
  size_t piece = it == cumulative_.begin() ? 0 : static_cast<size_t>(it - cumulative_.begin()) - 1;
  // At the full length the search runs off the table; this picks the last piece, where within
  // comes out as 1.
  piece = std::min(piece, cumulative_.size() - 2);
  const float span = cumulative_[piece + 1] - cumulative_[piece];
  const float within = span > 0 ? (d - cumulative_[piece]) / span : 0;
  const size_t segment = piece / static_cast<size_t>(pieces_);
  // For a smooth curve, piece 20 with within 0.5 is segment 1 at u = 4.5 / 16 = 0.28125.
  const float u = (static_cast<float>(piece % static_cast<size_t>(pieces_)) + within) / static_cast<float>(pieces_);
  return segmentPoint(segment, u);
}

}  // namespace fc
