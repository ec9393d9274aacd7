// LinkSettings: the social pages and the store pages the link buttons open, read from the game's
// configuration (content/config/links.json), never written in code.
#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace slammed {

// A page on a social service: its web address, and optionally the address that the service's
// own app opens (used when that app is installed).
struct SocialPage {
  std::string web;
  std::string app;  // empty: the web address serves either way
};

// The link buttons read the settings from their world's LinkSettings service, which the app (or
// a test) puts there after reading the configuration.
struct LinkSettings {
  static constexpr std::size_t kStorePages = 7;

  SocialPage facebook;
  SocialPage youtube;
  SocialPage instagram;
  SocialPage discord;
  // The store pages of the maker's other games, one list per link component, by handler number.
  std::array<std::string, kStorePages> storePagesAbrirLinksGeral;
  std::array<std::string, kStorePages> storePagesFacebookEPlayeAppStore;
};

// Reads settings from JSON text; `source` (the file) names the text in errors:
//   {"social": {"facebook": {"web": ..., "app": ...}, "youtube": ..., "instagram": ..., "discord": ...},
//    "storePages": {"AbrirLinksGeral": [7 addresses], "FacebookEPlayeAppStore": [7 addresses]}}
// Every web and store address must be an http or https address; "app" is optional and must be
// an address with a scheme. Unknown keys are refused. Throws JsonReadError naming the source, the
// path and what was expected ("content/config/links.json: /social/youtube/web: expected an http
// or https address").
LinkSettings ParseLinkSettings(std::string_view json, const std::string& source);
// Reads the file; one that cannot be read throws ContentError with the system's reason.
LinkSettings LoadLinkSettings(const std::filesystem::path& file);

}  // namespace slammed
