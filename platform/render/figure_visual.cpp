/*
 * Turns an animation state and the time spent in it into a posed person made of scaled primitive
 * shapes. poseFor maps the state's name to joint angles without touching any object; appendShapes
 * fetches state and time from a player, asks for the pose and chains matrices from the object's
 * transform to the hips and on to each limb. Nothing is kept between calls, so the same state,
 * time and fields give the same figure. The registration at the end publishes the fields by name.
 */
#include "platform/render/figure_visual.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/scene_object.h"
#include "platform/core/type_registry.h"

namespace fc {

// Names are compared exactly, case included, and an unmatched one ends in the standing branch.
// Fields a branch leaves alone keep FigurePose's defaults, such as an armSpread of 8 degrees.
FigurePose poseFor(const std::string& s, float t, float stride) {
  FigurePose p;
  // stride is an angular speed: at 10, a full left-right cycle takes 2π / 10, about 0.63 seconds.
  const float swing = std::sin(t * stride);
  // Legs swing in opposition and each arm goes against the leg of its own side. With legAmp 38 and
  // swing 1, the left leg is at 38 degrees, the right at -38, and only the trailing right knee
  // bends, by 30.4.
  auto walk = [&](float legAmp, float armAmp) {
    p.leftLeg = legAmp * swing;
    p.rightLeg = -legAmp * swing;
    p.leftKnee = std::max(0.0f, -swing) * legAmp * 0.8f;
    p.rightKnee = std::max(0.0f, swing) * legAmp * 0.8f;
    p.leftArm = -armAmp * swing;
    p.rightArm = armAmp * swing;
    // The hips are highest as the legs pass each other (swing 0) and back at rest height when they
    // are furthest apart.
    p.lift = 0.02f * std::abs(std::cos(t * stride));
  };
  if (s == "chay") {
    walk(38, 40);
    p.bodyPitch = 10;
  } else if (s == "walk") {
    walk(22, 18);
  } else if (s == "be do cam 2 tay") {
    walk(28, 0);
    // Fixed arm angles have to follow walk(), which writes both arms even with an amplitude of 0.
    p.leftArm = p.rightArm = 80;
  } else if (s == "be do nho cam 1 tay") {
    walk(28, 25);
    // Only the right arm is overridden; the left keeps the swing walk() gave it.
    p.rightArm = 75;
  } else if (s == "chay do tay") {
    walk(30, 0);
    p.leftArm = p.rightArm = 165;
    p.armSpread = 16;
  } else if (s == "cam binh cuu hoa") {
    p.leftLeg = 14;
    p.rightLeg = -12;
    p.leftArm = 70 + 4 * std::sin(t * 9);
    p.rightArm = 60 + 4 * std::sin(t * 9);
    p.bodyPitch = 6;
  } else if (s == "day nga") {
    p.leftLeg = 20;
    p.rightLeg = -25;
    // Ramps up over 0.3 seconds and then holds: at 0.15 seconds the arms are at 42.5 degrees and
    // the body at 9.
    float push = std::min(1.0f, t / 0.3f);
    p.leftArm = p.rightArm = 85 * push;
    p.bodyPitch = 18 * push;
  } else if (s == "bi day nga") {
    // Falls at a steady rate for 0.6 seconds and stays down: halfway, the body is at -35 degrees
    // and the arms at 75.
    float fall = std::min(1.0f, t / 0.6f);
    p.bodyPitch = -70 * fall;
    p.leftArm = p.rightArm = 150 * fall;
    p.armSpread = 30;
    p.leftLeg = 30 * fall;
    p.rightLeg = 10 * fall;
  } else if (s == "om dau ra ngoai") {
    walk(20, 0);
    p.leftArm = p.rightArm = 150;
    p.armSpread = 28;
    p.headTilt = 12;
  } else if (s == "ngoi om dau") {
    p.leftLeg = p.rightLeg = 85;
    p.leftKnee = p.rightKnee = 85;
    p.lift = -0.28f;
    p.leftArm = p.rightArm = 150;
    p.armSpread = 28;
    p.headTilt = 18;
  } else if (s == "Cuuthuong") {
    p.leftLeg = 70;
    p.rightLeg = 10;
    p.leftKnee = 110;
    p.rightKnee = 100;
    p.lift = -0.25f;
    // Runs between 0 and 1, so the arms move between 60 and 80 degrees in step with the body's 25
    // to 33.
    float pump = 0.5f + 0.5f * std::sin(t * 8);
    p.leftArm = p.rightArm = 60 + 20 * pump;
    p.bodyPitch = 25 + 8 * pump;
  } else if (s == "nam") {
    p.bodyPitch = -90;
    p.lift = 0.1f;
    p.leftArm = p.rightArm = 10;
  } else if (s == "be") {
    p.leftLeg = p.rightLeg = 60;
    p.leftKnee = p.rightKnee = 70;
    p.leftArm = p.rightArm = 50;
  } else {
    // Standing, breathing a little.
    p.leftArm = 3 * std::sin(t * 2);
    p.rightArm = -3 * std::sin(t * 2);
  }
  return p;
}

namespace {

glm::mat4 rotX(glm::mat4 m, float degrees) { return glm::rotate(m, glm::radians(degrees), glm::vec3(1, 0, 0)); }
glm::mat4 rotZ(glm::mat4 m, float degrees) { return glm::rotate(m, glm::radians(degrees), glm::vec3(0, 0, 1)); }

// The size is scaled in last and only into the stored matrix, so joints chained from `m` don't
// inherit it.
void push(std::vector<ShapeInstance>& out, ShapeKind kind, const glm::mat4& m, glm::vec3 size, glm::vec4 color,
          float emissive = 0) {
  out.push_back({kind, glm::scale(m, size), color, emissive});
}

}  // namespace

void FigureVisual::appendShapes(std::vector<ShapeInstance>& out) const {
  // A set `animator` wins over the object's own player. With neither, the figure stands still in
  // "idle" at time 0.
  const AnimationPlayer* player = animator ? animator.get() : object().getComponent<AnimationPlayer>();
  // A named local because `state` may refer to it for the rest of the function.
  const std::string idle = "idle";
  const std::string& state = player ? player->currentState() : idle;
  const float t = player ? player->stateTime() : 0.0f;
  const FigurePose p = poseFor(state, t, stride);

  const float h = height;
  const float u = h / 1.8f;  // proportions are laid out for a 1.8-unit person
  glm::mat4 root = object().localToWorld();
  // Pitching the whole body turns it about the hips, so a figure pushed over falls backwards.
  glm::mat4 hips = glm::translate(root, glm::vec3(0, (0.9f + p.lift * 1.8f) * u, 0));
  // Legs, chest, arms and head all chain from this matrix, so pitch and roll turn the whole
  // figure. Sitting, with a lift of -0.28, puts the hips of a 1.8-unit person at 0.9 - 0.504 =
  // 0.396.
  hips = rotZ(rotX(hips, p.bodyPitch), p.bodyRoll);

  // Legs hang from the hips; each has a thigh and a shin so knees can bend.
  const glm::vec4 boots{0.15f, 0.13f, 0.12f, 1};
  for (int side = -1; side <= 1; side += 2) {
    float legAngle = side < 0 ? p.leftLeg : p.rightLeg;
    float knee = side < 0 ? p.leftKnee : p.rightKnee;
    // A positive turn about x carries a hanging limb backwards, so the forward leg angle is
    // negated here, while the knee below, which bends back, is not.
    glm::mat4 hip = rotX(glm::translate(hips, glm::vec3(0.12f * side * u, 0, 0)), -legAngle);
    push(out, ShapeKind::Capsule, glm::translate(hip, glm::vec3(0, -0.22f * u, 0)), glm::vec3(0.2f, 0.48f, 0.2f) * u,
         uniformColor);
    // The knee joint chains from the hip before the thigh's own offset, so shin and boot follow
    // both angles.
    glm::mat4 kneeM = rotX(glm::translate(hip, glm::vec3(0, -0.44f * u, 0)), knee);
    push(out, ShapeKind::Capsule, glm::translate(kneeM, glm::vec3(0, -0.2f * u, 0)), glm::vec3(0.18f, 0.44f, 0.18f) * u,
         uniformColor);
    push(out, ShapeKind::Box, glm::translate(kneeM, glm::vec3(0, -0.43f * u, 0.04f * u)), glm::vec3(0.2f, 0.1f, 0.3f) * u,
         boots);
  }

  // Body with a reflective stripe.
  glm::mat4 chest = glm::translate(hips, glm::vec3(0, 0.3f * u, 0));
  push(out, ShapeKind::Box, chest, glm::vec3(0.5f, 0.62f, 0.32f) * u, uniformColor);
  // Slightly wider and deeper than the chest, so its faces don't coincide with the chest's. Its
  // glow of 0.25 stays under kCasterEmissive.
  push(out, ShapeKind::Box, glm::translate(chest, glm::vec3(0, -0.12f * u, 0)), glm::vec3(0.52f, 0.07f, 0.34f) * u,
       trimColor, 0.25f);

  // Arms from the shoulders; 0 hangs down, positive swings forward, 180 points up.
  for (int side = -1; side <= 1; side += 2) {
    float armAngle = side < 0 ? p.leftArm : p.rightArm;
    glm::mat4 shoulder = glm::translate(hips, glm::vec3(0.32f * side * u, 0.56f * u, 0));
    // Spread is applied outside the swing, so it moves a hanging arm outwards but a raised one
    // inwards. At 150 degrees of swing and 28 of spread, the hand on the +x side goes from x =
    // 0.32 to about 0.08, close to the head.
    shoulder = rotZ(shoulder, p.armSpread * side);
    shoulder = rotX(shoulder, -armAngle);
    push(out, ShapeKind::Capsule, glm::translate(shoulder, glm::vec3(0, -0.27f * u, 0)), glm::vec3(0.15f, 0.58f, 0.15f) * u,
         uniformColor);
    push(out, ShapeKind::Sphere, glm::translate(shoulder, glm::vec3(0, -0.58f * u, 0)), glm::vec3(0.13f) * u, skinColor);
  }

  // Head with eyes (+z is the face), and a helmet or, without one, hair in helmetColor.
  glm::mat4 head = rotX(glm::translate(hips, glm::vec3(0, 0.82f * u, 0)), p.headTilt);
  push(out, ShapeKind::Sphere, head, glm::vec3(0.3f) * u, skinColor);
  const glm::vec4 eyes{0.12f, 0.1f, 0.1f, 1};
  for (int side = -1; side <= 1; side += 2)
    push(out, ShapeKind::Sphere, glm::translate(head, glm::vec3(0.06f * side * u, 0.01f * u, 0.135f * u)),
         glm::vec3(0.045f) * u, eyes);
  if (helmet) {
    push(out, ShapeKind::Sphere, glm::translate(head, glm::vec3(0, 0.07f * u, -0.01f * u)), glm::vec3(0.34f, 0.26f, 0.36f) * u,
         helmetColor);
    push(out, ShapeKind::Cylinder, glm::translate(head, glm::vec3(0, 0.04f * u, 0)), glm::vec3(0.42f, 0.03f, 0.44f) * u,
         helmetColor);
  } else {
    push(out, ShapeKind::Sphere, glm::translate(head, glm::vec3(0, 0.05f * u, -0.03f * u)), glm::vec3(0.32f, 0.26f, 0.32f) * u,
         helmetColor);
  }
}

// The strings are separate from the member names, so renaming a member doesn't change the name it
// is registered under.
FC_REGISTER_COMPONENT(FigureVisual) {
  type.field("animator", &FigureVisual::animator)
      .field("height", &FigureVisual::height)
      .field("uniformColor", &FigureVisual::uniformColor)
      .field("trimColor", &FigureVisual::trimColor)
      .field("skinColor", &FigureVisual::skinColor)
      .field("helmetColor", &FigureVisual::helmetColor)
      .field("helmet", &FigureVisual::helmet)
      .field("stride", &FigureVisual::stride);
}

}  // namespace fc
