/*
 * Builds a cable's links from template copies: an end attachment, a zigzag of pulleys and a second
 * end attachment. Generate checks its references and the count before it instantiates anything,
 * then fills a local list and moves it into the Cable in one go, so a refused call leaves the
 * existing links alone. onCreate has to fetch the Cable first, because Generate reaches it through
 * that handle.
 */
#include "game/scene/runtime_cable_generator.h"

#include <string>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/type_registry.h"
#include "platform/physics/rigid_body.h"

namespace fc {

FC_REGISTER_COMPONENT(RuntimeCableGenerator) {
  type.field("cable", &RuntimeCableGenerator::cable)
      .field("pulleyTemplate", &RuntimeCableGenerator::pulleyTemplate)
      .field("attachmentTemplate", &RuntimeCableGenerator::attachmentTemplate)
      .field("numPulleys", &RuntimeCableGenerator::numPulleys)
      .method("Generate", &RuntimeCableGenerator::Generate);
}

namespace {
const glm::vec3 kEndAnchor{0, 0.5f, 0};
const glm::vec3 kFirstPulley{0.5f, 3, 0};
const glm::vec3 kStepDown{1, -3, 0};   // after an odd link
const glm::vec3 kStepUp{1, 3, 0};      // after an even link
const glm::vec3 kLastEndDrop{0, -10, 0};
}  // namespace

void RuntimeCableGenerator::onCreate() {
  cable = object().getComponent<Cable>();
  Generate();
}

void RuntimeCableGenerator::Generate() {
  const std::string who = "RuntimeCableGenerator '" + object().name() + "'";
  Cable* target = cable.get();
  if (!target) {
    log::warn(who + ": needs a Cable on the same object; nothing built");
    return;
  }
  SceneObject* pulley = pulleyTemplate.get();
  SceneObject* end = attachmentTemplate.get();
  if (!pulley || !end) {
    log::warn(who + ": pulleyTemplate and attachmentTemplate must both be set; the cable keeps its own links");
    return;
  }
  if (numPulleys < 2) {
    log::warn(who + ": numPulleys must be at least 2 (two ends), got " + std::to_string(numPulleys) +
              "; nothing built");
    return;
  }

  Engine& eng = engine();
  bool warnedNoBody = false;
  auto bodyOf = [&](SceneObject& copy) {
    CableBody* body = copy.getComponent<CableBody>();
    // The flag lives for one Generate call, so a template without a body is reported once and not
    // for every copy.
    if (!body && !warnedNoBody) {
      warnedNoBody = true;
      log::warn(who + ": template '" + copy.name() + "' needs a CableBody; its links are left without a body");
    }
    return Handle<CableBody>(body);
  };

  CableLink blank;
  blank.orientation = false;  // a fresh link is all zero / false
  std::vector<CableLink> links(static_cast<size_t>(numPulleys), blank);
  // The count includes both ends. With 2 the pulley loop does not run, and the second end is
  // placed straight below kFirstPulley, at (0.5, -7, 0).
  const size_t last = links.size() - 1;

  SceneObject* first = eng.instantiate(*end, glm::vec3(0), end->localRotation());
  // Set on the copy, so the template and the second end keep their own mass.
  if (Rigidbody* rb = first->getComponent<Rigidbody>()) rb->setMass(kFirstEndMass);
  links[0].body = bodyOf(*first);
  links[0].type = CableLinkType::Attachment;
  links[0].outAnchor = kEndAnchor;

  glm::vec3 p = kFirstPulley;
  // With numPulleys 5 the pulleys land at (0.5, 3, 0), (1.5, 0, 0) and (2.5, 3, 0). The last step
  // leaves p at (3.5, 0, 0), which puts the second end at (3.5, -10, 0).
  for (size_t i = 1; i < last; ++i) {
    SceneObject* copy = eng.instantiate(*pulley, p, pulley->localRotation());
    CableLink& link = links[i];
    link.body = bodyOf(*copy);
    link.type = CableLinkType::Rolling;
    // True for the lower pulleys, which have even indices, and false for the upper ones.
    link.orientation = i % 2 == 0;
    p += i % 2 == 1 ? kStepDown : kStepUp;
  }

  SceneObject* lastEnd = eng.instantiate(*end, p + kLastEndDrop, end->localRotation());
  links[last].body = bodyOf(*lastEnd);
  links[last].type = CableLinkType::Attachment;
  links[last].inAnchor = kEndAnchor;

  target->links = std::move(links);
}

}  // namespace fc
