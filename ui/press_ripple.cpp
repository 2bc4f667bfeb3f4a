/*
 * Draws press feedback from a fixed pool of ring images built at start. Each frame turns a press
 * on the scene or the Space key into a call to rippleAt, which takes the next ring, resets it and
 * starts two tweens, one growing the object and one fading the image; the fade's completion hides
 * the ring again.
 */
#include "ui/press_ripple.h"

#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/core/type_registry.h"
#include "platform/input/input.h"
#include "platform/tween/tween_system.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"

namespace fc {

FC_REGISTER_COMPONENT(PressRipple) { type.field("color", &PressRipple::color).field("size", &PressRipple::size); }

void PressRipple::onStart() {
  for (int i = 0; i < kRings; ++i) {
    SceneObject* o = engine().createObject("Ring", &object());
    Image* ring = o->addComponent<Image>();
    ring->setSprite(SpriteKind::Ring);
    // Rings must not catch the pointer, or one still fading could count as a widget under the next
    // press.
    ring->setRaycastTarget(false);
    if (RectTransform* rt = o->getComponent<RectTransform>()) rt->setSizeDelta({size, size});
    o->setActive(false);
    rings_.emplace_back(ring);
  }
}

void PressRipple::onFrame() {
  const Input& input = engine().input;
  if (input.pointerDown() && !input.isPointerOverWidget(input.touchCount() > 0 ? input.touch(0).fingerId : -1))
    rippleAt(input.pointerPosition());
  if (input.keyPressed(Key::Space)) rippleAt(input.screenSize() * 0.5f);
}

void PressRipple::rippleAt(glm::vec2 screen) {
  // Also keeps the modulo below from dividing by zero.
  if (rings_.empty()) return;
  Image* ring = rings_[static_cast<size_t>(next_)].get();
  next_ = (next_ + 1) % static_cast<int>(rings_.size());
  if (!ring) return;
  SceneObject& o = ring->object();
  // With four rings, a fifth quick press reuses one that may still be running. Its old tweens must
  // go first, or the earlier fade's completion would hide the new ripple halfway. Scale is tweened
  // on the object and colour on the image, hence two calls.
  tweens().cancelAll(&o);
  tweens().cancelAll(ring);
  o.setActive(true);
  o.setPosition(glm::vec3(screen, 0.0f));
  o.setLocalScale(glm::vec3(kStartScale));
  ring->setColor(color);
  tweens().scale(&o, 1.0f, kSeconds).ease(Ease::OutQuad);
  // Only alpha differs from the start colour, so the ring keeps its hue while it fades.
  glm::vec4 clear = color;
  clear.a = 0;
  ObjectRef ref(&o);
  tweens()
      .tweenValue(Handle<Component>(ring), [ring] { return ring->color(); }, [ring](glm::vec4 c) { ring->setColor(c); },
                  clear, kSeconds)
      .ease(Ease::InQuad)
      .onComplete([ref] {
        if (SceneObject* r = ref.get()) r->setActive(false);
      });
}

}  // namespace fc
