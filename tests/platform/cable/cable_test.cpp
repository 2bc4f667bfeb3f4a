// Cable paths over attachments, pulleys and pinholes, and the cable's registered fields.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/cable/cable.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace fc {
namespace {

/// Distance from `p` to the polyline and the polyline point nearest to it.
std::pair<float, glm::vec3> nearestOnPath(const std::vector<glm::vec3>& path, glm::vec3 p) {
  // A path with fewer than two points has no segments and returns infinity with the origin, which
  // fails a distance check instead of passing by accident.
  float best = std::numeric_limits<float>::infinity();
  glm::vec3 at(0.0f);
  for (size_t i = 0; i + 1 < path.size(); ++i) {
    const glm::vec3 a = path[i];
    const glm::vec3 ab = path[i + 1] - a;
    // Projects p onto the segment and clamps to its ends. For a = (-3, 0, 0), b = (3, 0, 0) and p
    // = (0, 2, 0), t is 18 / 36 = 0.5, giving the point (0, 0, 0) at distance 2. Neighbouring path
    // points must differ, or this divides by zero.
    const float t = glm::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
    const glm::vec3 q = a + t * ab;
    if (glm::distance(p, q) < best) {
      best = glm::distance(p, q);
      at = q;
    }
  }
  return {best, at};
}

class CableTest : public ::testing::Test {
 protected:
  CableBody* body(const char* name, glm::vec3 position, float radius = 0.5f, SceneObject* parent = nullptr) {
    // Without a parent the body becomes a root object; the instantiation test passes the rig so
    // that its bodies are copied along with it.
    SceneObject* o = parent ? parent->createChild(name) : engine.createObject(name);
    o->setPosition(position);
    auto* b = o->addComponent<CableBody>();
    b->radius = radius;
    return b;
  }
  // An orientation of true runs the cable counter-clockwise round a rolling body. Fields not set
  // here keep their defaults, and tests change them on the returned copy before building the
  // cable.
  static CableLink link(CableBody* b, CableLinkType type, bool orientation = true) {
    CableLink l;
    l.body = b;
    l.type = type;
    l.orientation = orientation;
    return l;
  }
  // The order of the links is the order in which the cable visits the bodies.
  Cable* cable(std::vector<CableLink> links) {
    Cable* c = engine.createObject("Cable")->addComponent<Cable>();
    c->links = std::move(links);
    return c;
  }

