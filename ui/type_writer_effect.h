#pragma once
// TypeWriterEffect: reveals a text in a Text widget one 16-bit text unit at a time, in real
// time (unaffected by the time scale), after an initial pause.
//
// A reveal of n units shows n + 1 texts: the empty one first, then 1, 2, ... n units, each
// held for `delay` seconds; isTyping clears one `delay` after the full text appears.
// Units are UTF-16 code units of the UTF-8 text (one per byte for ASCII, two for a
// character beyond the Basic Multilingual Plane); a cut inside such a pair shows the text up
// to the character before it. The last created instance registers itself in `instance`.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/routine.h"

namespace fc {

class Text;

/// Byte length of the first i UTF-16 units of `utf8`, for i = 0 .. unit count. Bytes that
/// are not valid UTF-8 count as one unit each.
std::vector<std::size_t> utf16CutPoints(std::string_view utf8);

class TypeWriterEffect : public Component {
 public:
  static inline Handle<TypeWriterEffect> instance;

  /// Seconds between two reveal steps.
  float delay = 0.05f;
  /// The part shown so far.
  std::string currentText;
  bool isTyping = false;
  Handle<Text> currentDialogue;
  std::string currentFullText;

  /// Abandons a running reveal where it stands and starts a new one after `delay` seconds.
  void startShowingText(Text* dialogue, std::string fullText, float delay);
  /// Ends the reveal and shows the full text of the last one.
  void showAllText();
  /// The reveal routine; normally started through startShowingText.
  TimedRoutine showText(Handle<Text> dialogue, std::string fullText, float delayTime);

  void onCreate() override;
};

}  // namespace fc
