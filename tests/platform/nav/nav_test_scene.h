#pragma once
// Small two-storey level shared by the nav tests (y up, metres):
//   ground slab, top y = 0, x in [-15, 15], z in [-10, 10];
//   upper floor, top y = 4, over x in [0, 15];
//   ramp 2 m wide (z in [7, 9]) from (x = -8, y = 0) up to (x = 0, y = 4);
//   wall at x = -11 (3 m high) with a 2 m doorway at z in [-1, 1], fencing off a yard at x < -11;
//   island slab, top y = 0, x in [20, 24], z in [-2, 2], not joined to anything.
#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

#include "platform/nav/nav_geometry.h"

namespace fc::navtest {

inline NavGeometry twoFloorScene() {
  NavGeometry g;
  g.appendBox({0.0f, -0.25f, 0.0f}, {15.0f, 0.25f, 10.0f});
  g.appendBox({7.5f, 3.75f, 0.0f}, {7.5f, 0.25f, 10.0f});

  const float run = 8.0f, rise = 4.0f, halfThick = 0.15f;
  const float angle = std::atan2(rise, run);
  const glm::vec3 topCenter(-run * 0.5f, rise * 0.5f, 8.0f);
  const glm::vec3 up(-std::sin(angle), std::cos(angle), 0.0f);
  glm::mat4 ramp = glm::translate(glm::mat4(1.0f), topCenter - up * halfThick);
  ramp = glm::rotate(ramp, angle, glm::vec3(0.0f, 0.0f, 1.0f));
  g.appendBox(ramp, {std::sqrt(run * run + rise * rise) * 0.5f, halfThick, 1.0f});

  g.appendBox({-11.0f, 1.5f, -5.5f}, {0.15f, 1.5f, 4.5f});
  g.appendBox({-11.0f, 1.5f, 5.5f}, {0.15f, 1.5f, 4.5f});

  g.appendBox({22.0f, -0.25f, 0.0f}, {2.0f, 0.25f, 2.0f});
  return g;
}

}  // namespace fc::navtest
