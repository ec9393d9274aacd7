// Reading the advertising settings from JSON.
#include "platform/ads/ad_settings.h"

#include "platform/core/json_reader.h"

namespace slammed {

// Turns JSON text, or a file holding it, into AdSettings: the key list is checked first, then the
// values are copied into a default-built struct one by one.
AdSettings ParseAdSettings(std::string_view text, const std::string& source) {
  const Json j = ParseJson(text, source);
  const JsonReader r(j, source);
  // A new setting must be listed here as well as read below, since unknown keys are refused.
  r.Object("an object of ad settings",
           {"applicationId", "bannerId", "interstitialId", "rewardedId", "rewardedId2", "loadDelaySeconds", "fillRate",
            "failureMessage", "seed", "interstitialSeconds", "rewardedSeconds", "rewardType", "rewardAmount",
            "bannerVisibleOnLoad"});

  AdSettings s;
  s.applicationId = r.Required("applicationId").Text();
  s.bannerId = r.Required("bannerId").Text();
  s.interstitialId = r.Required("interstitialId").Text();
  s.rewardedId = r.Required("rewardedId").Text();
  // An absent optional key leaves the struct's default: without "loadDelaySeconds" the delay stays
  // 1.0.
  r.Read("rewardedId2", s.rewardedId2);
  r.Read("loadDelaySeconds", s.loadDelaySeconds, 0);
  r.Read("fillRate", s.fillRate, 0, 1);
  r.Read("failureMessage", s.failureMessage);
  r.Read("seed", s.seed);
  r.Read("interstitialSeconds", s.interstitialSeconds, 0);
  r.Read("rewardedSeconds", s.rewardedSeconds, 0);
  r.Read("rewardType", s.rewardType);
  r.Read("rewardAmount", s.rewardAmount);
  r.Read("bannerVisibleOnLoad", s.bannerVisibleOnLoad);
  return s;
}

// The path doubles as the source name, so parse errors name the file.
AdSettings LoadAdSettings(const std::string& path) { return ParseAdSettings(ReadTextFile(path), path); }

}  // namespace slammed
