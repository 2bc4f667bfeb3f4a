// Saved values no play could have written, as one table: each is put into a fresh data
// folder's store, then the real content is played by the player bot in-process for a minute
// of game time. The game must come up in a level and play (a crew member appears, money is
// credited or an upgrade bought), never show a balance that is not a finite amount of 0 or
// more, say at most one warning line about the value, and leave a record in the store that
// the next start can use.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/autoplay_bot.h"
#include "bench/level_fixture.h"
#include "game/economy/all_button_script.h"
#include "game/level/all_worker_controller.h"
#include "platform/ads/ad_network.h"
#include "platform/analytics/analytics_sdk.h"
#include "platform/clock/local_clock.h"
#include "platform/core/engine.h"
#include "tests/support/store_files.h"
#include "platform/core/headless_runner.h"
#include "platform/core/log.h"
#include "platform/prefs/prefs_access.h"
#include "platform/prefs/prefs_store.h"
#include "platform/ui/text.h"

namespace fc {
namespace {

namespace fs = std::filesystem;

constexpr double kPlaySeconds = 60;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr const char* kYearAhead = "<a year from now>";  // stands for the exit time written at run time

using Stored = std::variant<int, double, std::string>;  // the store's int, float and string kinds

struct BadValue {
  const char* name;
  const char* key;  // nullptr: a good record only
  Stored value;
};

void PrintTo(const BadValue& c, std::ostream* os) { *os << c.name; }

const BadValue kBadValues[] = {
    {"good_record", nullptr, 0},
    {"level_negative", "gamelevel", -5},
    {"level_zero", "gamelevel", 0},
    {"level_past_the_build_list", "gamelevel", 1000000},
    {"level_int_max", "gamelevel", INT_MAX},
    {"money_nan", "moneyTotal", kNaN},  // SQLite keeps NaN as NULL
    {"money_plus_infinity", "moneyTotal", kInf},
    {"money_minus_infinity", "moneyTotal", -kInf},
    {"money_negative", "moneyTotal", -250.0},
    {"money_past_float_range", "moneyTotal", 1e300},
    {"money_as_text", "moneyTotal", std::string("lots")},
    {"delivered_past_the_take_order", "numItemRobbed", 1000000},
    {"delivered_int_max", "numItemRobbed", INT_MAX},
    {"delivered_negative", "numItemRobbed", -3},
    {"strength_negative", "levelStreng", -5},
    {"strength_zero", "levelStreng", 0},
    {"strength_huge", "levelStreng", 1000000},
    {"strength_int_max", "levelStreng", INT_MAX},
    {"speed_negative", "levelSpeed", -5},
    {"speed_int_max", "levelSpeed", INT_MAX},
    {"squad_negative", "levelWorker", -1},
    {"squad_zero", "levelWorker", 0},
    {"squad_huge", "levelWorker", 1000},
    {"squad_int_max", "levelWorker", INT_MAX},
    {"exit_time_garbage", "exittime", std::string("garbage")},
    {"exit_time_empty", "exittime", std::string("")},
    {"exit_time_a_year_ahead", "exittime", std::string(kYearAhead)},
    {"exit_time_as_number", "exittime", 12345},
    {"music_state_unknown", "musicState", 7},
    {"sound_state_negative", "soundState", -1},
    {"sound_state_as_text", "soundState", std::string("on")},
};

// Writes the value under its key as the store's own rows look, bypassing the store's checks.
void writeRaw(const fs::path& dir, const char* key, const Stored& value) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((dir / "prefs.db").c_str(), &db), SQLITE_OK);
  sqlite3_stmt* stmt = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO prefs(key, kind, value) VALUES(?1, ?2, ?3)", -1, &stmt, nullptr),
            SQLITE_OK);
  sqlite3_bind_text(stmt, 1, key, -1, SQLITE_TRANSIENT);
  sqlite3_bind_int(stmt, 2, static_cast<int>(value.index()));
  if (const int* i = std::get_if<int>(&value)) sqlite3_bind_int(stmt, 3, *i);
  if (const double* d = std::get_if<double>(&value)) sqlite3_bind_double(stmt, 3, *d);
  if (const std::string* s = std::get_if<std::string>(&value)) {
    const std::string text = *s == kYearAhead ? formatLocalTime(localClock().now() + 365 * 86400.0) : *s;
    sqlite3_bind_text(stmt, 3, text.c_str(), -1, SQLITE_TRANSIENT);
  }
  EXPECT_EQ(sqlite3_step(stmt), SQLITE_DONE) << sqlite3_errmsg(db);
  sqlite3_finalize(stmt);
  sqlite3_close(db);
}

// A player's record from a few minutes into level 1, which the bad value then replaces.
void saveGoodRecord(const fs::path& dir) {
  PrefsStore store;
  ASSERT_TRUE(store.open(dir.string()));
  PrefsStore::Group group(store);
  store.setFloat("moneyTotal", 120);
  store.setInt("numItemRobbed", 2);
  store.setInt("gamelevel", 1);
  store.setInt("levelStreng", 2);
  store.setInt("levelSpeed", 2);
  store.setInt("levelWorker", 2);
  store.setString("exittime", formatLocalTime(localClock().now() - 600));
  store.setInt("musicState", 0);
  store.setInt("soundState", 0);
  ASSERT_TRUE(group.commit());
}

