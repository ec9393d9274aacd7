// Reading the link settings from JSON, and the installed set the link buttons use.
#include "links/link_settings.h"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>
#include <initializer_list>
#include <optional>
#include <string>

#include "platform/core/errors.h"
#include "platform/os/desktop_platform_bridge.h"

namespace slammed {
namespace {

using Json = nlohmann::json;

// "scheme:rest": a letter, then letters, digits, '+', '-' or '.', a colon and something after
// it; no spaces or control characters anywhere.
bool IsAppAddress(std::string_view a) {
  if (a.empty() || !std::isalpha(static_cast<unsigned char>(a[0]))) return false;
  std::size_t colon = a.find(':');
  if (colon == std::string_view::npos || colon + 1 >= a.size()) return false;
  for (std::size_t i = 1; i < colon; ++i) {
    char c = a[i];
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return false;
  }
  return std::none_of(a.begin(), a.end(), [](char c) {
    auto u = static_cast<unsigned char>(c);
    return u <= 0x20 || u == 0x7f;
  });
}

class Reader {
 public:
  explicit Reader(const std::string& source) : source_(source) {}

  [[noreturn]] void Fail(const std::string& key, const std::string& what) const {
    throw ContentError(source_ + ": " + key + ": " + what);
  }

  // The object under `key` of `j`, refusing any member not in `known`.
  const Json& Object(const Json& j, const std::string& path, const std::string& key,
                     std::initializer_list<const char*> known) const {
    const Json& v = Member(j, path, key);
    const std::string here = Join(path, key);
    if (!v.is_object()) Fail(here, "expected an object");
    Refuse(v, here, known);
    return v;
  }

  void Refuse(const Json& j, const std::string& path, std::initializer_list<const char*> known) const {
    for (auto it = j.begin(); it != j.end(); ++it)
      if (std::none_of(known.begin(), known.end(), [&](const char* k) { return it.key() == k; }))
        Fail(Join(path, it.key()), "unknown key");
  }

  std::string WebAddress(const Json& j, const std::string& path, const std::string& key) const {
    const Json& v = Member(j, path, key);
    return CheckWeb(v, Join(path, key));
  }

  std::string CheckWeb(const Json& v, const std::string& here) const {
    if (!v.is_string() || !DesktopPlatformBridge::IsWebAddress(v.get<std::string>()))
      Fail(here, "expected an http or https address");
    return v.get<std::string>();
  }

  std::string AppAddress(const Json& j, const std::string& path, const std::string& key) const {
    auto it = j.find(key);
    if (it == j.end()) return {};
    if (!it->is_string() || !IsAppAddress(it->get<std::string>()))
      Fail(Join(path, key), "expected an address with a scheme (\"scheme:...\")");
    return it->get<std::string>();
  }

  static std::string Join(const std::string& path, const std::string& key) {
    return path.empty() ? key : path + "." + key;
  }

 private:
  const Json& Member(const Json& j, const std::string& path, const std::string& key) const {
    auto it = j.find(key);
    if (it == j.end()) Fail(Join(path, key), "missing");
    return *it;
  }

  const std::string& source_;
};

SocialPage ReadPage(const Reader& r, const Json& social, const char* name) {
  const Json& page = r.Object(social, "social", name, {"web", "app"});
  const std::string path = std::string("social.") + name;
  return {.web = r.WebAddress(page, path, "web"), .app = r.AppAddress(page, path, "app")};
}

void ReadStorePages(const Reader& r, const Json& stores, const char* name,
                    std::array<std::string, LinkSettings::kStorePages>& out) {
  const std::string here = std::string("storePages.") + name;
  auto it = stores.find(name);
  if (it == stores.end()) r.Fail(here, "missing");
  if (!it->is_array() || it->size() != LinkSettings::kStorePages)
    r.Fail(here, "expected a list of " + std::to_string(LinkSettings::kStorePages) + " addresses");
  for (std::size_t i = 0; i < LinkSettings::kStorePages; ++i)
    out[i] = r.CheckWeb((*it)[i], here + "[" + std::to_string(i) + "]");
}

}  // namespace

LinkSettings ParseLinkSettings(std::string_view text, const std::string& source) {
  Json j;
  try {
    j = Json::parse(text.begin(), text.end());
  } catch (const Json::parse_error& e) {
    throw ContentError(source + ": not valid JSON: " + e.what());
  }
  if (!j.is_object()) throw ContentError(source + ": expected an object of link settings");
  Reader r(source);
  r.Refuse(j, "", {"social", "storePages"});

  LinkSettings s;
  const Json& social = r.Object(j, "", "social", {"facebook", "youtube", "instagram", "discord"});
  s.facebook = ReadPage(r, social, "facebook");
  s.youtube = ReadPage(r, social, "youtube");
  s.instagram = ReadPage(r, social, "instagram");
  s.discord = ReadPage(r, social, "discord");
  const Json& stores = r.Object(j, "", "storePages", {"AbrirLinksGeral", "FacebookEPlayeAppStore"});
  ReadStorePages(r, stores, "AbrirLinksGeral", s.storePagesAbrirLinksGeral);
  ReadStorePages(r, stores, "FacebookEPlayeAppStore", s.storePagesFacebookEPlayeAppStore);
  return s;
}

}  // namespace slammed