  // Declared before the engine, so it is built first and destroyed last and also captures what the
  // engine logs while starting up and shutting down.
  LogCapture log;
  Engine engine;
};

TEST_F(CableTest, TwoAttachmentsMakeAStraightSegmentBetweenTheirAnchors) {
  CableBody* a = body("A", {-3.0f, 0.0f, 0.0f});
  CableBody* b = body("B", {3.0f, 0.0f, 0.0f});
  b->object().setEulerAngles({0.0f, 0.0f, 90.0f});
  CableLink first = link(a, CableLinkType::Attachment);
  // The cable leaves a link at its outAnchor and reaches the next at its inAnchor, so the two ends
  // of the cable use one anchor each.
  first.outAnchor = {0.0f, 1.0f, 0.0f};
  first.inAnchor = {9.0f, 9.0f, 9.0f};  // not used by the first link
  CableLink last = link(b, CableLinkType::Attachment);
  last.inAnchor = {1.0f, 0.0f, 0.0f};  // local: B is turned a quarter, so this is world +y
  Cable* c = cable({first, last});

  const std::vector<glm::vec3>& path = c->path();
  ASSERT_EQ(path.size(), 2u);
  EXPECT_NEAR(glm::distance(path[0], glm::vec3(-3.0f, 1.0f, 0.0f)), 0.0f, 1e-5f);
  EXPECT_NEAR(glm::distance(path[1], glm::vec3(3.0f, 1.0f, 0.0f)), 0.0f, 1e-5f);
  EXPECT_NEAR(c->length(), 6.0f, 1e-5f);

  // A's anchor is now at (-3, -7, 0) and B's is still at (3, 1, 0): 6 across and 8 up make 10.
  a->object().setPosition({-3.0f, -8.0f, 0.0f});  // paths follow the bodies on every call
  EXPECT_NEAR(c->length(), 10.0f, 1e-4f);
}

TEST_F(CableTest, RollingLinkWrapsItsPulleyTangentiallyOnTheChosenSide) {
  struct Case {
    float pulleyY;
    bool counterClockwise;
    float side;  // sign of the path's nearest point relative to the pulley centre, in y
  };
  // Raised and sunken pulleys appear only with the cable on their far side, which the length
  // formula below depends on.
  const Case cases[] = {
      {0.0f, true, -1.0f},   // pulley on the cable's left as it runs +x: cable passes below
      {0.0f, false, 1.0f},   // and above when flipped
      {2.0f, false, 1.0f},   // a rope over a raised pulley
      {-2.0f, true, -1.0f},  // and under a sunken one
  };
  for (const Case& k : cases) {
    SCOPED_TRACE("pulley y " + std::to_string(k.pulleyY) + (k.counterClockwise ? " ccw" : " cw"));
    CableBody* a = body("A", {-3.0f, 0.0f, 0.0f});
    CableBody* p = body("Pulley", {0.0f, k.pulleyY, 0.0f}, 0.5f);
    CableBody* b = body("B", {3.0f, 0.0f, 0.0f});
    Cable* c = cable({link(a, CableLinkType::Attachment), link(p, CableLinkType::Rolling, k.counterClockwise),
                      link(b, CableLinkType::Attachment)});
    const std::vector<glm::vec3> path = c->path();
    // Two end anchors plus at least the two points where the cable touches and leaves the pulley.
    ASSERT_GE(path.size(), 4u);
    EXPECT_EQ(path.front(), glm::vec3(-3.0f, 0.0f, 0.0f));
    EXPECT_EQ(path.back(), glm::vec3(3.0f, 0.0f, 0.0f));
    const auto [distance, nearest] = nearestOnPath(path, p->object().position());
    // A smaller distance would mean the cable cuts through the pulley, a larger one that it floats
    // clear. Straight pieces between arc points dip slightly inside the circle, so the tolerance
    // also limits how coarse the arc may be.
    EXPECT_NEAR(distance, 0.5f, 1e-4f);
    EXPECT_GT((nearest.y - k.pulleyY) * k.side, 0.4f);

    // Exact length: two tangents and the arc between them.
    const float toCentre = std::sqrt(9.0f + k.pulleyY * k.pulleyY);
    // The radius meets the tangent at a right angle, so this is Pythagoras with the centre
    // distance as the hypotenuse.
    const float tangent = std::sqrt(toCentre * toCentre - 0.25f);
    const float slope = std::atan2(std::fabs(k.pulleyY), 3.0f);
    // Each half of the arc is the tangent's angle to the centre line plus that line's slope. For a
    // pulley at y = 2 the centre distance is 3.606, the tangent 3.571 and the wrap 2 * (0.139 +
    // 0.588) = 1.454 rad, so the length is about 7.869. Passing a raised pulley underneath would
    // need the slope subtracted.
    const float wrap = 2.0f * (std::asin(0.5f / toCentre) + slope);
    EXPECT_NEAR(c->length(), 2.0f * tangent + 0.5f * wrap, 1e-4f);
  }
}

TEST_F(CableTest, PinholeAndHybridLinks) {
  struct Case {
    CableLinkType type;
    bool hybridRolling;
    bool wraps;
  };
  // A hybrid link acts as a pinhole until hybridRolling is set, and then wraps like a rolling
  // link.
  const Case cases[] = {{CableLinkType::Pinhole, false, false},
                        {CableLinkType::Hybrid, false, false},
                        {CableLinkType::Hybrid, true, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(int(k.type) * 10 + int(k.hybridRolling));
    CableBody* a = body("A", {-3.0f, 0.0f, 0.0f});
    CableBody* hole = body("Hole", {0.0f, 1.0f, 0.0f}, 0.5f);
    CableBody* b = body("B", {3.0f, 0.0f, 0.0f});
    // Clockwise, so in the wrapping case the cable goes over the raised body.
    CableLink middle = link(hole, k.type, /*orientation=*/false);
    middle.hybridRolling = k.hybridRolling;
    Cable* c = cable({link(a, CableLinkType::Attachment), middle, link(b, CableLinkType::Attachment)});
    const float distance = nearestOnPath(c->path(), {0.0f, 1.0f, 0.0f}).first;
    // A pinhole ignores the radius of 0.5 and leads the cable through the centre; a wrapping link
    // keeps it at that radius.
    EXPECT_NEAR(distance, k.wraps ? 0.5f : 0.0f, 1e-4f);
    if (!k.wraps) {
      // Two straight runs, each 3 across and 1 up.
      EXPECT_NEAR(c->length(), 2.0f * std::sqrt(10.0f), 1e-4f);
    }
  }
}

TEST_F(CableTest, MissingBodyIsSkippedWithOneWarning) {
  CableBody* a = body("A", {0.0f, 0.0f, 0.0f});
  CableBody* b = body("B", {0.0f, 4.0f, 0.0f});
  CableLink broken;  // never pointed at a body
  Cable* c = cable({link(a, CableLinkType::Attachment), broken, link(b, CableLinkType::Attachment)});
  // The neighbours of the skipped link are joined directly, so the length is the plain distance
  // from A to B.
  EXPECT_NEAR(c->length(), 4.0f, 1e-5f);
  EXPECT_EQ(c->path().size(), 2u);
  // The path has been asked for twice by now, through length() and path(), so the warning must not
  // come back on each call.
  EXPECT_EQ(log.count("has no CableBody"), 1);
}

TEST_F(CableTest, InstantiatedRigKeepsItsLinksPointingIntoTheCopy) {
  SceneObject* rig = engine.createObject("Rig");
  CableBody* a = body("A", {-3.0f, 0.0f, 0.0f}, 0.5f, rig);
  CableBody* p = body("Pulley", {0.0f, 2.0f, 0.0f}, 0.75f, rig);
  CableBody* b = body("B", {3.0f, 0.0f, 0.0f}, 0.5f, rig);
  auto* cableComponent = rig->addComponent<Cable>();
  // Each field below gets its own value, so one that is not copied shows up in the checks on the
  // instance.
  CableLink over = link(p, CableLinkType::Rolling, false);
  over.storedCable = 2.5f;
  over.spoolSeparation = 0.1f;
  over.inAnchor = {0.0f, 1.0f, 0.0f};
  over.outAnchor = {1.0f, 0.0f, 0.0f};
  cableComponent->links = {link(a, CableLinkType::Attachment), over, link(b, CableLinkType::Attachment)};

  SceneObject* copy = engine.instantiate(*rig, glm::vec3(0.0f, 10.0f, 0.0f), glm::quat(1, 0, 0, 0));
  const Cable* c = copy->getComponent<Cable>();
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(c->links.size(), 3u);
  // Must be the pulley under the copy; a plain pointer copy would still refer to the original rig
  // and fail here.
  EXPECT_EQ(c->links[1].body.get(), copy->find("Pulley")->getComponent<CableBody>());
  EXPECT_EQ(c->links[1].body->radius, 0.75f);
  EXPECT_EQ(c->links[1].type, CableLinkType::Rolling);
  EXPECT_FALSE(c->links[1].orientation);
  EXPECT_EQ(c->links[1].storedCable, 2.5f);
  EXPECT_EQ(c->links[1].spoolSeparation, 0.1f);
  EXPECT_EQ(c->links[1].inAnchor, glm::vec3(0.0f, 1.0f, 0.0f));
  EXPECT_EQ(c->links[1].outAnchor, glm::vec3(1.0f, 0.0f, 0.0f));
  EXPECT_NEAR(c->length(), cableComponent->length(), 1e-4f);
  // The original starts at y = 0, so 10 shows that the copied cable follows the copied bodies.
  EXPECT_NEAR(c->path().front().y, 10.0f, 1e-5f);
}

}  // namespace
}  // namespace fc
