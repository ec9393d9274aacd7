// AdSettings: the advertising identifiers of the build and how the local ad network answers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace slammed {

struct AdSettings {
  // Identifiers of the advertising account and its ad units; they belong to the publisher and
  // come from content/config/ads.json, never from code.
  std::string applicationId;
  std::string bannerId;
  std::string interstitialId;
  std::string rewardedId;
  std::string rewardedId2;

  // How the local network behaves. Times are in unscaled seconds.
  double loadDelaySeconds = 1.0;
  // Share of loads that fill, 0..1, drawn from the network's own seeded source so that ad
  // answers never shift the game's random sequence.
  float fillRate = 1.0f;
  std::string failureMessage = "No fill";
  std::uint64_t seed = 1;
  double interstitialSeconds = 5.0;
  double rewardedSeconds = 30.0;
  std::string rewardType = "reward";
  double rewardAmount = 1.0;
  // A loaded banner is on screen until hidden, as mobile banners are by default.
  bool bannerVisibleOnLoad = true;
};

// Reads settings from JSON text; `source` names the text in errors. The four identifiers
// applicationId, bannerId, interstitialId and rewardedId are required, every other key is
// optional and unknown keys are refused. Throws JsonReadError naming the source, the key and what
// was expected there.
AdSettings ParseAdSettings(std::string_view json, const std::string& source);

// Reads settings from a file (content/config/ads.json). Throws ContentError naming the file and
// why it could not be read.
AdSettings LoadAdSettings(const std::string& path);

}  // namespace slammed
