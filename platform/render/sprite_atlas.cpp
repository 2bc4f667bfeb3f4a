/*
 * Draws small icon pictures on the CPU as signed distances and packs them into one RGBA image, one
 * square cell per sprite kind. For each pixel centre, a kind-specific formula built from a few
 * shared primitives gives up to three distances, which are squeezed into the red, green and blue
 * bytes. Threads share the cells through an atomic counter, and each cell's place follows from its
 * enum value alone, so the drawing code and the UV lookup must use the same column arithmetic. A
 * second builder adds successively halved copies for use at smaller sizes.
 */
#include "platform/render/sprite_atlas.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <initializer_list>
#include <thread>

#include "platform/core/worker_pool.h"

namespace fc {
namespace {

using glm::vec2;

constexpr float kPi = 3.14159265358979f;
// Far beyond the encoded range, so such a channel is stored as byte 0 at every cell size.
constexpr float kFar = 1e3f;  // "nowhere" for the unused shade/highlight channels

// 2D signed distance functions: p is in the cell's frame, [-1, 1] on both axes, y up;
// negative inside.

float circle(vec2 p, float r) { return glm::length(p) - r; }

// Box of half extents `b` with per-corner radii: {top-right, bottom-right, top-left,
// bottom-left}.
float roundBox(vec2 p, vec2 b, glm::vec4 r) {
  float rr = p.x > 0.0f ? (p.y > 0.0f ? r.x : r.y) : (p.y > 0.0f ? r.z : r.w);
  // The box is shrunk by the corner radius here and grown back by the final subtraction, which is
  // what rounds the corner.
  const vec2 q = glm::abs(p) - b + rr;
  // One of the two terms is zero at any point: the first is the depth below the nearest side, the
  // second the distance outside.
  return std::min(std::max(q.x, q.y), 0.0f) + glm::length(glm::max(q, vec2(0.0f))) - rr;
}

float roundBox(vec2 p, vec2 b, float r) { return roundBox(p, b, glm::vec4(r)); }

// Capsule-shaped line: the clamp keeps the nearest point between the ends, which makes the caps
// round. `a` and `b` must differ, or the division is by zero.
float segment(vec2 p, vec2 a, vec2 b, float halfWidth) {
  const vec2 pa = p - a;
  const vec2 ba = b - a;
  const float h = glm::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0f, 1.0f);
  return glm::length(pa - ba * h) - halfWidth;
}

// Closed polygon, listed in either direction, with no repeated neighbouring points. Callers
// subtract a small constant from the result to grow the outline and round its outer corners.
float polygon(vec2 p, std::initializer_list<vec2> pts) {
  const vec2* v = pts.begin();
  const size_t n = pts.size();
  // Distances stay squared inside the loop, so a single square root at the end is enough.
  float d = glm::dot(p - v[0], p - v[0]);
  float s = 1.0f;
  for (size_t i = 0, j = n - 1; i < n; j = i, ++i) {
    const vec2 e = v[j] - v[i];
    const vec2 w = p - v[i];
    const vec2 b = w - e * glm::clamp(glm::dot(w, e) / glm::dot(e, e), 0.0f, 1.0f);
    d = std::min(d, glm::dot(b, b));
    // Even-odd test: each edge crossing to one side of p flips the sign. Pairing >= with < counts
    // a vertex level with p once, not twice.
    const bool c1 = p.y >= v[i].y;
    const bool c2 = p.y < v[j].y;
    const bool c3 = e.x * w.y > e.y * w.x;
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
  }
  return s * std::sqrt(d);
}

// Five-pointed star with one tip up. `r` is the radius to the tips and `inner` the fraction of it
// at the notches: 0.86 and 0.48 put the notches at about 0.41.
float star5(vec2 p, float r, float inner) {
  const vec2 k1(0.809016994f, -0.587785252f);
  const vec2 k2(-k1.x, k1.y);
  p.x = std::abs(p.x);
  // Each step mirrors p only if it lies beyond that axis, folding the plane until one half-arm
  // stands for all ten.
  p -= 2.0f * std::max(glm::dot(k1, p), 0.0f) * k1;
  p -= 2.0f * std::max(glm::dot(k2, p), 0.0f) * k2;
  p.x = std::abs(p.x);
  p.y -= r;
  const vec2 ba = inner * vec2(-k1.y, k1.x) - vec2(0.0f, 1.0f);
  const float h = glm::clamp(glm::dot(p, ba) / glm::dot(ba, ba), 0.0f, r);
  const float side = p.y * ba.x - p.x * ba.y;
  return glm::length(p - ba * h) * (side >= 0.0f ? 1.0f : -1.0f);
}

// Heart with its tip at the origin, about 1.1 tall and 1.2 wide.
float heartUnit(vec2 p) {
  p.x = std::abs(p.x);
  auto dot2 = [](vec2 v) { return glm::dot(v, v); };
  // Above the line x + y = 1 the round lobe is nearest. Below it, the candidates are the notch at
  // (0, 1) and the straight diagonal side, clamped at the tip.
  if (p.y + p.x > 1.0f) return std::sqrt(dot2(p - vec2(0.25f, 0.75f))) - std::sqrt(2.0f) / 4.0f;
  const float d = std::min(dot2(p - vec2(0.0f, 1.0f)), dot2(p - 0.5f * std::max(p.x + p.y, 0.0f)));
  return std::sqrt(d) * (p.x - p.y >= 0.0f ? 1.0f : -1.0f);
}

// Arc of radius ra and half thickness rb, symmetric about +x, spanning ±halfAngle.
float arcRight(vec2 p, float halfAngle, float ra, float rb) {
  // Swapping the axes turns the arc to face +x, and the absolute value folds its lower half onto
  // the upper.
  vec2 q(std::abs(p.y), p.x);
  const vec2 sc(std::sin(halfAngle), std::cos(halfAngle));
  // Past the end angle the distance is taken to the arc's end point, which gives round ends;
  // within it, to the circle of radius ra.
  return (sc.y * q.x > sc.x * q.y ? glm::length(q - sc * ra) : std::abs(glm::length(q) - ra)) - rb;
}

// Approximate ellipse distance; exact on the outline, which is all antialiasing needs.
float ellipse(vec2 p, vec2 c, vec2 radii, float angle) {
  const float cs = std::cos(angle), sn = std::sin(angle);
  vec2 q = p - c;
  q = vec2(cs * q.x + sn * q.y, -sn * q.x + cs * q.y);
  return (glm::length(q / radii) - 1.0f) * std::min(radii.x, radii.y);
}

vec2 rotate(vec2 p, float angle) {
  const float cs = std::cos(angle), sn = std::sin(angle);
  return {cs * p.x - sn * p.y, sn * p.x + cs * p.y};
}

float plus(vec2 p, float arm, float halfWidth) {
  return std::min(roundBox(p, vec2(arm, halfWidth), halfWidth * 0.6f),
                  roundBox(p, vec2(halfWidth, arm), halfWidth * 0.6f));
}

float gear(vec2 p) {
  constexpr int kTeeth = 8;
  const float sector = 2.0f * kPi / kTeeth;
  float a = std::atan2(p.y, p.x) + sector * 0.5f;
  // Wraps the angle into half a sector either side of zero, so one tooth on +x serves all eight. A
  // point at 50 degrees becomes 5 degrees.
  a = a - sector * std::floor(a / sector) - sector * 0.5f;
  const vec2 q = glm::length(p) * vec2(std::cos(a), std::sin(a));
  const float teeth = roundBox(q - vec2(0.74f, 0.0f), vec2(0.18f, 0.15f), 0.05f);
  const float body = std::min(circle(p, 0.62f), teeth);
  // Taking the maximum with a negated distance cuts that shape out, here the axle hole.
  return std::max(body, -circle(p, 0.25f));
}

float speaker(vec2 p) {
  const float body = polygon(p, {{-0.78f, -0.26f},
                                 {-0.42f, -0.26f},
                                 {0.0f, -0.66f},
                                 {0.0f, 0.66f},
                                 {-0.42f, 0.26f},
                                 {-0.78f, 0.26f}}) -
                     0.05f;
  const vec2 c(0.02f, 0.0f);
  const float wave1 = arcRight(p - c, 0.8f, 0.38f, 0.07f);
  const float wave2 = arcRight(p - c, 0.85f, 0.68f, 0.07f);
  return std::min(body, std::min(wave1, wave2));
}

float music(vec2 p) {
  const float head1 = ellipse(p, vec2(-0.42f, -0.56f), vec2(0.25f, 0.18f), 0.35f);
  const float head2 = ellipse(p, vec2(0.44f, -0.42f), vec2(0.25f, 0.18f), 0.35f);
  const float stem1 = roundBox(p - vec2(-0.215f, 0.02f), vec2(0.055f, 0.58f), 0.02f);
  const float stem2 = roundBox(p - vec2(0.645f, 0.16f), vec2(0.055f, 0.58f), 0.02f);
  // The beam's ends line up with the outer edges of the stems, x = -0.27 and 0.70, so moving a
  // stem means moving these points too.
  const float beam = polygon(p, {{-0.27f, 0.42f}, {0.70f, 0.57f}, {0.70f, 0.80f}, {-0.27f, 0.65f}});
  return std::min({head1, head2, stem1, stem2, beam});
}

float person(vec2 p) {
  const float head = circle(p - vec2(0.0f, 0.42f), 0.32f);
  const float body =
      roundBox(p - vec2(0.0f, -0.55f), vec2(0.64f, 0.38f), glm::vec4(0.42f, 0.1f, 0.42f, 0.1f));
  return std::min(head, body);
}

float dumbbell(vec2 p) {
  vec2 q(std::abs(p.x), p.y);  // mirror: build the right half only
  const float bar = roundBox(p, vec2(0.76f, 0.09f), 0.04f);
  const float inner = roundBox(q - vec2(0.42f, 0.0f), vec2(0.1f, 0.44f), 0.07f);
  const float outer = roundBox(q - vec2(0.64f, 0.0f), vec2(0.08f, 0.28f), 0.05f);
  return std::min({bar, inner, outer});
}

// Polynomial smooth minimum: unions with a fillet of about k.
float smoothUnion(float a, float b, float k) {
  // Once the distances differ by k or more, this is the plain minimum. Where they are equal the
  // result drops by k / 4, for example 0.075 with k = 0.3.
  const float h = glm::clamp(0.5f + 0.5f * (b - a) / k, 0.0f, 1.0f);
  return glm::mix(b, a, h) - k * h * (1.0f - h);
}

float boot(vec2 p) {
  const float shaft =
      roundBox(p - vec2(-0.2f, 0.12f), vec2(0.32f, 0.72f), glm::vec4(0.06f, 0.0f, 0.06f, 0.0f));
  const float foot =
      roundBox(p - vec2(0.1f, -0.6f), vec2(0.66f, 0.24f), glm::vec4(0.24f, 0.06f, 0.0f, 0.06f));
  const float shape = smoothUnion(shaft, foot, 0.3f);
  // Two thin horizontal bands, subtracted below, leave gaps that set off the sole and the cuff.
  const float soleCut = std::abs(p.y + 0.7f) - 0.04f;
  const float cuff = std::abs(p.y - 0.6f) - 0.04f;
  return std::max(shape, -std::min(soleCut, cuff));
}

float clock(vec2 p) {
  const float ring = std::abs(circle(p, 0.76f)) - 0.1f;
  const float minute = segment(p, vec2(0.0f), vec2(0.0f, 0.46f), 0.075f);
  const float hour = segment(p, vec2(0.0f), vec2(0.32f, -0.12f), 0.075f);
  return std::min({ring, minute, hour});
}

// Distances for the red, green and blue channels, in that order. A kind that gives only a shape
// leaves the other two empty.
struct Layers {
  float shape;
  float shade = kFar;
  float highlight = kFar;
};

Layers evaluate(SpriteKind sprite, vec2 p) {
  switch (sprite) {
    case SpriteKind::Solid:
    case SpriteKind::RoundedPanel:
      return {kFar};
    case SpriteKind::Circle:
      return {circle(p, 0.9f)};
    case SpriteKind::Ring:
      return {std::abs(circle(p, 0.78f)) - 0.12f};
    case SpriteKind::Coin:
    case SpriteKind::GoldCoin: {
      // A thin ring at radius 0.8, kept only where the half-plane term is negative, which leaves
      // an arc at the upper left.
      const float glint = std::max(std::abs(circle(p, 0.8f)) - 0.035f,
                                   glm::dot(p, glm::normalize(vec2(1.0f, -1.0f))) + 0.25f);
      const float mark = roundBox(p, vec2(0.13f, 0.38f), 0.12f);
      return {circle(p, 0.9f), circle(p, 0.68f), std::min(glint, mark)};
    }
    case SpriteKind::Star: {
      const float s = star5(p - vec2(0.0f, -0.06f), 0.86f, 0.48f) - 0.07f;
      // Negative only in a band from the outline to 0.13 inside it, so the shade follows the edge
      // and leaves the middle clear.
      return {s, std::max(s, -(s + 0.13f)),
              ellipse(p, vec2(-0.2f, 0.2f), vec2(0.13f, 0.08f), 0.9f)};
    }
    case SpriteKind::Heart: {
      // The point is scaled down to the unit heart and the distance scaled back up, so it stays in
      // cell units and the edge keeps the same softness as in other sprites.
      const float s = heartUnit((p - vec2(0.0f, -0.8f)) / 1.45f) * 1.45f;
      return {s, std::max(s, -(s + 0.12f)),
              ellipse(p, vec2(-0.4f, 0.38f), vec2(0.16f, 0.09f), 0.75f)};
    }
    case SpriteKind::Bolt:
      return {polygon(p, {{0.22f, 0.92f},
                          {-0.56f, -0.1f},
                          {-0.06f, -0.1f},
                          {-0.24f, -0.92f},
                          {0.56f, 0.14f},
                          {0.06f, 0.14f}}) -
              0.03f};
    case SpriteKind::Arrow:
      return {polygon(p, {{0.0f, 0.84f},
                          {0.7f, 0.12f},
                          {0.26f, 0.12f},
                          {0.26f, -0.8f},
                          {-0.26f, -0.8f},
                          {-0.26f, 0.12f},
                          {-0.7f, 0.12f}}) -
              0.06f};
    case SpriteKind::Plus:
      return {plus(p, 0.8f, 0.2f)};
    case SpriteKind::Cross:
      return {plus(rotate(p, kPi / 4), 0.78f, 0.18f)};
    case SpriteKind::Gear:
      return {gear(p)};
    case SpriteKind::Speaker:
      return {speaker(p)};
    case SpriteKind::Music:
      return {music(p)};
    case SpriteKind::Person:
      return {person(p)};
    case SpriteKind::Dumbbell:
      return {dumbbell(p)};
    case SpriteKind::Boot:
      return {boot(p)};
    case SpriteKind::Clock:
      return {clock(p)};
    case SpriteKind::Play:
      return {polygon(p, {{-0.42f, 0.68f}, {0.72f, 0.0f}, {-0.42f, -0.68f}}) - 0.1f};
    case SpriteKind::Check: {
      const vec2 a(-0.62f, 0.0f), b(-0.2f, -0.46f), c(0.66f, 0.5f);
      return {std::min(segment(p, a, b, 0.15f), segment(p, b, c, 0.15f))};
    }
  }
  return {kFar};
}

}  // namespace

