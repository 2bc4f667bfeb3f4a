/*
 * Drives a physics world through its public calls and checks what comes back: contact entries and
 * exits, layer masks, ray casts, point lookups, falling bodies and motor-driven hinges. A shared
 * fixture holds one world and a log capture, so that refused calls can be checked by their
 * warnings as well as by their return values. Contact tests change the world, run one detection as
 * a frame and compare entries and exits. Each detection reports only what changed since the
 * previous one, so adding or dropping a call shifts the results of those after it. Hinge tests
 * extend the fixture with a hinged spool and advance it in steps of 1/60 second.
 */
#include "platform/physics/physics_world.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include <LinearMath/btAlignedAllocator.h>
#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "platform/core/log.h"

namespace fc {
namespace {

// glm takes w first, so this is the rotation that turns nothing.
const glm::quat kIdentity{1.0f, 0.0f, 0.0f, 0.0f};

// GoogleTest builds a new fixture for each test, so ids, user data and the log start afresh and no
// test depends on another.
class PhysicsWorldTest : public ::testing::Test {
 protected:
  // The pose is set for disabled colliders too, so enabling one later finds it already in place.
  // Every call uses up one user data number, which ties the numbers to the order of the calls.
  ColliderId add(const Shape& shape, glm::vec3 pos, bool trigger, int layer = 0, bool enabled = true) {
    ColliderId id = world.addCollider(
        {.shape = shape, .isTrigger = trigger, .enabled = enabled, .layer = layer, .userData = nextUserData++});
    // A fatal ASSERT needs a function returning void; this one returns the id, so a failure is
    // recorded and the test goes on.
    EXPECT_TRUE(world.setTransform(id, pos, kIdentity));
    return id;
  }
  // The crew member's capsule: radius 0.3, 1.8 tall.
  ColliderId crew(glm::vec3 pos) { return add(CapsuleShape{0.3f, 1.8f}, pos, false); }
  ColliderId volume(glm::vec3 pos, bool enabled = true) {
    return add(BoxShape{{1.0f, 1.0f, 1.0f}}, pos, true, 0, enabled);
  }
  // Resets the rotation as well as the position. A failed ASSERT leaves only this helper, not the
  // test that called it.
  void moveTo(ColliderId id, glm::vec3 pos) { ASSERT_TRUE(world.setTransform(id, pos, kIdentity)); }
  // Runs one frame of detection: new contacts are returned, ended ones are left in exits until the
  // next call.
  std::vector<ContactEvent> detect() {
    std::vector<ContactEvent> events;
    // Without this, exits of earlier frames could be counted again in this one.
    exits.clear();
    world.detectContacts(events, &exits);
    return events;
  }

