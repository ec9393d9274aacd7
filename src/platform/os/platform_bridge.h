// PlatformBridge: what the game asks of the operating system (open an address, quit, the
// version, the Android object bridge); a service of the world, headless or desktop.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/android_bridge.h"

namespace slammed {

// The application version this build was made with ("0.1.0").
std::string_view BuildVersion();

struct PlatformSettings {
  std::string version = std::string(BuildVersion());
  AndroidSettings android;
};

class PlatformBridge {
 public:
  explicit PlatformBridge(PlatformSettings settings = {});
  virtual ~PlatformBridge() = default;
  PlatformBridge(const PlatformBridge&) = delete;
  PlatformBridge& operator=(const PlatformBridge&) = delete;

  // Hands a web address to the system; no result comes back.
  virtual void OpenUrl(const std::string& url) = 0;
  // What a bridge that opens addresses opens: "http://" or "https://" (any letter case), a host,
  // and no spaces or control characters.
  static bool IsWebAddress(std::string_view url);
  // Every address handed on, in order.
  const std::vector<std::string>& OpenedUrls() const { return opened_; }

  // Records that the game asked to end; the app's loop reads it after each frame and stops.
  void Quit() { ++quitRequests_; }
  bool QuitRequested() const { return quitRequests_ > 0; }
  int QuitRequests() const { return quitRequests_; }

  const std::string& Version() const { return version_; }
  AndroidRuntime& Android() { return android_; }

 protected:
  void RecordOpened(const std::string& url) { opened_.push_back(url); }

 private:
  std::string version_;
  AndroidRuntime android_;
  std::vector<std::string> opened_;
  int quitRequests_ = 0;
};

// Tests and the console: an address is recorded and, when an output is given, printed there as
// "Opening <address>" (control characters shown escaped).
class HeadlessPlatformBridge : public PlatformBridge {
 public:
  explicit HeadlessPlatformBridge(PlatformSettings settings = {}, std::ostream* out = nullptr)
      : PlatformBridge(std::move(settings)), out_(out) {}
  void OpenUrl(const std::string& url) override;

 private:
  std::ostream* out_;
};

// Control characters as \xNN, so an address cannot break a log or console line.
std::string PrintableAddress(std::string_view url);

}  // namespace slammed
