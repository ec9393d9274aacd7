// Reading the advertising settings from JSON.
#include "platform/ads/ad_settings.h"

#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/core/errors.h"

namespace slammed {
namespace {

using Json = nlohmann::json;

class Reader {
 public:
  Reader(const Json& j, const std::string& source) : j_(j), source_(source) {}

  [[noreturn]] void Fail(const std::string& what) const { throw ContentError(source_ + ": " + what); }

  const Json* Get(const char* key, bool required) const {
    auto it = j_.find(key);
    if (it == j_.end()) {
      if (required) Fail(std::string("missing key \"") + key + "\"");
      return nullptr;
    }
    return &*it;
  }

  void Text(const char* key, std::string& out, bool required) const {
    if (const Json* v = Get(key, required)) {
      if (!v->is_string()) Fail(std::string("\"") + key + "\" expected a text");
      out = v->get<std::string>();
    }
  }

  void Number(const char* key, double& out, double lo, double hi) const {
    if (const Json* v = Get(key, false)) {
      if (!v->is_number()) Fail(std::string("\"") + key + "\" expected a number");
      double d = v->get<double>();
      if (!(d >= lo && d <= hi))
        Fail(std::string("\"") + key + "\" expected a number from " + Format(lo) + " to " + Format(hi));
      out = d;
    }
  }

  void Flag(const char* key, bool& out) const {
    if (const Json* v = Get(key, false)) {
      if (!v->is_boolean()) Fail(std::string("\"") + key + "\" expected true or false");
      out = v->get<bool>();
    }
  }

  void Seed(const char* key, std::uint64_t& out) const {
    if (const Json* v = Get(key, false)) {
      if (!v->is_number_unsigned()) Fail(std::string("\"") + key + "\" expected a whole number of 0 or more");
      out = v->get<std::uint64_t>();
    }
  }

 private:
  static std::string Format(double d) {
    if (d >= std::numeric_limits<double>::max()) return "any size";
    std::ostringstream s;
    s << d;
    return s.str();
  }

  const Json& j_;
  const std::string& source_;
};

}  // namespace

AdSettings ParseAdSettings(std::string_view text, const std::string& source) {
  Json j;
  try {
    j = Json::parse(text.begin(), text.end());
  } catch (const Json::parse_error& e) {
    throw ContentError(source + ": not valid JSON: " + e.what());
  }
  if (!j.is_object()) throw ContentError(source + ": expected an object of ad settings");

  static constexpr const char* kKnown[] = {
      "applicationId", "bannerId",        "interstitialId",      "rewardedId",  "rewardedId2",
      "loadDelaySeconds", "fillRate",     "failureMessage",      "seed",        "interstitialSeconds",
      "rewardedSeconds", "rewardType",    "rewardAmount",        "bannerVisibleOnLoad"};
  for (auto it = j.begin(); it != j.end(); ++it) {
    bool known = false;
    for (const char* k : kKnown) known = known || it.key() == k;
    if (!known) throw ContentError(source + ": unknown key \"" + it.key() + "\"");
  }

  constexpr double kAny = std::numeric_limits<double>::max();
  Reader r(j, source);
  AdSettings s;
  r.Text("applicationId", s.applicationId, true);
  r.Text("bannerId", s.bannerId, true);
  r.Text("interstitialId", s.interstitialId, true);
  r.Text("rewardedId", s.rewardedId, true);
  r.Text("rewardedId2", s.rewardedId2, false);
  r.Number("loadDelaySeconds", s.loadDelaySeconds, 0, kAny);
  double fill = s.fillRate;
  r.Number("fillRate", fill, 0, 1);
  s.fillRate = static_cast<float>(fill);
  r.Text("failureMessage", s.failureMessage, false);
  r.Seed("seed", s.seed);
  r.Number("interstitialSeconds", s.interstitialSeconds, 0, kAny);
  r.Number("rewardedSeconds", s.rewardedSeconds, 0, kAny);
  r.Text("rewardType", s.rewardType, false);
  r.Number("rewardAmount", s.rewardAmount, -kAny, kAny);
  r.Flag("bannerVisibleOnLoad", s.bannerVisibleOnLoad);
  return s;
}

AdSettings LoadAdSettings(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ContentError(path + ": cannot be read");
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) throw ContentError(path + ": cannot be read");
  return ParseAdSettings(text.str(), path);
}

}  // namespace slammed