  // Declared before the world, so it is constructed first and destroyed last and can take in what
  // the world logs at either end.
  LogCapture log;
  PhysicsWorld world;
  std::vector<ContactEvent> exits;
  // The first collider of a test carries 100 and the second 101; tests that spell out whole events
  // rely on this.
  uint64_t nextUserData = 100;
};

// --- Contacts ---------------------------------------------------------------------------------

TEST_F(PhysicsWorldTest, CapsuleWalkingIntoTriggerReportsOneEventPerEntry) {
  // Added before the walker so that it has the lower id and comes first in the pair.
  const ColliderId endpos = volume({0, 0, 0});
  const ColliderId walker = crew({-3, 0, 0});
  std::vector<ContactEvent> all;
  float enteredAt = 0.0f;
  for (int step = 0; step <= 30; ++step) {
    // Worked out from the step number rather than summed, so rounding errors do not build up over
    // the walk from -3 to 0.
    const float x = -3.0f + 0.1f * float(step);
    moveTo(walker, {x, 0, 0});
    for (const ContactEvent& e : detect()) {
      all.push_back(e);
      enteredAt = x;
    }
  }
  // Fatal, because all[0] is read below. The walk goes on to x = 0, so a contact repeated on each
  // frame inside would show up here.
  ASSERT_EQ(all.size(), 1u);
  // The first frame whose shapes touch (capsule surface at x + 0.3 reaches the face at -1),
  // not an earlier one where only the padded bounds overlap.
  EXPECT_NEAR(enteredAt, -1.3f, 0.05f);
  const ContactEvent expected{endpos, walker, 100, 101};
  EXPECT_EQ(all[0], expected);

  // The walker now stands still inside the volume; a contact that goes on is not reported again.
  for (int frame = 0; frame < 10; ++frame) EXPECT_TRUE(detect().empty()) << "frame " << frame;

  moveTo(walker, {3, 0, 0});
  EXPECT_TRUE(detect().empty());
  // The exit carries the same ids, order and user data as the entry, so a caller can match the
  // two.
  EXPECT_EQ(exits, std::vector<ContactEvent>{expected});

  moveTo(walker, {0.5f, 0, 0});
  EXPECT_EQ(detect(), std::vector<ContactEvent>{expected});
}

TEST_F(PhysicsWorldTest, OverlappingBoundsWithoutTouchingShapesReportNothing) {
  // The box ends at 1 on x and y and the ball's bounds begin at 1.4 - 0.5 = 0.9, so the bounds do
  // overlap on both axes.
  volume({0, 0, 0});
  // Bounds overlap near the box corner, but the sphere is 0.57 from it with radius 0.5.
  const ColliderId ball = add(SphereShape{0.5f}, {1.4f, 1.4f, 0}, false);
  EXPECT_TRUE(detect().empty());
  moveTo(ball, {1.3f, 1.3f, 0});  // 0.42 from the corner
  EXPECT_EQ(detect().size(), 1u);
}

TEST_F(PhysicsWorldTest, DisabledVolumeReportsNothingAndEnablingInsideReportsOnce) {
  const ColliderId hidden = volume({0, 0, 0}, /*enabled=*/false);
  const ColliderId walker = crew({-3, 0, 0});
  for (int step = 0; step <= 30; ++step) {
    moveTo(walker, {-3.0f + 0.1f * float(step), 0, 0});
    EXPECT_TRUE(detect().empty()) << "step " << step;
  }
  // The walker already stands at the centre. Enabling alone must start the contact, with no
  // further move to prompt it.
  ASSERT_TRUE(world.setEnabled(hidden, true));
  EXPECT_EQ(detect().size(), 1u);
  EXPECT_TRUE(detect().empty());

  // Off and on again between two frames still counts as a fresh entry.
  ASSERT_TRUE(world.setEnabled(hidden, false));
  // The shapes never parted, yet the next detection has to report both an exit and an entry for
  // the same pair.
  ASSERT_TRUE(world.setEnabled(hidden, true));
  EXPECT_EQ(detect().size(), 1u);
  EXPECT_EQ(exits.size(), 1u);

  // Disabling the walker instead ends the pair at once.
  ASSERT_TRUE(world.setEnabled(walker, false));
  EXPECT_TRUE(detect().empty());
  EXPECT_EQ(exits.size(), 1u);
  // The exit was handed out by the previous detection and must not come a second time.
  EXPECT_TRUE(detect().empty());
  EXPECT_TRUE(exits.empty());
}

TEST_F(PhysicsWorldTest, OnlyPairsWithATriggerAreReportedInIdOrder) {
  // The two solids overlap each other but neither is a trigger, so their pair must stay out of the
  // results.
  const ColliderId solidA = add(SphereShape{1.0f}, {0, 0, 0}, false);
  const ColliderId solidB = add(SphereShape{1.0f}, {0.5f, 0, 0}, false);
  const ColliderId triggerA = add(SphereShape{1.0f}, {20, 0, 0}, true);
  const ColliderId triggerB = add(SphereShape{1.0f}, {20.5f, 0, 0}, true);
  const ColliderId triggerC = add(BoxShape{{0.2f, 0.2f, 0.2f}}, {0.25f, 0, 0}, true);  // inside both solids

  // Within a pair the lower id comes first, and pairs are sorted by that id. Both pairs with
  // triggerC therefore precede the pair at x = 20, although triggerC was added last.
  const std::vector<ContactEvent> events = detect();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].a, solidA);
  EXPECT_EQ(events[0].b, triggerC);
  EXPECT_EQ(events[1].a, solidB);
  EXPECT_EQ(events[1].b, triggerC);
  EXPECT_EQ(events[2].a, triggerA);
  EXPECT_EQ(events[2].b, triggerB);
}

TEST_F(PhysicsWorldTest, ScaleAndRotationReachTheContactShape) {
  // Unscaled, the volume ends at x = -1 while the capsule reaches only to -2.7, so the first
  // detection finds nothing.
  const ColliderId door = volume({0, 0, 0});
  const ColliderId walker = crew({-3, 0, 0});
  EXPECT_TRUE(detect().empty());
  // The volume stretched 3x along x now reaches the capsule at -3.
  ASSERT_TRUE(world.setTransform(door, {0, 0, 0}, kIdentity, {3, 1, 1}));
  EXPECT_EQ(detect().size(), 1u);
  // Lying along z (rotated about x) at y = 1.4 the capsule clears the volume's top by 0.1.
  moveTo(walker, {0, 1.35f, 0});
  // Upright, the capsule reaches 0.9 below its centre, to y = 0.45, well under the volume's top at
  // 1.
  EXPECT_TRUE(detect().empty()) << "still touching, nothing new";
  ASSERT_TRUE(world.setTransform(walker, {0, 1.4f, 0}, glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0))));
  EXPECT_TRUE(detect().empty());
  EXPECT_EQ(exits.size(), 1u);
  // Stood up again on the spot: a turn alone must reach the shape.
  ASSERT_TRUE(world.setTransform(walker, {0, 1.4f, 0}, kIdentity));
  // Upright at 1.4 its lower end is at 0.5, back inside the volume, which counts as a new entry.
  EXPECT_EQ(detect().size(), 1u);
}

