// Game set-up: store, type registry, services, content and the first scene.
#include "app/game.h"

#include "ads/types.h"
#include "platform/ads/ad_settings.h"
#include "platform/anim/types.h"
#include "platform/audio/types.h"
#include "platform/physics/types.h"
#include "platform/prefs/default_location.h"
#include "platform/render/types.h"
#include "platform/ui/types.h"
#include "platform/vehicle/types.h"

namespace slammed {

void RegisterAllTypes() {
  static const bool once = [] {
    RegisterRenderTypes();
    RegisterAnimTypes();
    RegisterAudioTypes();
    RegisterPhysicsTypes();
    RegisterUiTypes();
    RegisterVehicleTypes();
    RegisterAdsTypes();
    return true;
  }();
  (void)once;
}

namespace {
std::unique_ptr<PrefStore> OpenStore(GameOptions& options) {
  if (options.store) return std::move(options.store);
  if (options.prefs) return SqlitePrefStore::Open(*options.prefs);
  return OpenDefaultPrefStore();
}
}  // namespace

Game::Game(GameOptions options) {
  RegisterAllTypes();
  world_ = std::make_unique<World>(OpenStore(options), WorldSettings{.seed = options.seed});
  physics_ = std::make_unique<PhysicsSystem>(*world_);
  ads_ = std::make_unique<AdNetwork>(*world_, LoadAdSettings((options.content / "config" / "ads.json").string()));
  bridge_ = std::make_unique<HeadlessPlatformBridge>(PlatformSettings{}, options.out);
  bridgeScope_ = std::make_unique<ScopedPlatformBridge>(*bridge_);
  content_.LoadDirectory(options.content, *world_);
  world_->LoadScene(kFirstScene);
}

Game::~Game() {
  // Scenes first (their components may still talk to the services), then the services.
  bridgeScope_.reset();
  world_->Prefs().Commit();
  ads_.reset();
  physics_.reset();
  world_.reset();
}

ConsoleHooks Game::Hooks() {
  ConsoleHooks h;
  h.banner = [this]() -> std::string {
    for (const BannerView* b : ads_->Banners())
      if (b->IsVisible()) return "shown (" + b->UnitId() + ")";
    return {};
  };
  h.quitRequested = [this] { return bridge_->QuitRequested(); };
  return h;
}

}  // namespace slammed