// These two kinds have no picture. Their cells still exist, left at zero, because cells are placed
// by enum value.
bool isAtlasSprite(SpriteKind sprite) {
  return sprite != SpriteKind::Solid && sprite != SpriteKind::RoundedPanel;
}

// Returns the low corner, then the high corner. With 5 columns, index 7 is column 2 of row 1, so u
// runs from 0.4 to 0.6. Image rows follow increasing y in the cell's frame, so the low v is the
// sprite's bottom.
glm::vec4 SpriteAtlas::cellUv(SpriteKind sprite) const {
  const int index = static_cast<int>(sprite);
  const float col = static_cast<float>(index % columns);
  const float row = static_cast<float>(index / columns);
  return {col / columns, row / rows, (col + 1.0f) / columns, (row + 1.0f) / rows};
}

SpriteAtlas buildSpriteAtlas(int cellSize) {
  SpriteAtlas atlas;
  atlas.cellSize = std::clamp(cellSize, 16, 512);
  atlas.columns = 5;
  // Rounds up so that a partly filled last row still gets space.
  atlas.rows = (kSpriteKindCount + atlas.columns - 1) / atlas.columns;
  atlas.spreadPixels = atlas.cellSize / 16.0f;
  const int w = atlas.width();
  atlas.rgba.assign(static_cast<size_t>(w) * atlas.height() * 4, 0);

  const float pixelsPerUnit = atlas.cellSize * 0.5f;
  // The outline maps to one half, inside is higher, and values saturate spreadPixels away from it.
  // With 64-pixel cells the spread is 4 pixels, so a point 2 pixels outside (d = 0.0625) gives
  // 0.25, stored as 64.
  auto encode = [&](float d) {
    const float v = 0.5f - d * pixelsPerUnit / (2.0f * atlas.spreadPixels);
    return static_cast<uint8_t>(std::lround(glm::clamp(v, 0.0f, 1.0f) * 255.0f));
  };
  auto drawCell = [&](int index) {
    const auto sprite = static_cast<SpriteKind>(index);
    if (!isAtlasSprite(sprite)) return;
    const int x0 = (index % atlas.columns) * atlas.cellSize;
    const int y0 = (index / atlas.columns) * atlas.cellSize;
    for (int y = 0; y < atlas.cellSize; ++y) {
      for (int x = 0; x < atlas.cellSize; ++x) {
        // Samples at pixel centres, so the grid is symmetric about the cell's middle: 64-pixel
        // cells run from -0.984 to 0.984.
        const vec2 p = (vec2(x, y) + 0.5f) / pixelsPerUnit - 1.0f;
        const Layers l = evaluate(sprite, p);
        uint8_t* px = &atlas.rgba[(static_cast<size_t>(y0 + y) * w + x0 + x) * 4];
        px[0] = encode(l.shape);
        px[1] = encode(l.shade);
        px[2] = encode(l.highlight);
        px[3] = 255;
      }
    }
  };
  // The cells are independent and each writes only its own pixels; the atlas is on the path
  // to the first frame, so a few threads share it.
  std::atomic<int> next{0};
  const int helpers = std::min(4, static_cast<int>(WorkerPool::hardwareThreads()) - 1);
  WorkerPool::shared().run(helpers, [&] {
    // The atomic increment hands each index to one thread only. The lambda refers to locals of
    // this function, so no call of it may outlive run().
    for (int index = next++; index < kSpriteKindCount; index = next++) drawCell(index);
  });
  return atlas;
}

