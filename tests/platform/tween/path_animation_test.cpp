// PathAnimation: play, pause, restart, complete, loops, and its scene-file registration.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/type_registry.h"
#include "platform/tween/path_animation.h"
#include "tests/platform/tween/field_reader.h"

namespace fc {
namespace {

// Drives a PathAnimation through an engine stepped by hand in quarter seconds and compares where
// the object stands with distances worked out from the path. PathProbe is the receiver of the end
// action, and its count shows how often a path really ended. Two tests stand apart from the
// fixture: one examines the curve on its own, the other fills a PathAnimation from JSON through
// FieldReader and checks the operations it registers.
class PathProbe : public Component {
 public:
  int arrivals = 0;
  void Arrived() { ++arrivals; }
};
FC_REGISTER_COMPONENT(PathProbe) { type.method("Arrived", &PathProbe::Arrived); }

class PathAnimationTest : public ::testing::Test {
 protected:
  // Builds a straight path of 10 units in 1 second, so x grows by 2.5 per step. The carrier sits
  // at 100 to keep local and world positions apart. Autoplay is turned off before the first step,
  // since that step is where the component starts.
  void SetUp() override {
    carrier = engine.createObject("Carrier");
    carrier->setLocalPosition({100, 0, 0});
    mover = engine.createObject("Mover", carrier);
    path = mover->addComponent<PathAnimation>();
    path->autoplay = false;
    path->waypoints = {{10, 0, 0}};
    path->duration = 1;
    probe = engine.createObject("Probe")->addComponent<PathProbe>();
    path->onComplete = ActionBinding(Handle<Component>(probe), probe->typeInfo()->findMethod("Arrived"));
    engine.step(0.25f);  // start
  }
  // Runs whole frames of 0.25 s, a value a float holds exactly, so repeated steps add up without
  // drift.
  void run(float seconds) {
    for (int i = 0, n = static_cast<int>(std::lround(seconds / 0.25f)); i < n; ++i) engine.step(0.25f);
  }
  float x() const { return mover->localPosition().x; }

