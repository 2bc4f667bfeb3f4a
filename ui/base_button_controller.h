#pragma once
// BaseButtonController: the abstract pressable widget. It finds the Image on its own object
// at creation, holds one click action, and hears the pointer through PointerHandler
// (enter, exit, down, up, click; all empty here).
//
// The UI system delivers pointer events to the topmost interactive widget under the pointer:
// the object needs an enabled Image with raycastTarget (the default) or a Button, and a
// RectTransform inside an active Canvas (an Image adds the RectTransform itself). A Button on
// the same object that is not interactable keeps press, release and click away from it.
#include <functional>

#include "platform/core/handle.h"
#include "platform/ui/pointer_handler.h"
#include "ui/behavior_controller.h"

namespace fc {

class Image;

class BaseButtonController : public BehaviorController, public PointerHandler {
 public:
  using CallBackClick = std::function<void()>;

  ~BaseButtonController() override = 0;

  /// The Image on the same object, found at creation (empty if there is none).
  Handle<Image> imgButton;
  /// Runs on click; empty until OnClick gives one.
  CallBackClick callBackClick;

  /// Stores the action; an empty one keeps the action stored before.
  void OnClick(CallBackClick _callBackClick);

  void onCreate() override;
};

}  // namespace fc
