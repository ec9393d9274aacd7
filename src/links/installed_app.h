// The installed-app query and the opening rules both link components share.
#pragma once

#include <string>

namespace slammed {

class PlatformBridge;
struct SocialPage;

namespace links_detail {

// Android app identifiers of the social services.
inline constexpr const char* kFacebookApp = "com.facebook.katana";
inline constexpr const char* kYoutubeApp = "com.google.android.youtube";
inline constexpr const char* kInstagramApp = "com.instagram.android";
inline constexpr const char* kDiscordApp = "com.discord";

// True when an installed app has exactly this package identifier (letter case counts). Walks
// the installed list from its start on every call and stops at the first match. A bridge that
// cannot answer counts as "not installed" (logged as a warning), so the web page still opens.
bool AppInstalled(PlatformBridge& bridge, const std::string& package);

// The page's app address when it has one and `appPresent`, else its web address.
const std::string& AddressFor(const SocialPage& page, bool appPresent);

}  // namespace links_detail
}  // namespace slammed
