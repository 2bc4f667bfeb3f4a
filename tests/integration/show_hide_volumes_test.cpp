// The show/hide volumes of the real levels: a crew member carrying a second-floor thing down
// passes out of view at the stairs, where an "ando" volume hides what it carries, and back
// into view, where a "hiendo" volume shows it again before the exit.
#include <gtest/gtest.h>

#include <set>

#include "game/crew/worker_controller.h"
#include "tests/support/real_level.h"

namespace fc {
namespace {

TEST(ShowHideVolumesTest, ThingsCarriedDownAreHiddenOutOfViewAndShownAgainBeforeTheExit) {
  for (const auto& [level, firstFloor] : {std::pair{1, 9}, std::pair{2, 14}, std::pair{3, 16}}) {
    SCOPED_TRACE("level " + std::to_string(level));
    // The mother rescued: the crew works on the second floor.
    test::RealLevel game({{"gamelevel", level}, {"numItemRobbed", firstFloor + 1}, {"levelWorker", 3}});
    ASSERT_TRUE(game.booted());
    AllWorkerController& lm = game.level();
    std::set<SceneObject*> hidden, shownAgain, deliveredHidden;
    game.run(240, [&] {
      for (const ObjectRef& member : lm.ListWorker) {
        SceneObject* carried = member ? member->childOrNull(1) : nullptr;
        if (!carried || !member->getComponent<WorkerController>()->haveitem) continue;
        if (!carried->activeSelf()) hidden.insert(carried);
        else if (hidden.count(carried)) shownAgain.insert(carried);
      }
      for (SceneObject* thing : hidden)
        if (thing->parent() == lm.endpos.get() && !shownAgain.count(thing)) deliveredHidden.insert(thing);
      return shownAgain.size() >= 3;
    });
    EXPECT_GE(shownAgain.size(), 3u) << hidden.size() << " things hidden on the way";
    EXPECT_TRUE(deliveredHidden.empty()) << deliveredHidden.size() << " things reached the exit still hidden";
  }
}

}  // namespace
}  // namespace fc
