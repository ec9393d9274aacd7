// The local ad network: load timing, fill draws, full-screen display and event delivery.
#include "platform/ads/ad_network.h"

#include <algorithm>

#include "platform/core/random.h"

namespace slammed {
namespace {
// Times are sums of frame durations; a load due at exactly 1 s must not miss the frame that
// reaches 1 s by rounding.
constexpr double kTimeEpsilon = 1e-7;
}  // namespace

// Besides naming formats for readouts, this text becomes the world's screenCover while a
// full-screen ad runs, so changing a name changes that value too.
std::string_view AdFormatName(AdFormat format) {
  switch (format) {
    case AdFormat::None: return "none";
    case AdFormat::Banner: return "banner";
    case AdFormat::Interstitial: return "interstitial";
    case AdFormat::RewardedVideo: return "rewarded video";
  }
  // Reached by a value outside the enumerators. With no default label above, a compiler can warn
  // when a new format lacks a case.
  return "unknown";
}

std::string_view AdCallName(AdCall call) {
  switch (call) {
    case AdCall::Initialize: return "initialize";
    case AdCall::Create: return "create";
    case AdCall::Load: return "load";
    case AdCall::Show: return "show";
    case AdCall::Hide: return "hide";
    case AdCall::Destroy: return "destroy";
  }
  return "unknown";
}

// Everything the handles share with the network. Handles hold it weakly, posted deliveries too,
// so neither outlives the network's state.
struct AdNetworkCore : std::enable_shared_from_this<AdNetworkCore> {
  struct PendingInit {
    // In seconds on the network's own clock `now`, not wall time.
    double due;
    std::function<void()> done;
  };
  // The one full-screen slot, shared by interstitials and the rewarded video. Format None means it
  // is free, and the other two members then mean nothing.
  struct Screen {
    AdFormat format = AdFormat::None;
    std::uint64_t id = 0;
    double endsAt = 0;
  };

  // The random source is seeded from the member `settings`, since `s` has been moved from by then.
  // Members initialise in declaration order, so `settings` must stay declared before `random`.
  AdNetworkCore(World& w, AdSettings s) : world(&w), settings(std::move(s)), random(settings.seed) {}

  World* world;
  AdSettings settings;
  Random random;
  // The sum of the durations given to Tick, starting at 0. Due times and screen ends are measured
  // against it.
  double now = 0;
  bool initialized = false;
  std::vector<PendingInit> inits;
  // Counts up and is not reused, so an event posted for a destroyed ad cannot reach one created
  // later.
  std::uint64_t nextId = 1;
  // The pointers are not owned: the AdObject constructor adds its own and the destructor removes
  // it.
  std::map<std::uint64_t, AdObject*> objects;  // live handles by id, in creation order
  std::vector<AdCallRecord> calls;
  Screen screen;
  // The core owns this handle while the handle holds the core weakly, so the two do not keep each
  // other alive.
  std::shared_ptr<RewardedVideo> rewarded;

  AdObject* Find(std::uint64_t id) const {
    auto it = objects.find(id);
    return it == objects.end() ? nullptr : it->second;
  }

  // `effective` is false for a call that was made but changed nothing, such as showing an ad that
  // is not loaded.
  void Record(AdCall call, const AdObject& o, bool effective, AdRequest request = {}) {
    calls.push_back({call, o.format_, o.unitId_, effective, std::move(request)});
  }

  // Hands one event of object `id` to the game at the start of the next frame; dropped when the
  // network or the object is gone by then.
  template <class Args>
  void Post(std::uint64_t id, AdEvent<Args> AdObject::*event, Args args) {
    PostTo<AdObject>(id, event, std::move(args));
  }
  // T must be the real type of object `id`, because the cast below is unchecked.
  template <class T, class Args>
  void PostTo(std::uint64_t id, AdEvent<Args> T::*event, Args args) {
    std::weak_ptr<AdNetworkCore> weak = weak_from_this();
    world->Post([weak, id, event, args = std::move(args)] {
      auto core = weak.lock();
      if (!core) return;
      // Looks the ad up by id again instead of keeping a pointer, so a handler that destroys the
      // ad makes the next lookup return null. The locked `core` keeps the network's state alive
      // until delivery ends.
      std::function<AdObject*()> lookup = [&core, id] { return core->Find(id); };
      AdObject* o = lookup();
      if (!o) return;
      (static_cast<T&>(*o).*event).Fire(lookup, args);
    });
  }

