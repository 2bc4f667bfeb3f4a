/*
 * Sets the active flag of one object, which is looked up again on every call, so a changed target
 * counts from the next call; Toggle flips the object's own flag.
 */
#include "ui/object_switch.h"

#include "platform/core/type_registry.h"

namespace fc {

SceneObject* ObjectSwitch::targetObject() const { return target ? target.get() : &object(); }
void ObjectSwitch::Show() { targetObject()->setActive(true); }
void ObjectSwitch::Hide() { targetObject()->setActive(false); }
void ObjectSwitch::Toggle() {
  SceneObject* o = targetObject();
  o->setActive(!o->activeSelf());
}

FC_REGISTER_COMPONENT(ObjectSwitch) {
  type.field("target", &ObjectSwitch::target)
      .method("Show", &ObjectSwitch::Show)
      .method("Hide", &ObjectSwitch::Hide)
      .method("Toggle", &ObjectSwitch::Toggle);
}

}  // namespace fc
