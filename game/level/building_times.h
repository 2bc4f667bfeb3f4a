#pragma once
// Building times: how long each building took, and the best so far, kept in the save record
// as "bestTime1" .. "bestTime3" (float seconds; absent until the building is first cleared).
// The cleared cards say it: "Time 4:20 · best 4:05", or "Time 4:01 · new best!".
#include <string>

namespace fc {

/// The record key of building `building`'s best time ("bestTime2").
std::string bestTimeKey(int building);
/// Notes `seconds` as a clearing of `building`, keeping it as the best when it is (no best
/// yet, or faster), and returns the card's line.
std::string recordBuildingTime(int building, float seconds);

}  // namespace fc
