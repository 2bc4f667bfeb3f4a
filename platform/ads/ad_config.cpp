/*
 * Holds one process-wide set of identifiers and replaces it as a whole. Loading parses the file
 * into a local set, checks the form of its values and that the units share the application's
 * publisher number, and only then makes it current; a failure at any step puts the built-in set
 * back. setUnits stores what it is given without these checks.
 */
#include "platform/ads/ad_config.h"

#include <cctype>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/core/log.h"

namespace fc::ads {
namespace {

constexpr std::string_view kPrefix = "ca-app-pub-";
constexpr size_t kPublisherDigits = 16;
constexpr size_t kTailDigits = 10;

AdUnits& current() {
  static AdUnits u = builtInUnits();
  return u;
}

// An empty view passes, so the caller has to check the length first. The cast matters because
// isdigit is undefined for negative char values.
bool digits(std::string_view s) {
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

bool hasForm(std::string_view text, char separator) {
  // 11 + 16 + 1 + 10 = 38 characters, which puts the separator at index 27 and the last ten digits
  // from index 28.
  const size_t length = kPrefix.size() + kPublisherDigits + 1 + kTailDigits;
  if (text.size() != length || text.substr(0, kPrefix.size()) != kPrefix) return false;
  const std::string_view publisher = text.substr(kPrefix.size(), kPublisherDigits);
  return digits(publisher) && text[kPrefix.size() + kPublisherDigits] == separator &&
         digits(text.substr(length - kTailDigits));
}

// Needs an id that has passed hasForm; substr throws if the text is shorter than the prefix.
std::string_view publisherOf(std::string_view id) { return id.substr(kPrefix.size(), kPublisherDigits); }

}  // namespace

AdUnits builtInUnits() {
  return {"ca-app-pub-0000000000000000~0000000000", "ca-app-pub-0000000000000000/0000000001",
          "ca-app-pub-0000000000000000/0000000002", "ca-app-pub-0000000000000000/0000000003"};
}

const AdUnits& units() { return current(); }
void setUnits(AdUnits units) { current() = std::move(units); }

bool isAppId(std::string_view text) { return hasForm(text, '~'); }
bool isUnitId(std::string_view text) { return hasForm(text, '/'); }

bool loadUnits(const std::string& path) {
  // Every failure below goes through here, so identifiers set earlier by setUnits or a former load
  // are dropped too.
  auto refuse = [&](const std::string& why) {
    log::warn("ads settings '" + path + "': " + why + "; using the built-in test identifiers");
    current() = builtInUnits();
    return false;
  };
  std::ifstream in(path, std::ios::binary);
  if (!in) return refuse("cannot be read; expected a JSON file with appId, bannerUnit, interstitialUnit, rewardedUnit");
  std::stringstream text;
  text << in.rdbuf();
  // The last argument turns parse exceptions off: bad JSON comes back as a discarded value.
  const nlohmann::json doc = nlohmann::json::parse(text.str(), nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return refuse("is not a JSON object");

  AdUnits read;
  const std::pair<const char*, std::string*> keys[] = {{"appId", &read.appId},
                                                       {"bannerUnit", &read.bannerUnit},
                                                       {"interstitialUnit", &read.interstitialUnit},
                                                       {"rewardedUnit", &read.rewardedUnit}};
  for (auto [key, dst] : keys) {
    auto it = doc.find(key);
    if (it == doc.end() || !it->is_string()) return refuse(std::string(key) + " is missing; expected a text");
    *dst = it->get<std::string>();
  }
  // Checked before the units, because the loop below slices the publisher number out of it.
  if (!isAppId(read.appId))
    return refuse("appId '" + read.appId + "' is not of the form ca-app-pub-<16 digits>~<10 digits>");
  for (auto [key, dst] : keys) {
    if (dst == &read.appId) continue;
    if (!isUnitId(*dst))
      return refuse(std::string(key) + " '" + *dst + "' is not of the form ca-app-pub-<16 digits>/<10 digits>");
    if (publisherOf(*dst) != publisherOf(read.appId))
      return refuse(std::string(key) + " '" + *dst + "' has another publisher number than appId");
  }
  current() = std::move(read);
  return true;
}

}  // namespace fc::ads