  // Rates of 1 or more and of 0 or less are settled without a draw, so they do not advance the
  // random sequence. At 0.25 a draw of 0.1 fills and one of 0.7 fails.
  bool Fills() {
    float rate = settings.fillRate;
    if (rate >= 1.0f) return true;
    // Written as a negation so that a NaN rate also counts as no fill.
    if (!(rate > 0.0f)) return false;
    return random.Range(0.0f, 1.0f) < rate;
  }

  // Calling it again replaces the earlier load: with a delay of 1 s, a load at 2.0 is due at 3.0,
  // and a repeat at 2.5 moves that to 3.5 with a single result event. An ad already loaded goes
  // back to loading.
  void StartLoad(AdObject& o, const AdRequest& request) {
    o.state_ = AdObject::State::Loading;
    o.loadDue_ = now + settings.loadDelaySeconds;
    Record(AdCall::Load, o, true, request);
  }

  // Advances the clock first, then settles initialisations, loads and the running full-screen ad
  // against the new time. Results are posted rather than fired here, so game handlers do not run
  // inside these loops.
  void Tick(double dt) {
    now += dt;

    std::vector<PendingInit> done;
    // Moves entries still waiting to the front and due ones to the back, keeping the order within
    // both groups, so callbacks are posted in the order of their Initialize calls.
    auto keep = std::stable_partition(inits.begin(), inits.end(),
                                      [&](const PendingInit& p) { return p.due > now + kTimeEpsilon; });
    std::move(keep, inits.end(), std::back_inserter(done));
    inits.erase(keep, inits.end());
    for (auto& p : done) {
      // Set before the posted callback runs, and also when the caller gave no callback.
      initialized = true;
      if (!p.done) continue;
      std::weak_ptr<AdNetworkCore> weak = weak_from_this();
      world->Post([weak, fn = std::move(p.done)] {
        if (weak.lock()) fn();
      });
    }

    // In id order, so the fill draws come in the same order on every run.
    for (auto& [id, o] : objects) {
      // With a load due at 1.0 and a clock at 0.99999999, the tolerance of 0.0000001 lets it
      // complete in this frame.
      if (o->state_ != AdObject::State::Loading || o->loadDue_ > now + kTimeEpsilon) continue;
      if (Fills()) {
        o->state_ = AdObject::State::Loaded;
        Post(id, &AdObject::OnAdLoaded, AdEventArgs{});
      } else {
        // There is no automatic retry: the ad stays idle until the game calls LoadAd again.
        o->state_ = AdObject::State::Idle;
        Post(id, &AdObject::OnAdFailedToLoad, AdFailedToLoadEventArgs{settings.failureMessage});
      }
    }

    if (screen.format != AdFormat::None && screen.endsAt <= now + kTimeEpsilon) {
      // Copied because the slot is freed on the next line, while the id and format are still
      // needed to address the last events.
      Screen ended = screen;
      screen = {};
      if (ended.format == AdFormat::Interstitial) {
        PostTo(ended.id, &InterstitialAd::OnAdClosed, AdEventArgs{});
      } else {
        // Queued ahead of the close event, so the reward comes first.
        PostTo(ended.id, &RewardedVideo::OnAdRewarded, Reward{settings.rewardType, settings.rewardAmount});
        PostTo(ended.id, &RewardedVideo::OnAdClosed, AdEventArgs{});
      }
      // The screen takes taps again once the game has had the ad's last events, so a tap can
      // never land between the ad leaving and its reward arriving.
      World* w = world;
      // Captures the world instead of a weak core, so the cover is lifted even if the network is
      // destroyed before this runs. The network's destructor would not do it, as the slot is
      // already free.
      world->Post([w] { w->Input().screenCover.clear(); });
    }
  }

  // Puts a loaded full-screen ad on screen; false when there is nothing to show.
  bool ShowFullScreen(AdObject& o, double seconds) {
    // A second ad cannot replace the one on screen; it stays loaded and can be shown later.
    if (o.state_ != AdObject::State::Loaded || screen.format != AdFormat::None) return false;
    // Showing uses up the load, so the same ad needs another LoadAd before it can be shown again.
    o.state_ = AdObject::State::Idle;
    screen = {o.format_, o.id_, now + seconds};
    world->Input().screenCover = std::string(AdFormatName(o.format_));
    return true;
  }

  // ---- per-format operations (the handles forward here) ----

