// Fuzzes the link settings reader: arbitrary text is read or refused naming the file, and every
// address it accepts is one the link buttons may open.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "links/link_settings.h"
#include "platform/core/json_reader.h"
#include "platform/os/desktop_platform_bridge.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string file = "content/config/links.json";
  try {
    slammed::LinkSettings s = slammed::ParseLinkSettings(text, file);
    for (const slammed::SocialPage* p : {&s.facebook, &s.youtube, &s.instagram, &s.discord})
      Check(slammed::DesktopPlatformBridge::IsWebAddress(p->web));
    for (const auto* pages : {&s.storePagesAbrirLinksGeral, &s.storePagesFacebookEPlayeAppStore})
      for (const std::string& a : *pages) Check(slammed::DesktopPlatformBridge::IsWebAddress(a));
  } catch (const slammed::JsonReadError& e) {
    Check(e.File() == file && std::string_view(e.what()).starts_with(file + ": "));
  }
  return 0;
}
