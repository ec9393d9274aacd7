// The bridge's shared part: version, quit requests, the headless opener.
#include "platform/os/platform_bridge.h"

#include <cstdio>

namespace slammed {

std::string_view BuildVersion() { return SLAMMED_VERSION; }

PlatformBridge::PlatformBridge(PlatformSettings settings)
    : version_(std::move(settings.version)), android_(std::move(settings.android)) {}

std::string PrintableAddress(std::string_view url) {
  std::string out;
  for (char c : url) {
    auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", u);
      out += buf;
    } else {
      out += c;
    }
  }
  return out;
}

void HeadlessPlatformBridge::OpenUrl(const std::string& url) {
  RecordOpened(url);
  if (out_) *out_ << "Opening " << PrintableAddress(url) << "\n";
}

}  // namespace slammed