TEST_F(PhysicsWorldTest, RemovedColliderEndsItsPairsAndItsIdGoesStale) {
  volume({0, 0, 0});
  const ColliderId walker = crew({0, 0, 0});
  ASSERT_EQ(detect().size(), 1u);
  ASSERT_TRUE(world.removeCollider(walker));
  EXPECT_TRUE(detect().empty());
  ASSERT_EQ(exits.size(), 1u);
  // The exit still names the removed collider by its old id, so a listener can tell who left even
  // though the id no longer works in calls.
  EXPECT_EQ(exits[0].b, walker);

  // The freed slot is reused under a new generation; the old id must not reach the newcomer.
  const ColliderId newcomer = crew({0, 0, 0});
  // The slot index is the same but the ids compare unequal, so code that keeps the index alone
  // would confuse the two colliders.
  EXPECT_EQ(newcomer.index, walker.index);
  EXPECT_NE(newcomer, walker);
  EXPECT_EQ(detect().size(), 1u);

  log.clear();
  EXPECT_FALSE(world.setTransform(walker, {9, 9, 9}, kIdentity));
  EXPECT_FALSE(world.setEnabled(walker, false));
  EXPECT_FALSE(world.setShape(walker, SphereShape{5}));
  EXPECT_FALSE(world.removeCollider(walker));
  EXPECT_FALSE(world.removeCollider(ColliderId{}));
  EXPECT_FALSE(world.contains(walker));
  // One warning each for the three setters and the two removals, the default id included. Asking
  // contains() about a stale id is an ordinary question and logs nothing.
  EXPECT_EQ(log.count("was removed or never added"), 5);
  EXPECT_TRUE(world.isEnabled(newcomer));
  EXPECT_TRUE(detect().empty()) << "newcomer untouched, still inside";
  EXPECT_TRUE(exits.empty());
}

TEST_F(PhysicsWorldTest, BadColliderInputIsRejectedWithOneWarning) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_FALSE(world.addCollider({.shape = SphereShape{nan}}).valid());
  // A mask has 32 bits, so layers run from 0 to 31 and 32 is the first number out of range.
  EXPECT_FALSE(world.addCollider({.layer = 32}).valid());
  // A refused add leaves no half-made collider behind.
  EXPECT_EQ(world.colliderCount(), 0u);
  const ColliderId box = volume({0, 0, 0});
  EXPECT_FALSE(world.setTransform(box, {nan, 0, 0}, kIdentity));
  // A quaternion of length zero cannot be normalized and so describes no rotation.
  EXPECT_FALSE(world.setTransform(box, {0, 0, 0}, glm::quat(0, 0, 0, 0)));
  // Two refused adds and two refused moves, one line each; adding the valid box logged nothing.
  EXPECT_EQ(log.lines().size(), 4u);
  // The box stayed where it was.
  EXPECT_EQ(world.overlapPoint2D({0, 0}, kAllLayers), box);
}

// --- Layers -----------------------------------------------------------------------------------

