#include "game/level/building_times.h"

#include <gtest/gtest.h>

#include "platform/prefs/prefs_access.h"
#include "platform/prefs/prefs_store.h"

namespace fc {
namespace {

TEST(BuildingTimesTest, EachClearingIsComparedWithTheBestOfItsBuildingWhichOnlyAFasterOneReplaces) {
  PrefsStore store;
  setPrefs(&store);
  struct Case {
    int building;
    float seconds;
    const char* line;
    float best;  // stored after it
  };
  const Case cases[] = {
      {1, 260.4f, "Time 04:20", 260.4f},               // the first clearing is the best so far
      {1, 275, "Time 04:35 \u00b7 best 04:20", 260.4f},  // slower: the best stays
      {2, 300, "Time 05:00", 300},                     // each building has its own
      {1, 201, "Time 03:21 \u00b7 new best!", 201},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(recordBuildingTime(c.building, c.seconds), c.line);
    EXPECT_EQ(store.getFloat(bestTimeKey(c.building), 0), c.best);
  }
  setPrefs(nullptr);
}

}  // namespace
}  // namespace fc
