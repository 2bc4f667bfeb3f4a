#pragma once
// SpaceObserver: the game's observer component, publishing GameData by topic name
// (see framework/observer.h). Reached through SpaceObserver::Instance() (shared with every
// Observer<GameData>); nothing is subscribed or notified by the game itself yet.
#include "framework/observer.h"

namespace fc {

/// Payload of SpaceObserver notifications; carries nothing yet.
class GameData {};

class SpaceObserver : public Observer<GameData> {};

}  // namespace fc