struct Play {
  bool levelCameUp = false;
  bool crewAppeared = false;
  bool moneyCredited = false;
  int purchases = 0;
  std::vector<std::string> badBalances;  // what the game held or showed when it was not a balance
  std::vector<std::string> warnings;
};

bool isBalanceText(const std::string& text) {
  return !text.empty() && text.find_first_of("-ni") == std::string::npos;  // no minus, nan or inf
}

Play play(const fs::path& dir) {
  Play out;
  PrefsStore store;
  store.open(dir.string());
  setPrefs(&store);
  analytics::setAnalyticsFolder(dir.string());
  LogCapture log;
  {
    Engine engine;
    HeadlessRunner runner(engine);
    if (bench::bootIntoLevel(engine, runner, bench::buildList())) {
      AutoplayBot& bot = engine.system<AutoplayBot>();
      bot.output = [&](const std::string& line) {
        if (line.find("bought") != std::string::npos) ++out.purchases;
      };
      float lastMoney = -1;
      while (engine.time.now < kPlaySeconds) {
        runner.step();
        const AllWorkerController* level = AllWorkerController::Instance;
        if (!level) continue;
        out.levelCameUp = true;
        out.crewAppeared = out.crewAppeared || !level->ListWorker.empty();
        const float money = level->moneyTotal;
        if (!(money >= 0) || std::isinf(money)) out.badBalances.push_back(std::to_string(money));
        if (lastMoney >= 0 && money > lastMoney) out.moneyCredited = true;
        lastMoney = money;
        const AllButtonScript* hud = AllButtonScript::Instance;
        if (const Text* t = hud ? hud->moneytxt.get() : nullptr; t && !isBalanceText(t->text()))
          out.badBalances.push_back("shown '" + t->text() + "'");
      }
    }
    engine.notifyQuit();  // the app's way out: the level saves its record
  }
  for (const LogLine& line : log.lines())
    if (line.level == LogLevel::Warning) out.warnings.push_back(line.text);
  setPrefs(nullptr);
  analytics::setAnalyticsFolder("");
  ads::resetNetwork();
  return out;
}

class BadStoredValuesTest : public ::testing::TestWithParam<BadValue> {
 protected:
  void SetUp() override {
    dir_ = test::makeScratchDir("bad_stored_values_test");
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override { test::removeScratchDir(dir_); }
  fs::path dir_;
};

TEST_P(BadStoredValuesTest, GamePlaysOnWithSaneValuesAndAtMostOneWarning) {
  const BadValue& c = GetParam();
  saveGoodRecord(dir_);
  if (c.key) writeRaw(dir_, c.key, c.value);
  ASSERT_FALSE(HasFatalFailure());

  const Play p = play(dir_);
  EXPECT_TRUE(p.levelCameUp);
  EXPECT_TRUE(p.crewAppeared);
  EXPECT_TRUE(p.moneyCredited || p.purchases > 0) << "nothing was earned or bought in " << kPlaySeconds << " s";
  EXPECT_TRUE(p.badBalances.empty()) << ::testing::PrintToString(p.badBalances);
  EXPECT_LE(p.warnings.size(), c.key ? 1u : 0u) << ::testing::PrintToString(p.warnings);

  // What the next start reads.
  PrefsStore store;
  ASSERT_TRUE(store.open(dir_.string()));
  const int scenes = static_cast<int>(bench::buildList().size());
  EXPECT_GE(store.getInt("gamelevel", -1), 1);
  EXPECT_LT(store.getInt("gamelevel", -1), scenes);
  const float money = store.getFloat("moneyTotal", -1);
  EXPECT_TRUE(money >= 0 && std::isfinite(money)) << money;
  const int delivered = store.getInt("numItemRobbed", -1);
  EXPECT_TRUE(delivered >= 0 && delivered < 1000) << delivered;
  for (const char* key : {"levelStreng", "levelSpeed"}) {
    const int level = store.getInt(key, -1);
    EXPECT_TRUE(level >= 1 && level < 100000) << key << " " << level;
  }
  const int squad = store.getInt("levelWorker", -1);
  EXPECT_TRUE(squad >= 1 && squad <= AllButtonScript::kSquadMaxLevel) << squad;
  const std::optional<double> exit = parseLocalTime(store.getString("exittime", ""));
  ASSERT_TRUE(exit.has_value()) << store.getString("exittime", "");
  // The exit time never moves backwards (a clock set back must not earn offline money), so one
  // a year ahead stays until the clock has passed it.
  if (std::string_view(c.name) == "exit_time_a_year_ahead") {
    EXPECT_GT(*exit, localClock().now() + 364 * 86400.0);
  } else {
    EXPECT_LE(*exit, localClock().now() + 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Values, BadStoredValuesTest, ::testing::ValuesIn(kBadValues),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace fc