TEST_F(PhysicsWorldTest, LayerMasksDecideWhichTouchingPairsReport) {
  constexpr int kCrew = 9;
  constexpr LayerMask kAllButCrew = kAllLayers & ~layerBit(kCrew);
  struct Side {
    int layer;
    LayerMask collidesWith;
  };
  struct Case {
    const char* name;
    Side a, b;
    bool reports;
  };
  // A pair reports only when each side's mask holds the other's layer. In the last crowd case the
  // second side's mask holds bit 9, but the first side's lacks bit 10, so one refusal is enough to
  // silence the pair.
  const Case cases[] = {
      {"defaults", {0, kAllLayers}, {0, kAllLayers}, true},
      {"each lists the other", {kCrew, layerBit(0)}, {0, layerBit(kCrew)}, true},
      {"the first leaves the second out", {kCrew, kAllButCrew & ~layerBit(0)}, {0, kAllLayers}, false},
      {"the second leaves the first out", {kCrew, kAllLayers}, {0, kAllButCrew}, false},
      {"one crowd, its own layer left out", {kCrew, kAllButCrew}, {kCrew, kAllButCrew}, false},
      {"a crowd member and a level volume", {kCrew, kAllButCrew}, {0, kAllLayers}, true},
      {"two crowds, each letting the other in", {kCrew, kAllButCrew}, {10, kAllLayers & ~layerBit(10)}, true},
      {"two crowds, one leaving the other out", {kCrew, kAllButCrew & ~layerBit(10)}, {10, ~layerBit(10)}, false},
      {"a mask of nothing", {0, 0}, {0, kAllLayers}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new world for each case keeps contacts of the previous case out of this one.
    PhysicsWorld w;
    const auto addSide = [&](const Side& s, uint64_t user) {
      return w.addCollider({.shape = CapsuleShape{0.3f, 1.8f},
                            .isTrigger = true,
                            .layer = s.layer,
                            .collidesWith = s.collidesWith,
                            .userData = user});
    };
    const ColliderId a = addSide(c.a, 1);
    const ColliderId b = addSide(c.b, 2);
    // With radii of 0.3 and centres at most 0.2 apart the capsules touch in all three frames, so
    // the masks alone decide the outcome.
    ASSERT_TRUE(w.setTransform(b, {0.2f, 0, 0}, kIdentity));
    std::vector<ContactEvent> events;
    for (int frame = 0; frame < 3; ++frame) {
      // Moving every frame, as the crew do, makes the broadphase offer the pair again.
      ASSERT_TRUE(w.setTransform(a, {0.01f * float(frame), 0, 0}, kIdentity));
      // Detection adds to the list and the list is not cleared between frames, so a pair reported
      // in more than one frame would leave more than one event.
      w.detectContacts(events);
    }
    if (c.reports) EXPECT_EQ(events, (std::vector<ContactEvent>{{a, b, 1, 2}}));
    else EXPECT_TRUE(events.empty());
    // The mask is for contacts only: ray casts still find both on their layers.
    EXPECT_TRUE(w.rayCast({-0.1f, 5, 0}, {0, -1, 0}, 10, layerBit(c.a.layer)));
    EXPECT_TRUE(w.rayCast({0.3f, 5, 0}, {0, -1, 0}, 10, layerBit(c.b.layer)));
  }
}

TEST_F(PhysicsWorldTest, ChangingLayerOrMaskEndsOrStartsPairsOnce) {
  constexpr int kCrew = 9;
  const ColliderId door = volume({0, 0, 0});
  const ColliderId walker = crew({0, 0, 0});
  ASSERT_EQ(detect().size(), 1u);

  // Leaving the door's layer out ends the contact, once; letting it back in is a new entry.
  ASSERT_TRUE(world.setCollidesWith(walker, kAllLayers & ~layerBit(0)));
  // Nothing has moved since the last detection; the change of mask alone must end the pair.
  EXPECT_TRUE(detect().empty());
  EXPECT_EQ(exits.size(), 1u);
  EXPECT_TRUE(detect().empty());
  EXPECT_TRUE(exits.empty());
  ASSERT_TRUE(world.setCollidesWith(walker, kAllLayers));
  EXPECT_EQ(detect().size(), 1u);

  // A move to a layer the door still allows keeps the contact.
  ASSERT_TRUE(world.setLayer(walker, kCrew));
  // The change of layer must not show as an exit followed by an entry.
  EXPECT_TRUE(detect().empty());
  EXPECT_TRUE(exits.empty());
  // The door is on layer 0, outside this mask, so only the walker under its new layer can stop the
  // ray.
  ASSERT_TRUE(world.rayCast({0, 5, 0}, {0, -1, 0}, 10, layerBit(kCrew)));
  // The door now leaving the crew out ends it; a disabled door takes the mask on when enabled.
  ASSERT_TRUE(world.setEnabled(door, false));
  // The mask is changed while the door is disabled, so it has to be stored and applied on
  // enabling; otherwise the walker on layer 9 would enter again.
  ASSERT_TRUE(world.setCollidesWith(door, kAllLayers & ~layerBit(kCrew)));
  ASSERT_TRUE(world.setEnabled(door, true));
  EXPECT_TRUE(detect().empty());
  ASSERT_TRUE(world.setLayer(walker, 0));
  // Back on layer 0 the walker is allowed by the door's mask again, which makes this a fresh
  // entry.
  EXPECT_EQ(detect().size(), 1u);

  log.clear();
  ASSERT_TRUE(world.removeCollider(walker));
  EXPECT_FALSE(world.setCollidesWith(walker, 0));
  EXPECT_EQ(log.count("was removed or never added"), 1);
}

// A global, because Bullet takes plain function pointers as allocation hooks and those cannot
// carry a reference to the test.
int g_bulletAllocations = 0;
void* countingAlloc(size_t size) {
  ++g_bulletAllocations;
  return std::malloc(size);
}
// Has to match the malloc above, since Bullet releases through this hook what it got from the
// other.
void countingFree(void* p) { std::free(p); }

TEST_F(PhysicsWorldTest, SteadyStateDetectMakesNoBulletAllocations) {
  volume({0, 0, 0});
  const ColliderId walker = crew({0, 0, 0});
  const ColliderId ball = add(SphereShape{0.5f}, {0.5f, 0.5f, 0}, true);
  std::vector<ContactEvent> events;
  events.reserve(8);
  const auto frame = [&](int i) {
    // Shifts of 0 to 0.04 give the broadphase work in each frame while all three shapes keep
    // touching, so the set of pairs stays the same.
    const float wobble = 0.01f * float(i % 5);
    world.setTransform(walker, {wobble, 0, 0}, kIdentity);
    world.setTransform(ball, {0.5f, 0.5f - wobble, 0}, kIdentity);
    events.clear();
    world.detectContacts(events);
  };
  // The broadphase settles which proxies count as moving over its first frames.
  for (int i = 0; i < 10; ++i) frame(i);

  // Counting starts only after the warm-up frames, when Bullet's own arrays have grown to the size
  // they need.
  g_bulletAllocations = 0;
  btAlignedAllocSetCustom(countingAlloc, countingFree);
  for (int i = 0; i < 20; ++i) frame(i);
  // Null puts Bullet's default hooks back before the fixture's world is torn down.
  btAlignedAllocSetCustom(nullptr, nullptr);
  EXPECT_EQ(g_bulletAllocations, 0);
}

// --- Queries ----------------------------------------------------------------------------------

TEST_F(PhysicsWorldTest, RayCastHitsNearestColliderOnTheListedLayers) {
  // Along +z from the origin: a disabled box on layer 0 first, then 1, 2 (a trigger) and 3.
  const ColliderId far3 = add(BoxShape{{1, 1, 1}}, {0, 0, 15}, false, 3);
  // The farthest collider was added first and the nearest later, so a cast that returned the first
  // one found would fail.
  const ColliderId mid2 = add(SphereShape{1}, {0, 0, 10}, true, 2);
  const ColliderId near1 = add(BoxShape{{1, 1, 1}}, {0, 0, 5}, false, 1);
  add(BoxShape{{1, 1, 1}}, {0, 0, 2}, false, 0, /*enabled=*/false);

  const float kUnlimited = std::numeric_limits<float>::infinity();
  struct Case {
    uint32_t mask;
    float maxDistance;
    std::optional<ColliderId> expected;
    float distance;
  };
  // Distances run to the near surface: 5 - 1 = 4 for the first box, 10 - 1 = 9 for the sphere and
  // 15 - 1 = 14 for the last box. The infinite and the huge limit must give the same answer as
  // 100.
  const Case cases[] = {
      {kAllLayers, 100, near1, 4},
      {kAllLayers, kUnlimited, near1, 4},
      {kAllLayers, 1e9f, near1, 4},
      {layerBit(2) | layerBit(3), 100, mid2, 9},
      {layerBit(3), 100, far3, 14},
      {layerBit(3) | layerBit(7), 100, far3, 14},
      {layerBit(0), 100, std::nullopt, 0},  // only the disabled box
      {0, 100, std::nullopt, 0},
      {kAllLayers, 3.9f, std::nullopt, 0},  // stops short of the first face
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mask " << std::hex << c.mask << std::dec << " max " << c.maxDistance);
    // The direction has length 2 on purpose: distances still come back in world units, 4 and not
    // 2, so callers need not normalize.
    const std::optional<RayHit> hit = world.rayCast({0, 0, 0}, {0, 0, 2}, c.maxDistance, c.mask);
    ASSERT_EQ(hit.has_value(), c.expected.has_value());
    if (!hit) continue;
    EXPECT_EQ(hit->collider, *c.expected);
    EXPECT_NEAR(hit->distance, c.distance, 1e-3f);
    EXPECT_NEAR(hit->point.z, c.distance, 1e-3f);
    // The normal faces back towards the ray's origin, for the sphere too, since the ray meets it
    // head on.
    EXPECT_NEAR(hit->normal.z, -1.0f, 1e-3f);
    EXPECT_EQ(hit->userData, *world.userData(hit->collider));
  }
}

TEST_F(PhysicsWorldTest, RayCastSeesScaledRotatedAndOffsetShapes) {
  struct Case {
    const char* name;
    ColliderDesc desc;
    glm::quat rotation;
    glm::vec3 scale;
    glm::vec3 origin;
    glm::vec3 direction;
    float distance;
  };
  // A quarter turn about z takes y to -x, which lays a capsule along x. In the last case the
  // centre {0, 2, 0} is scaled to {0, 4, 0} and turned to {-4, 0, 0}; the box's scaled half height
  // of 1 now lies along x, so its face is at -5, 5 away from the origin at -10.
  const glm::quat zToX = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1));
  // Each distance is 10 less the scaled half size along the ray. A capsule of height 3 gives 10 -
  // 1.5 = 8.5; x scale 2 makes its radius 1 and gives 9; one of height 0.5 and radius 1 acts as a
  // sphere and also gives 9.
  const Case cases[] = {
      {"box scaled along x", {.shape = BoxShape{{0.5f, 0.5f, 0.5f}}}, kIdentity, {4, 1, 1}, {-10, 0, 0}, {1, 0, 0}, 8},
      {"negative scale", {.shape = BoxShape{{0.5f, 0.5f, 0.5f}}}, kIdentity, {-4, 1, 1}, {-10, 0, 0}, {1, 0, 0}, 8},
      {"sphere takes largest axis", {.shape = SphereShape{1}}, kIdentity, {1, 3, 1}, {-10, 0, 0}, {1, 0, 0}, 7},
      {"capsule height is end to end", {.shape = CapsuleShape{0.5f, 3}}, kIdentity, {1, 1, 1}, {0, 10, 0}, {0, -1, 0}, 8.5f},
      {"capsule radius from x/z scale", {.shape = CapsuleShape{0.5f, 3}}, kIdentity, {2, 1, 1}, {10, 0, 0}, {-1, 0, 0}, 9},
      {"capsule shorter than its caps", {.shape = CapsuleShape{1, 0.5f}}, kIdentity, {1, 1, 1}, {0, 10, 0}, {0, -1, 0}, 9},
      {"rotated capsule", {.shape = CapsuleShape{0.5f, 3}}, zToX, {1, 1, 1}, {10, 0, 0}, {-1, 0, 0}, 8.5f},
      {"center is scaled and rotated",
       {.shape = BoxShape{{0.5f, 0.5f, 0.5f}}, .center = {0, 2, 0}},
       zToX,
       {1, 2, 1},
       {-10, 0, 0},
       {1, 0, 0},
       5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PhysicsWorld w;
    const ColliderId id = w.addCollider(c.desc);
    ASSERT_TRUE(w.setTransform(id, {0, 0, 0}, c.rotation, c.scale));
    const std::optional<RayHit> hit = w.rayCast(c.origin, c.direction, 100, kAllLayers);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, c.distance, 2e-3f);
  }
}