SpriteAtlasLevels buildSpriteAtlasLevels(int cellSize) {
  SpriteAtlasLevels out;
  out.atlas = buildSpriteAtlas(cellSize);
  // The full-size image becomes level 0, and the atlas keeps only its layout, with empty pixels.
  out.levels.push_back(std::move(out.atlas.rgba));
  out.atlas.rgba = {};
  // Halving stops when the cell size turns odd, since a further step would blend neighbouring
  // cells. A 64-pixel cell gives 7 levels, down to 1 pixel; a 48-pixel cell gives 5, ending at 3.
  // The size is never zero here, because the builder clamps it to at least 16.
  for (int w = out.atlas.width(), h = out.atlas.height(), cell = out.atlas.cellSize; cell % 2 == 0;
       w /= 2, h /= 2, cell /= 2)
    out.levels.push_back(halveImage(out.levels.back(), w, h));
  return out;
}

// Averages each 2 x 2 block per channel. An odd last row or column is dropped, and `rgba` must
// hold width * height * 4 bytes.
std::vector<uint8_t> halveImage(const std::vector<uint8_t>& rgba, int width, int height) {
  const int w = width / 2, h = height / 2;
  std::vector<uint8_t> out(static_cast<size_t>(w) * h * 4);
  auto at = [&](int x, int y, int c) { return rgba[(static_cast<size_t>(y) * width + x) * 4 + c]; };
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      for (int c = 0; c < 4; ++c) {
        const int sum = at(2 * x, 2 * y, c) + at(2 * x + 1, 2 * y, c) + at(2 * x, 2 * y + 1, c) + at(2 * x + 1, 2 * y + 1, c);
        // Adding 2 before dividing rounds to nearest, so repeated halving does not steadily darken
        // the values.
        out[(static_cast<size_t>(y) * w + x) * 4 + c] = static_cast<uint8_t>((sum + 2) / 4);
      }
    }
  }
  return out;
}

}  // namespace fc
