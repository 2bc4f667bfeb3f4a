#pragma once
// SelectScene: two fixed scene switches for controls. Each starts a background load of its
// build index (2: level 2, 3: level 3) that replaces the loaded scenes; an index missing from
// the build list is refused by the engine with one warning.
// Operations for scene files: LoadScene1, LoadScene2.
#include "platform/core/component.h"

namespace fc {

class SelectScene : public Component {
 public:
  static constexpr int kScene1BuildIndex = 2;
  static constexpr int kScene2BuildIndex = 3;

  void LoadScene1();
  void LoadScene2();
};

}  // namespace fc
