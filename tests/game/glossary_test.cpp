// docs/glossary.md explains every identifier the game registers (component types, their
// fields and operations, its timed routines) that is not plain English: an identifier with a
// word outside the plain vocabulary below (a Vietnamese word, a misspelling, a run-together
// name like "tapspeedup") must appear there in backticks, letter for letter.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Compares the names registered in the game's sources with the backticked names in
// docs/glossary.md. The sources are only read as text: one function collects the registered names,
// another collects the glossary's, and plain() decides which names need an entry by splitting them
// into words and looking those up in the vocabulary. A name that is neither plain nor in the
// glossary fails the test. The content directory lies directly under the source root, so its
// parent is where both searches begin.
const fs::path kSourceRoot = fs::path(FIRECREW_CONTENT_DIR) / "..";

// A file that cannot be opened gives an empty string and no error. A missing glossary therefore
// shows up as every name that is not plain being reported.
std::string readFile(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Words that read plainly in a name (numbers and single letters too).
const std::set<std::string> kPlainWords = {
    "above", "active", "ad", "ads", "again", "agent", "alert", "all", "amount", "anchor", "anim", "animator", "arc",
    "at", "attachment", "auto", "available", "away", "back", "badge", "bar", "between", "boost", "booster", "bounds",
    "boy", "build", "button", "buy", "cable", "camera", "cannon", "carrying", "changing", "check", "color",
    "controller", "converter", "cooldown", "count", "current", "data", "debug", "delay", "distance", "drag",
    "earning", "effect", "energy", "extend", "fail", "fill", "filter", "final", "finger", "fingers", "finish",
    "fire", "fires", "first", "fit", "flame", "flicker", "floor", "fly", "flying", "game", "generate", "generator",
    "get", "girl", "go", "handler", "helper", "hide", "in", "income", "interaction", "interactive", "is", "item",
    "joint", "keep", "label", "last", "layer", "level", "list", "load", "loading", "main", "manager", "margin",
    "mark", "max", "min", "mom", "money", "moving", "nav", "new", "next", "normal", "not", "nozzle", "num",
    "object", "of", "offline", "offset", "out", "pan", "parent", "path", "platform", "play", "pool", "pooling",
    "popup", "pos", "position", "press", "process", "progress", "pulley", "pulleys", "put", "rate", "re", "resize",
    "reward", "rise", "rotate", "routine", "runtime", "save", "saved", "scale", "scene", "screen", "script",
    "sensitivity", "set", "setup", "show", "speed", "spool", "squad", "start", "stop", "tag", "take", "target",
    "template", "time", "to", "total", "touch", "truck", "type", "unit", "up", "video", "visualize", "wait",
    "water", "width", "worker", "workers", "x", "y", "zoom", "zooming", "swipe", "instantiate", "mouse", "pop",
    "coin", "burst", "hints", "run", "gain", "note", "round", "pointer", "earned", "half"};

// "RewardVideoGetx2Speed" -> reward, video, get, x, 2, speed; "tapspeedup" stays one word.
std::vector<std::string> wordsOf(const std::string& identifier) {
  // Puts a space before an x that a digit follows. Without it the lower-case run in "Getx2" would
  // be read as the single word "getx".
  const std::string spaced = std::regex_replace(identifier, std::regex("x(\\d)"), " x$1");
  // The first alternative takes a run of capitals but leaves the last one to a lower-case word
  // that follows, so "GETMoney" gives "GET" and "Money". Underscores match nothing and simply
  // separate words, as in "MAX_ZOOM".
  static const std::regex word("[A-Z]+(?![a-z])|[A-Z]?[a-z]+|[0-9]+");
  std::vector<std::string> words;
  // The iterator points into the string it searches, so spaced has to be a named variable that
  // outlives the loop.
  for (std::sregex_iterator it(spaced.begin(), spaced.end(), word), end; it != end; ++it) {
    std::string w = it->str();
    // tolower() is undefined for negative values, hence the cast to unsigned char first.
    for (char& c : w) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    words.push_back(w);
  }
  return words;
}

// A word passes if it is in the vocabulary, is a number or is a single letter. Digits are always
// split into words of their own, so looking at the first character is enough to spot a number.
bool plain(const std::string& identifier) {
  for (const std::string& w : wordsOf(identifier))
    if (!kPlainWords.count(w) && !std::isdigit(static_cast<unsigned char>(w[0])) && w.size() > 1) return false;
  return true;
}

// Every name the game's sources register or run as a routine.
std::set<std::string> registeredIdentifiers() {
  // Each alternative has its own capture group: a component's type, the quoted name of a field or
  // method, and the name of a timed routine's function.
  static const std::regex registered(
      R"(FC_REGISTER_COMPONENT\((\w+)\)|\.(?:field|method)\("(\w+)\"|TimedRoutine\s+(\w+)\()");
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(kSourceRoot / "game")) {
    const std::string ext = entry.path().extension().string();
    if (ext != ".cpp" && ext != ".h") continue;
    const std::string text = readFile(entry.path());
    // Group 0 is the whole match, so the names start at group 1, and only the group of the
    // alternative that matched is set.
    for (std::sregex_iterator it(text.begin(), text.end(), registered), end; it != end; ++it)
      for (size_t group = 1; group < it->size(); ++group)
        if ((*it)[group].matched) names.insert((*it)[group].str());
  }
  return names;
}

std::set<std::string> glossaryIdentifiers() {
  const std::string text = readFile(kSourceRoot / "docs" / "glossary.md");
  // Takes whatever stands between two backticks, identifier or not. Extra entries do no harm,
  // because the set is only used for lookups.
  static const std::regex ticked("`([^`]+)`");
  std::set<std::string> names;
  for (std::sregex_iterator it(text.begin(), text.end(), ticked), end; it != end; ++it) names.insert((*it)[1].str());
  return names;
}

TEST(GlossaryTest, EveryIdentifierTheGameRegistersThatIsNotPlainEnglishIsExplained) {
  const std::set<std::string> registered = registeredIdentifiers();
  // An almost empty scan would leave nothing to check and let the test pass, so a minimum count is
  // required first.
  ASSERT_GT(registered.size(), 100u) << "the game's sources were not found under " << kSourceRoot;
  const std::set<std::string> explained = glossaryIdentifiers();
  // Gathers every missing name, so one run lists them all.
  std::string missing;
  for (const std::string& name : registered)
    if (!plain(name) && !explained.count(name)) missing += " " + name;
  EXPECT_TRUE(missing.empty()) << "not in docs/glossary.md:" << missing;
}

// "AutoHiden" fails on its second word alone, while "tapspeedup" has no capital to split at and is
// looked up whole.
TEST(GlossaryTest, NamesAreSplitIntoTheirWords) {
  struct Case {
    const char* identifier;
    bool plain;
  };
  for (Case c : {Case{"RewardVideoGetx2Speed", true}, Case{"MAX_ZOOM", true}, Case{"tapspeedup", false},
                 Case{"ThoiGianCongTien", false}, Case{"AutoHiden", false}, Case{"moneyTotal", true}})
    EXPECT_EQ(plain(c.identifier), c.plain) << c.identifier;
}

}  // namespace