TEST_F(PhysicsWorldTest, RayCastRejectsAZeroDirection) {
  volume({0, 0, 5});
  // A zero vector cannot be normalized, so the cast finds nothing and warns, although a volume
  // lies nearby.
  EXPECT_FALSE(world.rayCast({0, 0, 0}, {0, 0, 0}, 100, kAllLayers));
  EXPECT_TRUE(log.containsWarning("direction"));
}

TEST_F(PhysicsWorldTest, OverlapPoint2DUsesTheXYProjection) {
  // Far apart in z on purpose: z must not matter.
  const ColliderId button = add(SphereShape{1}, {0, 0, -500}, false, 5);
  const glm::quat diamond = glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 0, 1));
  const ColliderId panel = world.addCollider({.shape = BoxShape{{1, 1, 1}}, .layer = 6});
  ASSERT_TRUE(world.setTransform(panel, {5, 0, 800}, diamond));
  const ColliderId back = add(BoxShape{{1, 1, 1}}, {5, 0, 0}, true, 6);  // same spot, behind

  struct Case {
    glm::vec2 point;
    uint32_t mask;
    std::optional<ColliderId> expected;
  };
  // The button's second point is 1.13 from its centre, beyond radius 1. At {5.9, 0.9} the offsets
  // add up to 1.8, past the diamond's 1.41, so the lookup must go on to the square behind instead
  // of stopping at the panel's bounds.
  const Case cases[] = {
      {{0.5f, 0.5f}, kAllLayers, button},
      {{0.8f, 0.8f}, kAllLayers, std::nullopt},  // outside the circle, inside its square
      {{0.5f, 0.5f}, layerBit(6), std::nullopt},
      {{5, 1.3f}, kAllLayers, panel},            // the diamond's top corner reaches 1.41
      {{5, 0.5f}, layerBit(6), panel},           // in both: the one nearer +z wins
      {{5.9f, 0.9f}, layerBit(6), back},         // outside the diamond, inside the square
      {{-3, 0}, kAllLayers, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "(" << c.point.x << ", " << c.point.y << ")");
    EXPECT_EQ(world.overlapPoint2D(c.point, c.mask), c.expected);
  }
}

