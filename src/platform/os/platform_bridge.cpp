// The bridge's shared part: version, quit requests, the headless opener.
#include "platform/os/platform_bridge.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace slammed {

// Tests whether an address is a web address, makes addresses printable, and opens them for the
// headless bridge by recording them and echoing them to an optional stream.
std::string_view BuildVersion() { return SLAMMED_VERSION; }

PlatformBridge::PlatformBridge(PlatformSettings settings)
    : version_(std::move(settings.version)), android_(std::move(settings.android)) {}

bool PlatformBridge::IsWebAddress(std::string_view url) {
  auto startsWith = [&](std::string_view scheme) {
    if (url.size() < scheme.size()) return false;
    for (std::size_t i = 0; i < scheme.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
    return true;
  };
  std::size_t rest;
  // The index just past the scheme, where the host must begin.
  if (startsWith("https://")) rest = 8;
  else if (startsWith("http://")) rest = 7;
  else return false;
  if (rest >= url.size() || url[rest] == '/' || url[rest] == '?' || url[rest] == '#') return false;  // no host
  return std::none_of(url.begin(), url.end(), [](char c) {
    // Where char is signed, bytes from 0x80 up are negative and would otherwise count as control
    // characters.
    auto u = static_cast<unsigned char>(c);
    return u <= 0x20 || u == 0x7f;
  });
}

std::string PrintableAddress(std::string_view url) {
  std::string out;
  for (char c : url) {
    auto u = static_cast<unsigned char>(c);
    // A newline, for example, comes out as \x0a.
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
