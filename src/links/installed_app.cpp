// Walking Android's installed packages through the OS bridge.
#include "links/installed_app.h"

#include "links/link_settings.h"
#include "platform/core/log.h"
#include "platform/os/platform_bridge.h"

namespace slammed::links_detail {

bool AppInstalled(PlatformBridge& bridge, const std::string& package) {
  try {
    AndroidClass player = bridge.Android().PlayerActivityClass();
    AndroidObject activity = player.GetStatic<AndroidObject>("currentActivity");
    AndroidObject packageManager = activity.Call<AndroidObject>("getPackageManager");
    // Flag 0 asks for no optional details; packageName is filled in without them.
    AndroidObject packages = packageManager.Call<AndroidObject>("getInstalledPackages", 0);
    const int n = packages.Call<int>("size");
    for (int i = 0; i < n; ++i) {
      AndroidObject info = packages.Call<AndroidObject>("get", i);
      if (info.Get<std::string>("packageName") == package) return true;
    }
    return false;
  } catch (const AndroidBridgeError& e) {
    // Only bridge errors end here as "not installed"; an exception of another type passes through
    // to the button's caller.
    Log::Warning(std::string("installed-app query for \"") + PrintableAddress(package) + "\" failed: " + e.what());
    return false;
  }
}

// The result refers into `page`, so `page` must outlive its use. The empty check repeats the
// caller's, so appPresent alone can never select an empty address.
const std::string& AddressFor(const SocialPage& page, bool appPresent) {
  return appPresent && !page.app.empty() ? page.app : page.web;
}

}  // namespace slammed::links_detail
