// Fuzzes the ad settings reader and, under it, the JSON parser against the library's own: what
// the parser accepts the library reads the same, and it refuses only duplicate keys or deep nesting.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/ads/ad_settings.h"
#include "platform/core/json_reader.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string file = "content/config/ads.json";

  const slammed::Json plain = slammed::Json::parse(text.begin(), text.end(), nullptr, false);
  try {
    slammed::Json ours = slammed::ParseJson(text, file);
    Check(!plain.is_discarded() && ours == plain);
  } catch (const slammed::JsonReadError& e) {
    Check(e.File() == file);
    if (!plain.is_discarded())
      Check(e.Expected().starts_with("duplicate key") || e.Expected().starts_with("nesting no deeper"));
  }

  try {
    slammed::AdSettings s = slammed::ParseAdSettings(text, file);
    Check(s.fillRate >= 0 && s.fillRate <= 1 && s.loadDelaySeconds >= 0 && s.interstitialSeconds >= 0 &&
          s.rewardedSeconds >= 0);
  } catch (const slammed::JsonReadError& e) {
    Check(e.File() == file && std::string_view(e.what()).starts_with(file + ": "));
  }
  return 0;
}
