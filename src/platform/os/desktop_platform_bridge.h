// DesktopPlatformBridge: hands http and https addresses to the system opener, never via a shell.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/os/platform_bridge.h"

namespace slammed {

struct DesktopSettings {
  // Run by name from PATH, with the address as its one argument.
  std::string opener = "xdg-open";
};

class DesktopPlatformBridge : public PlatformBridge {
 public:
  explicit DesktopPlatformBridge(PlatformSettings settings = {}, DesktopSettings desktop = {})
      : PlatformBridge(std::move(settings)), desktop_(std::move(desktop)) {}
  // Reaps openers that have finished; one still running is left to the system.
  ~DesktopPlatformBridge() override;

  // Anything but an http or https address is refused with a logged error. The opener starts in
  // the background (stdin and stdout on /dev/null) and is not waited for.
  void OpenUrl(const std::string& url) override;
  // Blocks until every opener started so far has ended (tests, orderly shutdown).
  void WaitForOpeners();

 private:
  void Reap(bool block);

  DesktopSettings desktop_;
  std::vector<pid_t> children_;
};

}  // namespace slammed
