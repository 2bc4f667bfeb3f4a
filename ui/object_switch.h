#pragma once
// ObjectSwitch: shows, hides or toggles one object — what a popup's open and close buttons bind.
#include "platform/core/component.h"
#include "platform/core/scene_object.h"

namespace fc {

class ObjectSwitch : public Component {
 public:
  ObjectRef target;  ///< the object switched; empty: this component's own object

  void Show();
  void Hide();
  void Toggle();

 private:
  SceneObject* targetObject() const;
};

}  // namespace fc
