// TypeWriterEffect: reveal steps in real time, restarting and completing a reveal, and the
// 16-bit text units it cuts at.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/ui/text.h"
#include "ui/type_writer_effect.h"

namespace fc {
namespace {

// Steps a TypeWriterEffect through its reveals in real time and reads the text widget after each
// step. A reveal waits out its initial pause, shows the empty text, and then adds one letter per
// 0.05 s delay; isTyping falls one delay after the last letter. One writer serves two widgets, so
// a new reveal can be checked against the one it replaces. The last test checks the byte positions
// at which UTF-8 text may be cut.
struct TypeWriterTest : ::testing::Test {
  TypeWriterTest() {
    SceneObject* o = engine.createObject("Dialogue");
    writer = o->addComponent<TypeWriterEffect>();
    first = engine.createObject("First")->addComponent<Text>();
    second = engine.createObject("Second")->addComponent<Text>();
    engine.setTimeScale(0);  // every wait is real time
  }
  Engine engine;
  TypeWriterEffect* writer = nullptr;
  Text* first = nullptr;
  Text* second = nullptr;
};

TEST_F(TypeWriterTest, RevealsOneLetterPerDelayAfterTheInitialPause) {
  first->setText("old");
  writer->startShowingText(first, "abc", 0.2f);
  EXPECT_TRUE(writer->isTyping);
  engine.step(0.15f);
  EXPECT_EQ(first->text(), "old") << "still in the initial pause";
  // Completes the 0.2 s pause; the old text gives way to the empty first stage, and letters follow
  // from the next step.
  engine.step(0.05f);
  std::vector<std::string> shown{first->text()};
  for (int i = 0; i < 3; ++i) {
    engine.step(0.05f);
    shown.push_back(first->text());
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"", "a", "ab", "abc"}));
  EXPECT_TRUE(writer->isTyping) << "ends one delay after the full text";
  engine.step(0.05f);
  EXPECT_FALSE(writer->isTyping);
  EXPECT_EQ(writer->currentText, "abc");
}

TEST_F(TypeWriterTest, EmptyTextShowsOnceAndEndsAfterPausePlusDelay) {
  first->setText("old");
  writer->startShowingText(first, "", 0.1f);
  engine.step(0.1f);
  EXPECT_EQ(first->text(), "");
  EXPECT_TRUE(writer->isTyping);
  // 0.1 s of pause and one 0.05 s delay: empty text still has its one stage to show.
  engine.step(0.05f);
  EXPECT_FALSE(writer->isTyping);
}

TEST_F(TypeWriterTest, StartingAgainAbandonsTheRunningReveal) {
  writer->startShowingText(first, "hello", 0);
  // Even with no pause the first step shows only the empty text, so three steps reach "he".
  for (int i = 0; i < 3; ++i) engine.step(0.05f);
  ASSERT_EQ(first->text(), "he");
  writer->startShowingText(second, "xyz", 0);
  for (int i = 0; i < 10; ++i) engine.step(0.05f);
  EXPECT_EQ(first->text(), "he") << "the old widget keeps its partial text";
  EXPECT_EQ(second->text(), "xyz");
  EXPECT_EQ(writer->currentDialogue.get(), second);
}

TEST_F(TypeWriterTest, ShowAllTextCompletesAtOnce) {
  writer->startShowingText(first, "hello", 0);
  engine.step(0.05f);
  writer->showAllText();
  EXPECT_EQ(first->text(), "hello");
  EXPECT_FALSE(writer->isTyping);
  // The old reveal would have shown "h" in this step.
  engine.step(0.05f);
  EXPECT_EQ(first->text(), "hello") << "the reveal does not resume";
}

TEST_F(TypeWriterTest, LastCreatedInstanceRegisters) {
  EXPECT_EQ(TypeWriterEffect::instance.get(), writer);
  auto* later = engine.createObject("Later")->addComponent<TypeWriterEffect>();
  EXPECT_EQ(TypeWriterEffect::instance.get(), later);
}

TEST(Utf16CutPoints, CountsSixteenBitUnitsOfUtf8) {
  struct Case {
    std::string text;
    // Entry i is the number of bytes to keep for the first i units, beginning with 0 for none. For
    // a🔥! the list is 0, 1, 1, 5, 6: after two units only half of the pair is reached, so the cut
    // stays at 1 and no character is split.
    std::vector<std::size_t> cuts;
  };
  const Case cases[] = {
      {"", {0}},
      {"abc", {0, 1, 2, 3}},
      {"\xC3\xA9t\xC3\xA9", {0, 2, 3, 5}},              // été: two-byte letters are one unit
      {"\xE6\x97\xA5\xE6\x9C\xAC", {0, 3, 6}},          // 日本
      {"a\xF0\x9F\x94\xA5!", {0, 1, 1, 5, 6}},          // a🔥!: a surrogate pair is two units
      {"\xFF" "a\xC3", {0, 1, 2, 3}},                   // stray bytes count one each
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(utf16CutPoints(c.text), c.cuts);
  }
}

}  // namespace
}  // namespace fc