// --- Rigid bodies and hinges ------------------------------------------------------------------

TEST_F(PhysicsWorldTest, MassDecidesWhetherABodyFalls) {
  // Mass zero makes a body static, so gravity leaves it where it is.
  const BodyId crate = world.addRigidBody(BoxShape{{0.5f, 0.5f, 0.5f}}, 0.0f, {{0, 10, 0}});
  ASSERT_TRUE(crate.valid());
  EXPECT_EQ(world.mass(crate), 0.0f);
  for (int i = 0; i < 60; ++i) world.stepDynamics(1.0f / 60.0f);
  EXPECT_FLOAT_EQ(world.bodyPose(crate)->position.y, 10.0f);

  // The body has been in the world all along; giving it mass must make it fall without being added
  // again.
  ASSERT_TRUE(world.setMass(crate, 2.0f));
  EXPECT_EQ(world.mass(crate), 2.0f);
  for (int i = 0; i < 60; ++i) world.stepDynamics(1.0f / 60.0f);
  // Free fall gives 10 - 4.905 = 5.095. Stepping at 1/60 lands slightly off the exact curve, which
  // the tolerance of 0.2 covers.
  EXPECT_NEAR(world.bodyPose(crate)->position.y, 10.0f - 0.5f * 9.81f, 0.2f);  // one second of free fall
  EXPECT_LT(world.linearVelocity(crate)->y, -9.0f);

  // Set in mid-fall: the speed of over 9 must not carry the now static body any further.
  ASSERT_TRUE(world.setMass(crate, 0.0f));
  const float stoppedAt = world.bodyPose(crate)->position.y;
  for (int i = 0; i < 30; ++i) world.stepDynamics(1.0f / 60.0f);
  EXPECT_FLOAT_EQ(world.bodyPose(crate)->position.y, stoppedAt);

  EXPECT_FALSE(world.setMass(crate, -1.0f));
  EXPECT_FALSE(world.setMass(crate, std::numeric_limits<float>::quiet_NaN()));
  // A refused mass leaves the earlier one in force.
  EXPECT_EQ(world.mass(crate), 0.0f);
  EXPECT_EQ(log.count("setMass ignored"), 2);
}

