#pragma once
// ChaosInvariants: what must hold in every frame of a game, however it is played. The chaos
// player checks them after each frame's logic and stops at the first one broken:
//   "gamelevel"  the stored level and the level manager's only move on to the next level
//                (never past it, never back) except at a start over the player meant (the
//                final card's Play again, or a new game from an empty store); a
//                level that comes up is the next one, or at boot the stored one;
//   "round"      the stored round moves on by one at the final card's Play again and
//                otherwise never changes (a new game from an empty store is round 1);
//   "popup"      every popup or card that is open has, within kPopupSeconds, closed or had
//                one of its own controls reachable by a press (hit-tested at its centre); a
//                bare layer (a popup with nothing in it) counts any reachable control over it;
//   "cleared"    a level reaches its cleared state within clearBound() of coming up;
//   "money"      the balance is finite and never negative;
//   "log"        no warning line is logged;
//   "record"     after each save the store file loads, holds what the store holds, the
//                progress keys are what the game held when it saved, and the stored exit
//                time is not earlier than the one before (whatever the device clock says).
#include <optional>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/scene_object.h"

namespace fc {

class AllWorkerController;
class Button;
class Engine;
class Scene;
class SceneObject;

struct BrokenInvariant {
  std::string invariant;  ///< one of the names above
  std::string detail;     ///< what was seen
};

class ChaosInvariants {
 public:
  static constexpr double kPopupSeconds = 10;
  /// Room for everything in a level that does not scale with its things: the crew's arrival
  /// and start popup, the stretchers' first aid, the finale (about 7.5 s) and the truck.
  static constexpr double kLevelOverheadSeconds = 120;
  /// The clearing bound over the estimate of one crew member's walks (slack for the
  /// crowding on the stairs, the cushion, waiting for a carrier).
  static constexpr double kClearSafetyFactor = 1.25;

  ChaosInvariants();
  ~ChaosInvariants();
  ChaosInvariants(const ChaosInvariants&) = delete;
  ChaosInvariants& operator=(const ChaosInvariants&) = delete;

  /// Checks this frame; the first invariant broken, if any. Stays broken once broken.
  std::optional<BrokenInvariant> check(Engine& engine);
  /// The checks of a game that is ending (after its quit save).
  std::optional<BrokenInvariant> checkAtQuit(Engine& engine);
  /// The next time the stored level goes back to the first one (or is emptied), a new
  /// player's start is meant, not a fault.
  void allowStartOver();

  /// Seconds a level may take to be cleared from the moment it comes up, from its content:
  /// one crew member at the level's base speeds, no taps and no upgrades, walking to every
  /// thing and back by the longest way a path can take between two points (the sum of the
  /// three axis distances), beating out each fire spot; that times kClearSafetyFactor, plus
  /// kLevelOverheadSeconds.
  static double clearBound(const AllWorkerController& level);
  /// clearBound() of the level in play, once it has started (0 before).
  double levelBound() const { return levelBound_; }

  /// A popup of a scene: an object under a canvas named "Popup..." or "Panel".
  struct Popup {
    ObjectRef object;
    std::vector<Handle<Button>> controls;  ///< its own buttons
    bool bare = false;                     ///< nothing in it: judged by the controls over it
    double openSince = -1;                 ///< game time it opened (or last had a reachable control); -1 closed
  };

 private:
  void watchScene(Engine& engine);
  std::optional<BrokenInvariant> checkLevel(Engine& engine, AllWorkerController* level);
  std::optional<BrokenInvariant> checkPopups(Engine& engine);
  std::optional<BrokenInvariant> checkLog();
  std::optional<BrokenInvariant> checkRecord(Engine& engine);
  bool anyReachableOver(Engine& engine, const SceneObject& layer) const;

  struct SavedState {
    float money = 0;
    int delivered = 0, streng = 0, speed = 0, worker = 0, level = 0, round = 0;
  };

  LogCapture log_;
  const Scene* scene_ = nullptr;  // the scene the popups were collected from
  std::vector<Popup> popups_;
  std::vector<Handle<Button>> buttons_;  // every button of the scene's canvases
  Handle<AllWorkerController> level_;
  int played_ = 0;            // build index of the last level that came up (0: none yet)
  int bootLevel_ = -1;        // the stored level when the game came up (-1: none stored)
  int storedLevel_ = -1;      // the stored "gamelevel" last seen (-1: none)
  int storedRound_ = 1;       // the stored "round" last seen (1 when none)
  bool startOverAllowed_ = false;
  double levelSince_ = 0;
  double levelBound_ = 0;
  bool levelCleared_ = false;
  std::vector<SavedState> saves_;  // saves not checked yet
  std::string lastExitTime_;       // the stored exit time after the last save checked
  std::optional<BrokenInvariant> broken_;
};

}  // namespace fc
