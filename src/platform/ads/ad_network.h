// AdNetwork: the local ad network the game shows banners, interstitials and rewarded videos from.
//
// Loads finish after the settings' delay and fill at the settings' rate; a shown interstitial
// covers the screen for a set time, a shown rewarded video plays for a set time and then earns
// its reward and closes. Every event is handed to the game through World::Post, so handlers
// run on the main thread at the start of a frame, never inside the call that caused them.
// The network records every call it was asked (for tests and the console).
//
// The network is a service of its world: game code reaches it through its world
// (FindService<AdNetwork>). The front end (or a test) creates one network per world, after the
// world, and destroys it before the world, or has the world own it (EmplaceService).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ads/ad_settings.h"
#include "platform/engine/world.h"

namespace slammed {

struct AdNetworkCore;

enum class AdFormat { None, Banner, Interstitial, RewardedVideo };
enum class AdCall { Initialize, Create, Load, Show, Hide, Destroy };
std::string_view AdFormatName(AdFormat format);  // "banner", "interstitial", "rewarded video"
std::string_view AdCallName(AdCall call);        // "initialize", "create", "load", ...

struct AdSize {
  int width = 320;
  int height = 50;
  friend bool operator==(const AdSize&, const AdSize&) = default;
  // The standard phone banner.
  static constexpr AdSize Banner() { return {320, 50}; }
};

enum class AdPosition { Top, Bottom };

// What a load asks for. The game only ever sends the default request: no targeting, no test
// devices, no extras.
struct AdRequest {
  std::vector<std::string> keywords;
  std::vector<std::string> testDevices;
  std::map<std::string, std::string> extras;
  friend bool operator==(const AdRequest&, const AdRequest&) = default;
  bool IsDefault() const { return keywords.empty() && testDevices.empty() && extras.empty(); }
};

// Event arguments.
struct AdEventArgs {};
struct AdFailedToLoadEventArgs {
  std::string message;
};
struct Reward {
  std::string type;
  double amount = 0;
};

class AdObject;

// A list of handlers for one event of one ad object. Handlers are called in the order added;
// one that throws is logged and the others still run.
template <class Args>
class AdEvent {
 public:
  using Handler = std::function<void(AdObject& sender, const Args& args)>;
  using HandlerId = std::uint64_t;

  HandlerId Add(Handler handler) {
    handlers_.push_back({nextId_, std::move(handler)});
    return nextId_++;
  }
  bool Remove(HandlerId id) {
    for (auto it = handlers_.begin(); it != handlers_.end(); ++it)
      if (it->first == id) {
        handlers_.erase(it);
        return true;
      }
    return false;
  }
  std::size_t HandlerCount() const { return handlers_.size(); }

 private:
  friend struct AdNetworkCore;
  // `sender` answers the ad object while it lives; a handler may release it or remove handlers.
  void Fire(const std::function<AdObject*()>& sender, const Args& args);

  std::vector<std::pair<HandlerId, Handler>> handlers_;
  HandlerId nextId_ = 1;
};

// What every ad format shares: a unit, a load state and the load events. Handles stay safe to
// use after their network is gone: every call then does nothing.
class AdObject {
 public:
  virtual ~AdObject();
  AdObject(const AdObject&) = delete;
  AdObject& operator=(const AdObject&) = delete;

  AdFormat Format() const { return format_; }
  const std::string& UnitId() const { return unitId_; }
  bool IsLoading() const { return state_ == State::Loading; }
  bool IsLoaded() const { return state_ == State::Loaded; }

  AdEvent<AdEventArgs> OnAdLoaded;
  AdEvent<AdFailedToLoadEventArgs> OnAdFailedToLoad;

 protected:
  AdObject(std::weak_ptr<AdNetworkCore> core, AdFormat format, std::string unitId);
  // The network, or nullptr once it is gone.
  std::shared_ptr<AdNetworkCore> Core() const { return core_.lock(); }

 private:
  friend struct AdNetworkCore;
  enum class State { Idle, Loading, Loaded };

  std::weak_ptr<AdNetworkCore> core_;
  std::uint64_t id_ = 0;
  AdFormat format_;
  std::string unitId_;
  State state_ = State::Idle;
  double loadDue_ = 0;
};

// A banner at a fixed place on screen. Releasing the handle destroys the banner.
class BannerView final : public AdObject {
 public:
  ~BannerView() override;

  AdSize Size() const { return size_; }
  AdPosition Position() const { return position_; }
  bool IsDestroyed() const { return destroyed_; }
  // On screen: loaded, not destroyed and not hidden.
  bool IsVisible() const;