TEST_F(PhysicsWorldTest, BodyComesToRestOnAStaticBody) {
  world.addRigidBody(BoxShape{{5, 0.5f, 5}}, 0.0f, {{0, -0.5f, 0}});
  const BodyId crate = world.addRigidBody(SphereShape{0.5f}, 1.0f, {{0, 3, 0}});
  for (int i = 0; i < 180; ++i) world.stepDynamics(1.0f / 60.0f);
  // The ground's top is at -0.5 + 0.5 = 0, so the ball's centre rests one radius above it.
  EXPECT_NEAR(world.bodyPose(crate)->position.y, 0.5f, 0.05f);
}

// Bodies at rest fall asleep and the world skips its step; anything that moves one must wake it.
TEST_F(PhysicsWorldTest, BodyAsleepOnTheGroundFallsAgainWhenLifted) {
  world.addRigidBody(BoxShape{{5, 0.5f, 5}}, 0.0f, {{0, -0.5f, 0}});
  const BodyId crate = world.addRigidBody(SphereShape{0.5f}, 1.0f, {{0, 3, 0}});
  for (int i = 0; i < 300; ++i) world.stepDynamics(1.0f / 60.0f);  // rests, then sleeps
  ASSERT_NEAR(world.bodyPose(crate)->position.y, 0.5f, 0.05f);
  ASSERT_TRUE(world.setBodyPose(crate, {{0, 3, 0}}));
  for (int i = 0; i < 30; ++i) world.stepDynamics(1.0f / 60.0f);
  // Half a second of falling covers about 1.2 and brings the ball to about 1.8; one left asleep
  // would still hang at 3.
  EXPECT_LT(world.bodyPose(crate)->position.y, 2.5f);
}

// Adds a spool of mass 1 on a hinge to the world of the base fixture, so each hinge test starts
// from the same body at rest.
class HingeTest : public PhysicsWorldTest {
 protected:
  // A spool lying with its local z (the hinge axis) along world -y, hinged at its centre.
  void SetUp() override {
    spool = world.addRigidBody(CapsuleShape{0.5f, 2.0f}, 1.0f, {{1, 2, 3}, tilt});
    // Pivot and axis are in the body's own space. The axis has length 2, so the hinge must accept
    // one that is not normalized.
    hinge = world.addHinge(spool, {0, 0, 0}, {0, 0, 2});
    ASSERT_TRUE(hinge.valid());
  }
  // Takes the part of the world angular velocity that lies along the hinge axis. The starting tilt
  // serves throughout because the hinge keeps that axis fixed; the body must still exist, as the
  // result is dereferenced unchecked.
  float spin() const { return glm::dot(*world.angularVelocity(spool), tilt * glm::vec3(0, 0, 1)); }
  void run(float seconds) {
    // Adding 0.5 rounds to the nearest whole step, so 0.25 seconds gives 15 steps even if the
    // product falls just short.
    for (int i = 0; i < int(seconds * 60.0f + 0.5f); ++i) world.stepDynamics(1.0f / 60.0f);
  }

  const glm::quat tilt = glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0));
  BodyId spool;
  HingeId hinge;
};

