#pragma once
// The ad network identifiers the game requests ads with: one application identifier and
// three ad units, kept in a settings file (content/config/ads.json):
//
//   {"appId": "ca-app-pub-<16 digits>~<10 digits>",
//    "bannerUnit": "ca-app-pub-<16 digits>/<10 digits>",
//    "interstitialUnit": "...", "rewardedUnit": "..."}
//
// The three units carry the application's publisher number. The values shipped (and built
// in) are fake test identifiers. A missing or damaged file, or one whose values are not of
// these forms, leaves the built-in identifiers in place with one warning. Main thread only.
#include <string>
#include <string_view>

namespace fc::ads {

struct AdUnits {
  std::string appId;
  std::string bannerUnit;
  std::string interstitialUnit;
  std::string rewardedUnit;
};

/// The built-in test identifiers (publisher and application numbers all zeros, units 1, 2, 3).
AdUnits builtInUnits();
/// The identifiers in use: the built-in ones until loadUnits succeeds.
const AdUnits& units();
void setUnits(AdUnits units);

/// Reads the identifiers from `path`; false (built-ins kept, one warning) when the file is
/// missing, is not JSON, lacks a key or has a value of the wrong form.
bool loadUnits(const std::string& path);

/// "ca-app-pub-" + 16 digits + "~" + 10 digits.
bool isAppId(std::string_view text);
/// "ca-app-pub-" + 16 digits + "/" + 10 digits.
bool isUnitId(std::string_view text);

}  // namespace fc::ads
