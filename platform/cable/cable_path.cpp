#include "platform/cable/cable_path.h"

#include <cmath>

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

namespace fc {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kEpsilon = 1e-6f;

glm::vec2 perp(glm::vec2 v) { return {-v.y, v.x}; }  // left normal
glm::vec2 xy(glm::vec3 v) { return {v.x, v.y}; }

/// Signed radius: a point on the cable is center - k * leftNormal(direction of travel).
float signedRadius(const CableNode& n) { return n.counterClockwise ? n.radius : -n.radius; }

struct Tangent {
  glm::vec3 leave;   // on the first node
  glm::vec3 arrive;  // on the second node
};

Tangent tangentBetween(const CableNode& a, const CableNode& b) {
  const glm::vec2 d = xy(b.center) - xy(a.center);
  const float dist2 = glm::dot(d, d);
  const float delta = signedRadius(b) - signedRadius(a);
  if (dist2 < kEpsilon * kEpsilon || dist2 <= delta * delta) return {a.center, b.center};
  // The tangent direction u satisfies d = L u + delta perp(u); in complex terms
  // u = d / (L + i delta).
  const float along = std::sqrt(dist2 - delta * delta);
  const glm::vec2 u = (along * d - delta * perp(d)) / dist2;
  const glm::vec2 n = perp(u);
  const glm::vec2 pa = xy(a.center) - signedRadius(a) * n;
  const glm::vec2 pb = xy(b.center) - signedRadius(b) * n;
  return {{pa, a.center.z}, {pb, b.center.z}};
}

/// False for points nodes and for the centre-to-centre fallback, which have no arc.
bool onCircle(const CableNode& node, glm::vec3 p) {
  return node.radius > 0.0f && glm::distance(xy(p), xy(node.center)) > 0.5f * node.radius;
}

void append(std::vector<glm::vec3>& out, glm::vec3 p) {
  if (out.empty() || glm::distance(out.back(), p) > kEpsilon) out.push_back(p);
}

/// Signed sweep from `from` to `to` around `node` in its winding direction, radians.
float sweepOf(const CableNode& node, glm::vec3 from, glm::vec3 to) {
  const float a0 = std::atan2(from.y - node.center.y, from.x - node.center.x);
  const float a1 = std::atan2(to.y - node.center.y, to.x - node.center.x);
  float s = node.counterClockwise ? a1 - a0 : a0 - a1;
  s = std::fmod(s, 2.0f * kPi);
  if (s < 0.0f) s += 2.0f * kPi;
  // A cable that merely grazes the pulley comes out a hair short of a full turn.
  if (s > 2.0f * kPi - 1e-4f) s = 0.0f;
  return node.counterClockwise ? s : -s;
}

void appendArc(std::vector<glm::vec3>& out, const CableNode& node, glm::vec3 from, float sweep) {
  const int steps = int(std::ceil(std::fabs(sweep) / (kMaxArcStepDegrees * kPi / 180.0f)));
  if (steps <= 0) return;
  const float step = sweep / float(steps);
  // Corners where the edges touching the circle at the step angles meet.
  const float reach = node.radius / std::cos(0.5f * step);
  const float a0 = std::atan2(from.y - node.center.y, from.x - node.center.x);
  for (int j = 0; j < steps; ++j) {
    const float a = a0 + step * (float(j) + 0.5f);
    append(out, {node.center.x + reach * std::cos(a), node.center.y + reach * std::sin(a), node.center.z});
  }
}

}  // namespace

float buildCablePath(std::span<const CableNode> nodes, std::vector<glm::vec3>& out) {
  out.clear();
  if (nodes.size() < 2) return 0.0f;
  float length = 0.0f;
  glm::vec3 arrived = nodes[0].center;  // where the cable reached the current node
  for (size_t i = 0; i + 1 < nodes.size(); ++i) {
    const Tangent t = tangentBetween(nodes[i], nodes[i + 1]);
    if (i == 0) {
      append(out, t.leave);
    } else if (onCircle(nodes[i], arrived) && onCircle(nodes[i], t.leave)) {
      const float sweep = sweepOf(nodes[i], arrived, t.leave);
      appendArc(out, nodes[i], arrived, sweep);
      length += nodes[i].radius * std::fabs(sweep);
      append(out, t.leave);
    }
    append(out, t.arrive);
    length += glm::distance(t.leave, t.arrive);
    arrived = t.arrive;
  }
  return length;
}

}  // namespace fc
