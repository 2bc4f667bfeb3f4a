/*
 * Shows a line of text and fades it out on a single countdown, left_, which say refills and
 * onFrame runs down until it switches the object off.
 */
#include "game/economy/gain_note.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/type_registry.h"
#include "platform/ui/text.h"

namespace fc {

FC_REGISTER_COMPONENT(GainNote) {}

namespace {

void setAlpha(SceneObject& o, float alpha) {
  if (Text* t = o.getComponent<Text>()) {
    glm::vec4 c = t->color();
    c.a = alpha;
    t->setColor(c);
  }
}

}  // namespace

void GainNote::say(const std::string& text) {
  if (Text* t = object().getComponent<Text>()) t->setText(text);
  left_ = kShowSeconds + kFadeSeconds;
  setAlpha(object(), 1);
  object().setActive(true);
}

void GainNote::onFrame() {
  if (left_ <= 0) return;
  left_ -= engine().time.delta;
  if (left_ <= 0) {
    object().setActive(false);
    return;
  }
  // The cap keeps it opaque until the last kFadeSeconds; 0.25 s left gives 0.5.
  setAlpha(object(), std::min(1.0f, left_ / kFadeSeconds));
}

}  // namespace fc
