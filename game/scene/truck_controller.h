#pragma once
// TruckController: drives the fire truck into place when the scene starts: its world x eases
// to kParkX over kDriveSeconds (out-circular). Place the truck off to the side in the scene.
#include "platform/core/component.h"

namespace fc {

class TruckController : public Component {
 public:
  static constexpr float kParkX = -3.0f;        ///< world x where the truck stops
  static constexpr float kDriveSeconds = 1.0f;

  void onStart() override;
};

}  // namespace fc
