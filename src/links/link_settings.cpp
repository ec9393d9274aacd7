// Reading the link settings from JSON: every address checked, errors naming the file and the path.
#include "links/link_settings.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "platform/core/errors.h"
#include "platform/core/json_reader.h"
#include "platform/os/platform_bridge.h"

namespace slammed {
namespace {

// "scheme:rest": a letter, then letters, digits, '+', '-' or '.', a colon and something after
// it; no spaces or control characters anywhere.
bool IsAppAddress(std::string_view a) {
  // The cast matters: isalpha is undefined for negative values, which a plain char above 0x7f can
  // have.
  if (a.empty() || !std::isalpha(static_cast<unsigned char>(a[0]))) return false;
  std::size_t colon = a.find(':');
  // Refuses a colon with nothing after it: in "ab:" the colon is at 2, and 2 + 1 reaches the size
  // 3. "ab:c" passes.
  if (colon == std::string_view::npos || colon + 1 >= a.size()) return false;
  for (std::size_t i = 1; i < colon; ++i) {
    char c = a[i];
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return false;
  }
  // Scans the part after the colon too. 0x20 is the space, with the control characters below it,
  // and 0x7f is delete; bytes from 0x80 up pass.
  return std::none_of(a.begin(), a.end(), [](char c) {
    auto u = static_cast<unsigned char>(c);
    return u <= 0x20 || u == 0x7f;
  });
}

// The type is tested first, so get<std::string>() runs only on a string and a number or null gets
// the same located error as a bad address. Fail throws, so the last line sees only an accepted
// value.
std::string WebAddress(const JsonReader& v) {
  if (!v.Value().is_string() || !PlatformBridge::IsWebAddress(v.Value().get<std::string>()))
    v.Fail("expected an http or https address");
  return v.Value().get<std::string>();
}

SocialPage ReadPage(const JsonReader& social, const char* name) {
  JsonReader page = social.Required(name);
  page.Object("an object {\"web\", \"app\"}", {"web", "app"});
  // app starts empty and stays so when the key is absent, which AddressFor reads as "use the web
  // address".
  SocialPage out{.web = WebAddress(page.Required("web")), .app = {}};
  if (auto app = page.Optional("app")) {
    if (!app->Value().is_string() || !IsAppAddress(app->Value().get<std::string>()))
      app->Fail("expected an address with a scheme (\"scheme:...\")");
    out.app = app->Value().get<std::string>();
  }
  return out;
}

// The loop indexes pages without a check of its own and relies on List having enforced the count.
// Order matters: entry 0 is what AbrirJogo1 opens, entry 6 what AbrirJogo7 opens.
void ReadStorePages(const JsonReader& stores, const char* name, std::array<std::string, LinkSettings::kStorePages>& out) {
  auto pages = stores.Required(name).List(
      "a list of " + std::to_string(LinkSettings::kStorePages) + " addresses", LinkSettings::kStorePages);
  for (std::size_t i = 0; i < LinkSettings::kStorePages; ++i) out[i] = WebAddress(pages[i]);
}

}  // namespace

// All or nothing: the first bad value throws, so a caller never receives partly filled settings.
LinkSettings ParseLinkSettings(std::string_view text, const std::string& source) {
  const Json j = ParseJson(text, source);
  const JsonReader r(j, source);
  r.Object("an object of link settings", {"social", "storePages"});

  LinkSettings s;
  JsonReader social = r.Required("social");
  social.Object("an object of social pages", {"facebook", "youtube", "instagram", "discord"});
  s.facebook = ReadPage(social, "facebook");
  s.youtube = ReadPage(social, "youtube");
  s.instagram = ReadPage(social, "instagram");
  s.discord = ReadPage(social, "discord");
  JsonReader stores = r.Required("storePages");
  stores.Object("an object of store page lists", {"AbrirLinksGeral", "FacebookEPlayeAppStore"});
  // These keys match the component names, and each component's constructor picks its array by
  // member pointer; both lists are required even if their addresses are equal.
  ReadStorePages(stores, "AbrirLinksGeral", s.storePagesAbrirLinksGeral);
  ReadStorePages(stores, "FacebookEPlayeAppStore", s.storePagesFacebookEPlayeAppStore);
  return s;
}

// The path doubles as the source name, so parse errors point to the file.
LinkSettings LoadLinkSettings(const std::filesystem::path& file) {
  return ParseLinkSettings(ReadTextFile(file), file.string());
}

}  // namespace slammed