  void BannerLoad(BannerView& b, const AdRequest& request) {
    // A destroyed banner stays usable as a handle: the call is recorded as ineffective and no load
    // starts.
    if (b.destroyed_) return Record(AdCall::Load, b, false, request);
    StartLoad(b, request);
  }
  // Sets a wish, not the visible state: a banner shown before its load completes appears once it
  // is loaded.
  void BannerShow(BannerView& b, bool show) {
    Record(show ? AdCall::Show : AdCall::Hide, b, !b.destroyed_);
    if (!b.destroyed_) b.shown_ = show;
  }
  void BannerDestroy(BannerView& b) {
    // Recorded before the flag changes, so the first destroy counts as effective and a repeat does
    // not.
    Record(AdCall::Destroy, b, !b.destroyed_);
    b.destroyed_ = true;
    b.shown_ = false;
    // Also cancels a load in progress, since Tick skips objects that are not loading. No result
    // event follows.
    b.state_ = AdObject::State::Idle;
  }
  void InterstitialShow(InterstitialAd& i) {
    // The attempt comes first because its result is what the record stores. A refused show posts
    // no event.
    bool shown = ShowFullScreen(i, settings.interstitialSeconds);
    Record(AdCall::Show, i, shown);
    if (shown) PostTo(i.id_, &InterstitialAd::OnAdOpening, AdEventArgs{});
  }
  void RewardedLoad(RewardedVideo& r, const AdRequest& request, const std::string& unitId) {
    // Set before StartLoad, which copies the unit id into the call record.
    r.unitId_ = unitId;
    StartLoad(r, request);
  }
  void RewardedShow(RewardedVideo& r) {
    bool shown = ShowFullScreen(r, settings.rewardedSeconds);
    Record(AdCall::Show, r, shown);
    if (!shown) return;
    PostTo(r.id_, &RewardedVideo::OnAdOpening, AdEventArgs{});
    PostTo(r.id_, &RewardedVideo::OnAdStarted, AdEventArgs{});
  }
};

// ---- handles ----

AdObject::AdObject(std::weak_ptr<AdNetworkCore> core, AdFormat format, std::string unitId)
    : core_(std::move(core)), format_(format), unitId_(std::move(unitId)) {
  // Without a live network the handle is not registered, and its later calls do nothing.
  if (auto c = core_.lock()) {
    id_ = c->nextId++;
    c->objects[id_] = this;
  }
}

AdObject::~AdObject() {
  if (auto c = core_.lock()) c->objects.erase(id_);
}

BannerView::BannerView(std::weak_ptr<AdNetworkCore> core, std::string unitId, AdSize size, AdPosition position,
                       bool shown)
    : AdObject(std::move(core), AdFormat::Banner, std::move(unitId)), size_(size), position_(position), shown_(shown) {}

BannerView::~BannerView() {
  // Covers a banner dropped without Destroy, so the call list still shows its end. This runs
  // before the base destructor takes the object out of `objects`.
  if (auto c = Core(); c && !destroyed_) c->BannerDestroy(*this);
}

bool BannerView::IsVisible() const { return !destroyed_ && shown_ && IsLoaded() && Core() != nullptr; }

void BannerView::LoadAd(const AdRequest& request) {
  if (auto c = Core()) c->BannerLoad(*this, request);
}
void BannerView::Show() {
  if (auto c = Core()) c->BannerShow(*this, true);
}
void BannerView::Hide() {
  if (auto c = Core()) c->BannerShow(*this, false);
}
void BannerView::Destroy() {
  if (auto c = Core()) c->BannerDestroy(*this);
}

InterstitialAd::InterstitialAd(std::weak_ptr<AdNetworkCore> core, std::string unitId)
    : AdObject(std::move(core), AdFormat::Interstitial, std::move(unitId)) {}

InterstitialAd::~InterstitialAd() = default;

void InterstitialAd::LoadAd(const AdRequest& request) {
  if (auto c = Core()) c->StartLoad(*this, request);
}
void InterstitialAd::Show() {
  if (auto c = Core()) c->InterstitialShow(*this);
}

RewardedVideo::RewardedVideo(std::weak_ptr<AdNetworkCore> core)
    : AdObject(std::move(core), AdFormat::RewardedVideo, "") {}

RewardedVideo::~RewardedVideo() = default;

void RewardedVideo::LoadAd(const AdRequest& request, const std::string& unitId) {
  if (auto c = Core()) c->RewardedLoad(*this, request, unitId);
}
void RewardedVideo::Show() {
  if (auto c = Core()) c->RewardedShow(*this);
}
bool RewardedVideo::IsPlaying() const {
  // Checking the format is enough, because the network creates a single rewarded video.
  auto c = Core();
  return c && c->screen.format == AdFormat::RewardedVideo;
}

// ---- network ----

AdNetwork::AdNetwork(World& world, AdSettings settings)
    : world_(&world), core_(std::make_shared<AdNetworkCore>(world, std::move(settings))) {
  // Made here and not in the core's constructor, because the handle needs a weak pointer to a core
  // that a shared_ptr already owns. As the first object it gets id 1.
  core_->rewarded = std::shared_ptr<RewardedVideo>(new RewardedVideo(core_));
  world.AddFrameService(this);
  world.LendService<AdNetwork>(*this);
}

AdNetwork::~AdNetwork() {
  // The world is still alive (it owns the network, or outlives it); one that owns it has already
  // taken it off its services.
  if (world_->FindService<AdNetwork>() == this) world_->WithdrawService<AdNetwork>();
  world_->RemoveFrameService(this);
  // An ad that goes with its network no longer covers the screen.
  if (core_->screen.format != AdFormat::None) world_->Input().screenCover.clear();
}

AdSettings& AdNetwork::Settings() { return core_->settings; }
const AdSettings& AdNetwork::Settings() const { return core_->settings; }

// The call is recorded at once but completes in a later Tick, after the same delay as a load.
// Loads do not wait for it: StartLoad does not check `initialized`.
void AdNetwork::Initialize(std::function<void()> onComplete) {
  core_->calls.push_back({AdCall::Initialize, AdFormat::None, core_->settings.applicationId, true, {}});
  core_->inits.push_back({core_->now + core_->settings.loadDelaySeconds, std::move(onComplete)});
}

bool AdNetwork::Initialized() const { return core_->initialized; }

std::unique_ptr<BannerView> AdNetwork::CreateBanner(const std::string& unitId, AdSize size, AdPosition position) {
  // The setting decides just the initial shown flag. The banner still needs LoadAd before it can
  // be visible.
  std::unique_ptr<BannerView> b(new BannerView(core_, unitId, size, position, core_->settings.bannerVisibleOnLoad));
  core_->Record(AdCall::Create, *b, true);
  return b;
}

std::unique_ptr<InterstitialAd> AdNetwork::CreateInterstitial(const std::string& unitId) {
  std::unique_ptr<InterstitialAd> i(new InterstitialAd(core_, unitId));
  core_->Record(AdCall::Create, *i, true);
  return i;
}

std::shared_ptr<RewardedVideo> AdNetwork::Rewarded() { return core_->rewarded; }

void AdNetwork::Tick(double unscaledDeltaTime) { core_->Tick(unscaledDeltaTime); }

const std::vector<AdCallRecord>& AdNetwork::Calls() const { return core_->calls; }

// Counts attempts, including ineffective ones; Displayed counts the shows that put an ad on
// screen.
std::size_t AdNetwork::Count(AdCall call, AdFormat format) const {
  return static_cast<std::size_t>(std::count_if(core_->calls.begin(), core_->calls.end(), [&](const AdCallRecord& r) {
    return r.call == call && r.format == format;
  }));
}

std::size_t AdNetwork::Displayed(AdFormat format) const {
  return static_cast<std::size_t>(std::count_if(core_->calls.begin(), core_->calls.end(), [&](const AdCallRecord& r) {
    return r.call == AdCall::Show && r.format == format && r.effective;
  }));
}

// Restarts both counts from zero without touching live ads or pending loads.
void AdNetwork::ClearCalls() { core_->calls.clear(); }

std::vector<const BannerView*> AdNetwork::Banners() const {
  std::vector<const BannerView*> out;
  for (auto& [id, o] : core_->objects)
    if (o->Format() == AdFormat::Banner) {
      // The cast holds because the BannerView constructor is what sets the Banner format. The
      // pointers stay valid just as long as the game keeps its handles.
      auto* b = static_cast<const BannerView*>(o);
      if (!b->IsDestroyed()) out.push_back(b);
    }
  return out;
}

std::size_t AdNetwork::VisibleBannerCount() const {
  std::size_t n = 0;
  for (const BannerView* b : Banners()) n += b->IsVisible() ? 1 : 0;
  return n;
}

AdFormat AdNetwork::FullScreen() const { return core_->screen.format; }

double AdNetwork::FullScreenSecondsLeft() const {
  if (core_->screen.format == AdFormat::None) return 0;
  // An ad ending at 12 with the clock at 10.5 has 1.5 s left. The clamp keeps a negative
  // configured length from giving a negative answer.
  return std::max(0.0, core_->screen.endsAt - core_->now);
}

}  // namespace slammed