  Engine engine;
  SceneObject* carrier = nullptr;
  SceneObject* mover = nullptr;
  PathAnimation* path = nullptr;
  PathProbe* probe = nullptr;
};

TEST_F(PathAnimationTest, PlayPauseRestartAndCompleteRunTheEndActionOncePerEnd) {
  EXPECT_FALSE(path->isPlaying()) << "no autoplay";
  path->play();
  run(0.25f);
  EXPECT_FLOAT_EQ(x(), 2.5f);
  EXPECT_FLOAT_EQ(mover->position().x, 102.5f) << "waypoints are in the parent's space";
  path->pause();
  run(0.5f);
  EXPECT_FLOAT_EQ(x(), 2.5f);
  EXPECT_FALSE(path->isPlaying());
  // Play after pause continues from 2.5 and does not begin again.
  path->play();
  run(0.25f);
  EXPECT_FLOAT_EQ(x(), 5.0f);
  path->restart();
  // No step lies between restart and this check, so the object must be put back at once. The next
  // lines show that it also keeps playing.
  EXPECT_FLOAT_EQ(x(), 0.0f) << "restart goes back to where the path began";
  run(0.25f);
  EXPECT_FLOAT_EQ(x(), 2.5f);
  path->complete();
  EXPECT_FLOAT_EQ(x(), 10.0f);
  EXPECT_FALSE(path->isPlaying());
  EXPECT_EQ(probe->arrivals, 1);
  // Completing a path that has already ended must not run the end action again.
  path->complete();
  run(1);
  EXPECT_EQ(probe->arrivals, 1);

  path->play();  // an ended path plays again from the beginning
  EXPECT_FLOAT_EQ(x(), 0.0f);
  run(1);
  EXPECT_FLOAT_EQ(x(), 10.0f);
  EXPECT_EQ(probe->arrivals, 2);
  run(1);
  EXPECT_EQ(probe->arrivals, 2);
}

// Disabling keeps both the place and the playing state: once enabled again, the path goes on from
// 2.5 to 5 without another play().
TEST_F(PathAnimationTest, DisabledPathStaysWhereItIs) {
  path->play();
  run(0.25f);
  path->setEnabled(false);
  run(0.5f);
  EXPECT_FLOAT_EQ(x(), 2.5f);
  path->setEnabled(true);
  run(0.25f);
  EXPECT_FLOAT_EQ(x(), 5.0f);
}

TEST_F(PathAnimationTest, LoopingClosedPathComesBackToItsStartAndNeverEnds) {
  // With the start point the loop is 40 units long, run in 2 s, so 20 units per second: 0.5 s
  // reaches the first corner, 2 s is back at the start, and 0.75 s more is 15 units, halfway up
  // the second side. The points are changed after the component has started, so play() has to pick
  // up the new ones.
  path->waypoints = {{10, 0, 0}, {10, 10, 0}, {0, 10, 0}};  // a square of side 10 with the start
  path->closed = true;
  path->loop = true;
  path->duration = 2;
  path->play();
  run(0.5f);
  EXPECT_LT(glm::length(mover->localPosition() - glm::vec3(10, 0, 0)), 1e-4f);
  run(1.5f);
  EXPECT_LT(glm::length(mover->localPosition()), 1e-4f);
  run(0.75f);
  EXPECT_LT(glm::length(mover->localPosition() - glm::vec3(10, 5, 0)), 1e-4f);
  EXPECT_TRUE(path->isPlaying());
  EXPECT_EQ(probe->arrivals, 0);
}

TEST(PathCurve, SmoothCurvePassesThroughItsPointsAtEvenSpeed) {
  PathCurve curve;
  curve.build({{0, 0, 0}, {5, 5, 0}, {10, 0, 0}}, false, true);
  EXPECT_EQ(curve.at(0), glm::vec3(0, 0, 0));
  EXPECT_LT(glm::length(curve.at(1) - glm::vec3(10, 0, 0)), 1e-4f);
  EXPECT_LT(glm::length(curve.at(0.5f) - glm::vec3(5, 5, 0)), 1e-3f) << "symmetric curve: the middle point";
  // Equal fractions cover equal distances.
  const float a = glm::length(curve.at(0.2f) - curve.at(0.1f));
  // Compares a stretch near the start with one near the middle. These are straight chords, not
  // lengths along the curve, hence the tolerance of 2% of a tenth of the curve.
  const float b = glm::length(curve.at(0.5f) - curve.at(0.4f));
  EXPECT_NEAR(a, b, 0.02f * curve.length() / 10);
}

TEST(PathAnimationRegistration, ReadsFromSceneFieldsAndExposesItsOperations) {
  Engine engine;
  SceneObject* o = engine.createObject("Lift");
  // The action's "." target resolves to this object, which therefore needs a component with the
  // operation Arrived.
  o->addComponent<PathProbe>();
  PathAnimation path;
  // Inside namespace fc this means fc::testing; Google Test's own namespace is written ::testing
  // in these files.
  testing::FieldReader reader(o);
  const Json json = Json::parse(R"({"waypoints": [[0, 2, 0], [1, 2, 0]], "duration": 3, "closed": true,
      "smooth": true, "ease": "InOutSine", "autoplay": false, "loop": true,
      "onComplete": {"target": ".", "call": "Arrived"}})");
  ASSERT_TRUE(reader.read(json, path)) << reader.errors().front();
  EXPECT_EQ(path.waypoints.size(), 2u);
  EXPECT_EQ(path.duration, 3.0f);
  EXPECT_TRUE(path.closed && path.smooth && path.loop && !path.autoplay);
  EXPECT_EQ(path.ease, Ease::InOutSine);
  EXPECT_TRUE(path.onComplete.bound());
  const TypeInfo* info = TypeRegistry::instance().find("PathAnimation");
  ASSERT_NE(info, nullptr);
  // The registered operation names are capitalised, unlike the C++ methods, and scene files use
  // these spellings.
  for (const char* op : {"Play", "Pause", "Restart", "Complete"}) EXPECT_NE(info->findMethod(op), nullptr) << op;
}

}  // namespace
}  // namespace fc