  void LoadAd(const AdRequest& request);
  void Show();
  void Hide();
  // Takes the banner off screen for good; every later call on this handle does nothing.
  void Destroy();

 private:
  friend struct AdNetworkCore;
  friend class AdNetwork;
  BannerView(std::weak_ptr<AdNetworkCore> core, std::string unitId, AdSize size, AdPosition position, bool shown);

  AdSize size_;
  AdPosition position_;
  bool shown_;
  bool destroyed_ = false;
};

// A full-screen ad shown once per load. Releasing the handle drops a loaded ad; one already on
// screen stays there for its full time.
class InterstitialAd final : public AdObject {
 public:
  ~InterstitialAd() override;

  void LoadAd(const AdRequest& request);
  // Shows a loaded ad, which is used up; does nothing when none has loaded or a full-screen ad
  // is already showing.
  void Show();

  AdEvent<AdEventArgs> OnAdOpening;
  AdEvent<AdEventArgs> OnAdClosed;

 private:
  friend struct AdNetworkCore;
  friend class AdNetwork;
  InterstitialAd(std::weak_ptr<AdNetworkCore> core, std::string unitId);
};

// The network's one rewarded-video object, shared by the whole process.
class RewardedVideo final : public AdObject {
 public:
  ~RewardedVideo() override;

  void LoadAd(const AdRequest& request, const std::string& unitId);
  // Plays a loaded video, which is used up: opening and started now, reward and closed when it
  // has played. Does nothing when none has loaded or a full-screen ad is already showing.
  void Show();
  bool IsPlaying() const;

  AdEvent<AdEventArgs> OnAdOpening;
  AdEvent<AdEventArgs> OnAdStarted;
  AdEvent<Reward> OnAdRewarded;
  AdEvent<AdEventArgs> OnAdClosed;

 private:
  friend struct AdNetworkCore;
  friend class AdNetwork;
  explicit RewardedVideo(std::weak_ptr<AdNetworkCore> core);
};

// One call the network was asked. `effective` is false when the call found nothing to act on
// (a show with nothing loaded, a call on a destroyed banner).
struct AdCallRecord {
  AdCall call;
  AdFormat format;
  std::string unitId;
  bool effective = true;
  AdRequest request;  // for loads
};

class AdNetwork final : public FrameService {
 public:
  // Ticks with `world`, posts every event to it, and is its AdNetwork service until destroyed.
  explicit AdNetwork(World& world, AdSettings settings = {});
  ~AdNetwork() override;
  AdNetwork(const AdNetwork&) = delete;
  AdNetwork& operator=(const AdNetwork&) = delete;

  // Identifiers and behaviour; behaviour changes apply to loads that finish afterwards.
  AdSettings& Settings();
  const AdSettings& Settings() const;

  // Completes after the load delay. Loads asked for before that are served all the same.
  void Initialize(std::function<void()> onComplete);
  bool Initialized() const;

  std::unique_ptr<BannerView> CreateBanner(const std::string& unitId, AdSize size, AdPosition position);
  std::unique_ptr<InterstitialAd> CreateInterstitial(const std::string& unitId);
  std::shared_ptr<RewardedVideo> Rewarded();

  void Tick(double unscaledDeltaTime) override;

  // ---- what was asked ----
  const std::vector<AdCallRecord>& Calls() const;
  std::size_t Count(AdCall call, AdFormat format) const;
  // Shows that put an ad on screen.
  std::size_t Displayed(AdFormat format) const;
  void ClearCalls();

  // ---- what the screen shows ----
  std::vector<const BannerView*> Banners() const;  // live, not destroyed
  std::size_t VisibleBannerCount() const;
  // The full-screen ad on screen (interstitial or rewarded video), or None.
  AdFormat FullScreen() const;
  // Unscaled seconds until the full-screen ad on screen closes; 0 when none is shown.
  double FullScreenSecondsLeft() const;

 private:
  World* world_;
  std::shared_ptr<AdNetworkCore> core_;
};

template <class Args>
void AdEvent<Args>::Fire(const std::function<AdObject*()>& sender, const Args& args) {
  std::vector<HandlerId> ids;
  for (auto& h : handlers_) ids.push_back(h.first);
  for (HandlerId id : ids) {
    AdObject* s = sender();
    if (!s) return;  // an earlier handler released the ad, and this event with it
    Handler handler;
    for (auto& h : handlers_)
      if (h.first == id) handler = h.second;
    if (!handler) continue;  // removed by an earlier handler
    try {
      handler(*s, args);
    } catch (const std::exception& e) {
      Log::Error(std::string("ad event handler: ") + e.what());
    }
  }
}

}  // namespace slammed