TEST_F(HingeTest, MotorSpinsTheBodyAboutItsAxisAtTheTargetSpeed) {
  ASSERT_TRUE(world.setMotor(hinge, {.targetVelocity = 80, .force = 50, .freeSpin = false}));
  run(1.0f);
  EXPECT_NEAR(spin(), 80.0f, 2.0f);
  // The angle is in radians and keeps counting past full turns: one second at 80 gives nearly 80,
  // less what is lost while speeding up.
  const float angle = world.hingeAngle(hinge);
  EXPECT_GT(angle, 60.0f);
  EXPECT_LT(angle, 85.0f);
  run(0.25f);
  // A quarter second at 80 radians per second adds 20.
  EXPECT_NEAR(world.hingeAngle(hinge) - angle, 20.0f, 1.5f);
  // The pivot holds: gravity does not pull the spool off its hinge.
  const Pose pose = *world.bodyPose(spool);
  EXPECT_NEAR(glm::length(pose.position - glm::vec3(1, 2, 3)), 0.0f, 0.01f);

  ASSERT_TRUE(world.setMotor(hinge, {.targetVelocity = -80, .force = 50, .freeSpin = false}));
  run(1.0f);
  EXPECT_NEAR(spin(), -80.0f, 2.0f);
}

TEST_F(HingeTest, FreeSpinStopsDrivingTheBody) {
  ASSERT_TRUE(world.setMotor(hinge, {.targetVelocity = 80, .force = 50, .freeSpin = true}));
  run(1.0f);
  // The target of 80 is set but must have no effect while the hinge spins freely.
  EXPECT_NEAR(spin(), 0.0f, 0.5f);

  ASSERT_TRUE(world.setMotor(hinge, {.targetVelocity = 80, .force = 50, .freeSpin = false}));
  run(1.0f);
  // Coasting keeps the speed it had; a driven motor would pull it to -200.
  ASSERT_TRUE(world.setMotor(hinge, {.targetVelocity = -200, .force = 50, .freeSpin = true}));
  run(1.0f);
  EXPECT_GT(spin(), 60.0f);

  // A free hinge still remembers its target and force, so reading the motor back returns what was
  // last set.
  const HingeMotor m = world.motor(hinge);
  EXPECT_EQ(m.targetVelocity, -200.0f);
  EXPECT_EQ(m.force, 50.0f);
  EXPECT_TRUE(m.freeSpin);
}

TEST_F(HingeTest, SpoolHeldAtRestSleepsAndANewTargetStillDrivesIt) {
  const HingeMotor hold{.targetVelocity = 0, .force = 50, .freeSpin = false};
  // A controller re-sends its unchanged motor every frame; the spool must still answer a new one.
  for (int i = 0; i < 300; ++i) {
    // Setting the same motor again must succeed even once the spool has come to rest.
    ASSERT_TRUE(world.setMotor(hinge, hold));
    world.stepDynamics(1.0f / 60.0f);
  }
  EXPECT_NEAR(spin(), 0.0f, 0.5f);
  ASSERT_TRUE(world.setMotor(hinge, {.targetVelocity = 80, .force = 50, .freeSpin = false}));
  run(1.0f);
  // If the new target did not wake the resting spool, it would stay near zero here.
  EXPECT_NEAR(spin(), 80.0f, 2.0f);
}

// The force limits how quickly the motor can change the speed, so after a second the spool turns,
// but far below its target of 80.
TEST_F(HingeTest, WeakMotorCannotReachItsTarget) {
  ASSERT_TRUE(world.setMotor(hinge, {.targetVelocity = 80, .force = 0.01f, .freeSpin = false}));
  run(1.0f);
  EXPECT_GT(spin(), 0.5f);
  EXPECT_LT(spin(), 20.0f);
}

TEST_F(HingeTest, RemovingTheBodyRemovesItsHinges) {
  ASSERT_TRUE(world.removeRigidBody(spool));
  log.clear();
  EXPECT_FALSE(world.setMotor(hinge, {.targetVelocity = 80, .force = 50, .freeSpin = false}));
  EXPECT_EQ(world.hingeAngle(hinge), 0.0f);
  EXPECT_FALSE(world.bodyPose(spool));
  EXPECT_FALSE(world.addHinge(spool, {0, 0, 0}, {0, 1, 0}).valid());
  // One warning each from setMotor, hingeAngle, bodyPose and addHinge. Stale ids give harmless
  // results: an angle of 0, no pose, an invalid hinge.
  EXPECT_EQ(log.count("was removed or never added"), 4);
  // The world must still step after the body has taken its hinge with it; a constraint left behind
  // would refer to a body that is gone.
  world.stepDynamics(1.0f / 60.0f);
}

TEST_F(HingeTest, BadHingeInputIsRejected) {
  EXPECT_FALSE(world.addHinge(spool, {0, 0, 0}, {0, 0, 0}).valid());
  EXPECT_FALSE(world.setMotor(hinge, {.targetVelocity = 80, .force = -1, .freeSpin = false}));
  // A new hinge spins freely until told otherwise, and the refused call changes none of its
  // settings, not even the valid ones.
  EXPECT_TRUE(world.motor(hinge).freeSpin);
  EXPECT_EQ(log.lines().size(), 2u);
}

}  // namespace
}  // namespace fc
