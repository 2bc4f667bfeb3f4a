// Ease curves against values worked out by hand from the published equations.
#include <gtest/gtest.h>

#include "platform/core/type_registry.h"
#include "platform/tween/ease.h"

namespace fc {
namespace {

// Pins the ease curves in two ways: sample points compared with values computed by hand, and rules
// that must hold for each registered curve. The first test feeds the table through applyEase; the
// second takes its list of curves from the type registry, so a newly registered curve gets the
// end-point checks without being added to the table.
struct EaseCase {
  Ease ease;
  float t;
  float expected;
};

// InOut curves are sampled at a quarter or three quarters because they all give 0.5 in the middle.
// InOutQuad at 0.25 is 2 * 0.25 * 0.25 = 0.125. OutBounce at 1 / 2.75 is the first touch of the
// end value: 7.5625 / (2.75 * 2.75) = 1.
const EaseCase kCases[] = {
    {Ease::Linear, 0.3f, 0.3f},
    {Ease::InSine, 0.5f, 0.29289322f},      {Ease::OutSine, 0.5f, 0.70710678f},
    {Ease::InOutSine, 0.25f, 0.14644661f},  {Ease::InQuad, 0.5f, 0.25f},
    {Ease::OutQuad, 0.5f, 0.75f},           {Ease::InOutQuad, 0.25f, 0.125f},
    {Ease::InOutQuad, 0.75f, 0.875f},       {Ease::InCubic, 0.5f, 0.125f},
    {Ease::OutCubic, 0.5f, 0.875f},         {Ease::InOutCubic, 0.25f, 0.0625f},
    {Ease::InQuart, 0.5f, 0.0625f},         {Ease::OutQuart, 0.5f, 0.9375f},
    {Ease::InOutQuart, 0.25f, 0.03125f},    {Ease::InQuint, 0.5f, 0.03125f},
    {Ease::OutQuint, 0.5f, 0.96875f},       {Ease::InOutQuint, 0.25f, 0.015625f},
    {Ease::InExpo, 0.5f, 0.03125f},         {Ease::OutExpo, 0.5f, 0.96875f},
    {Ease::InOutExpo, 0.25f, 0.015625f},    {Ease::InCirc, 0.5f, 0.13397460f},
    {Ease::OutCirc, 0.5f, 0.86602540f},     {Ease::InOutCirc, 0.25f, 0.06698730f},
    // Back dips below 0 / overshoots past 1 by the 1.70158 factor.
    {Ease::InBack, 0.5f, -0.0876975f},      {Ease::OutBack, 0.5f, 1.0876975f},
    {Ease::InOutBack, 0.25f, -0.0996818f},  {Ease::InOutBack, 0.75f, 1.0996818f},
    // Elastic rings past its ends.
    {Ease::InElastic, 0.5f, -0.015625f},    {Ease::OutElastic, 0.5f, 1.015625f},
    {Ease::OutElastic, 0.1f, 1.25f},        {Ease::InOutElastic, 0.25f, 0.0119694f},
    {Ease::InBounce, 0.5f, 0.234375f},      {Ease::OutBounce, 0.5f, 0.765625f},
    {Ease::OutBounce, 1 / 2.75f, 1.0f},     {Ease::InOutBounce, 0.25f, 0.1171875f},
};

TEST(Ease, SamplePointsMatchTheEquations) {
  for (const EaseCase& c : kCases)
    EXPECT_NEAR(applyEase(c.ease, c.t), c.expected, 2e-6f) << easeName(c.ease) << " at t=" << c.t;
}

TEST(Ease, EveryRegisteredCurveStartsAtZeroEndsAtOneAndInOutCurvesCrossTheMiddle) {
  const EnumInfo* info = TypeRegistry::instance().findEnum(typeid(Ease));
  ASSERT_NE(info, nullptr);
  // Fails when a curve is added to the enum count but not registered, or the other way round.
  ASSERT_EQ(static_cast<int>(info->values.size()), kEaseCount);
  for (const auto& [name, value] : info->values) {
    const Ease e = static_cast<Ease>(value);
    EXPECT_EQ(name, easeName(e));
    // Exact, not near: the plain InExpo formula 2^(10t - 10) gives about 0.001 at 0, so the ends
    // need to be handled apart from the formula.
    EXPECT_EQ(applyEase(e, 0), 0.0f) << name;
    EXPECT_EQ(applyEase(e, 1), 1.0f) << name;
    EXPECT_EQ(applyEase(e, -0.5f), 0.0f) << name << " clamps below 0";
    EXPECT_EQ(applyEase(e, 1.5f), 1.0f) << name << " clamps above 1";
    // Picks the curves by the prefix of their registered name, so the naming pattern matters here.
    if (name.rfind("InOut", 0) == 0) {
      EXPECT_NEAR(applyEase(e, 0.5f), 0.5f, 1e-6f) << name;
    }
  }
}

}  // namespace
}  // namespace fc
