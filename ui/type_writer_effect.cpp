/*
 * Reveals a string step by step in a Text widget. utf16CutPoints works out the byte length of each
 * step beforehand, and the showText routine walks those lengths with a real-time wait after each
 * one. Starting a reveal or skipping to its end first stops all of this component's routines, so
 * two reveals never write in turn.
 */
#include "ui/type_writer_effect.h"

#include "platform/core/type_registry.h"
#include "platform/ui/text.h"

namespace fc {

FC_REGISTER_COMPONENT(TypeWriterEffect) {
  type.field("delay", &TypeWriterEffect::delay)
      .field("currentText", &TypeWriterEffect::currentText)
      .field("isTyping", &TypeWriterEffect::isTyping)
      .field("currentDialogue", &TypeWriterEffect::currentDialogue)
      .field("currentFullText", &TypeWriterEffect::currentFullText)
      .method("showAllText", &TypeWriterEffect::showAllText);
}

std::vector<std::size_t> utf16CutPoints(std::string_view s) {
  std::vector<std::size_t> cuts{0};
  std::size_t i = 0;
  while (i < s.size()) {
    const auto lead = static_cast<unsigned char>(s[i]);
    // The lead byte's high bits give the sequence length; 0 marks a byte that cannot start a
    // character.
    std::size_t len = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    bool valid = len != 0 && i + len <= s.size();
    for (std::size_t k = 1; valid && k < len; ++k) valid = (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
    if (!valid) len = 1;
    // Four-byte characters are surrogate pairs: the cut between the halves keeps neither.
    if (valid && len == 4) cuts.push_back(i);
    i += len;
    cuts.push_back(i);
  }
  // For example, "a" gives {0, 1}, a two-byte character alone gives {0, 2}, and a four-byte one
  // gives {0, 0, 4}.
  return cuts;
}

void TypeWriterEffect::onCreate() { instance = this; }

void TypeWriterEffect::startShowingText(Text* dialogue, std::string fullText, float initialDelay) {
  stopAllRoutines();
  startRoutine(showText(dialogue, std::move(fullText), initialDelay));
}

void TypeWriterEffect::showAllText() {
  stopAllRoutines();
  // The stopped routine never reaches its own last line, so the flag is cleared here.
  isTyping = false;
  if (currentDialogue) currentDialogue->setText(currentFullText);
}

TimedRoutine TypeWriterEffect::showText(Handle<Text> dialogue, std::string fullText, float delayTime) {
  isTyping = true;
  currentDialogue = dialogue;
  // Stored before the first wait, so showAllText has the new text even during the initial pause.
  currentFullText = fullText;
  co_await RealSeconds{delayTime};
  for (std::size_t cut : utf16CutPoints(fullText)) {
    currentText = fullText.substr(0, cut);
    if (dialogue) dialogue->setText(currentText);
    co_await RealSeconds{delay};
  }
  isTyping = false;
}

}  // namespace fc
