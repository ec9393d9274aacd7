// Game set-up: store, type registry, services, content and the first scene.
#include "app/game.h"

#include <cmath>
#include <exception>
#include <optional>
#include <utility>

#include "ads/reward_dispatch.h"
#include "ads/types.h"
#include "app/race_commands.h"
#include "app/workshop_commands.h"
#include "car/carro.h"
#include "car/carro_json.h"
#include "car/types.h"
#include "gameplay/types.h"
#include "links/link_settings.h"
#include "links/types.h"
#include "menu/types.h"
#include "options/types.h"
#include "persistence/packed_color_codec.h"
#include "persistence/types.h"
#include "platform/ads/ad_settings.h"
#include "platform/anim/types.h"
#include "platform/audio/types.h"
#include "platform/content/platform_checks.h"
#include "platform/physics/types.h"
#include "platform/prefs/default_location.h"
#include "platform/race/race_tracker.h"
#include "platform/race/types.h"
#include "platform/render/types.h"
#include "platform/ui/types.h"
#include "platform/vehicle/types.h"
#include "platform/vehicle/vehicle_registry.h"
#include "platform/vehicle/vehicle_rig.h"
#include "workshop/types.h"
#include "workshop/fitment.h"

namespace slammed {

void RegisterAllTypes() {
  static const bool once = [] {
    // Platform first, then the game in dependency order; registering again only adds.
    RegisterRenderTypes();
    RegisterAnimTypes();
    RegisterAudioTypes();
    RegisterPhysicsTypes();
    RegisterUiTypes();
    RegisterVehicleTypes();
    RegisterRaceTypes();
    RegisterPersistenceTypes();
    RegisterCarTypes();
    RegisterAdsTypes();
    RegisterOptionsTypes();
    RegisterLinksTypes();
    RegisterWorkshopTypes();
    RegisterMenuTypes();
    RegisterGameplayTypes();
    // Every reward kind a requester writes has its receiver.
    CheckRewardReceivers();
    return true;
  }();
  (void)once;
}

CommandRegistry GameCommands() {
  CommandRegistry commands = Console::StandardCommands();
  AddWorkshopCommands(commands);
  AddRaceCommands(commands);
  return commands;
}

std::filesystem::path DefaultContentDir() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    const auto installed = exe.parent_path().parent_path() / "share" / "slammed" / "content";
    if (std::filesystem::is_directory(installed, ec)) return installed;
  }
  return SLAMMED_CONTENT_DIR;
}

namespace {

// The store the game runs on, and the one still opening in the background when it is that.
struct StartedStore {
  std::unique_ptr<PrefStore> store;
  SqlitePrefStore* opening = nullptr;
};

StartedStore StartStore(GameOptions& options) {
  if (options.store) return {std::move(options.store)};
  std::unique_ptr<SqlitePrefStore> store =
      options.prefs ? SqlitePrefStore::StartOpening(*options.prefs) : StartOpeningDefaultPrefStore();
  SqlitePrefStore* opening = store.get();
  return {std::move(store), opening};
}

}  // namespace

Game::Game(GameOptions options) {
  RegisterAllTypes();
  // The store opens on a thread of its own while the content is read, parsed, checked and bound
  // and the services start, none of which uses it. Whatever fails, the store's failure still
  // comes first, then the services', then the content's, and the store's warnings are logged
  // before the first scene, as when each step waited for the one before.
  StartedStore started = StartStore(options);
  std::optional<ParsedContent> parsed;
  std::exception_ptr parseError;
  try {
    parsed.emplace(content_.ParseDirectory(options.content));
  } catch (...) {
    parseError = std::current_exception();
  }
  try {
    world_ = std::make_unique<World>(std::move(started.store), WorldSettings{.seed = options.seed});
    DisplaySettings& display = world_->Display();
    display.nativeWidth = display.screenWidth = options.screenWidth;
    display.nativeHeight = display.screenHeight = options.screenHeight;
    physics_ = std::make_unique<PhysicsSystem>(*world_);
    ads_ = std::make_unique<AdNetwork>(*world_, LoadAdSettings((options.content / "config" / "ads.json").string()));
    bridge_ = std::make_unique<HeadlessPlatformBridge>(PlatformSettings{}, options.out);
    world_->LendService<PlatformBridge>(*bridge_);
    world_->EmplaceService<LinkSettings>(LoadLinkSettings(options.content / "config" / "links.json"));
    // The current car's tyres rub their arches in a race as its fitment says.
    world_->EmplaceService<FitmentRubs>(*world_);
    AddPlatformContentChecks(content_);
    AddCarTemplateValidators(content_);
    if (options.contentChecks) options.contentChecks(content_);
    if (parseError) std::rethrow_exception(parseError);
    content_.Bind(std::move(*parsed), *world_);
    content_.RequireScene(kFirstScene);
  } catch (...) {
    // A store the world could not take is gone already; one that is held waits here.
    if (started.opening && (world_ || started.store)) started.opening->FinishOpening();
    throw;
  }
  if (started.opening) started.opening->FinishOpening();
  world_->LoadScene(kFirstScene);
  // One frame runs the scene's start steps, so the menu is on screen when the player looks.
  world_->Step(1.0 / 60.0);
}

Game::~Game() {
  // The services outlive nothing that still needs them: ad handles go quiet once their owner is
  // gone, the bridge outlives the world it is lent to, and the store commits what the last frame
  // wrote.
  world_->Prefs().Save();
  ads_.reset();
  physics_.reset();
  world_.reset();
}

bool Game::SaveAtQuit(std::chrono::milliseconds patience) { return world_->Prefs().SaveAtQuit(patience); }

ConsoleHooks Game::Hooks() {
  ConsoleHooks h;
  h.banner = [this]() -> std::string {
    for (const BannerView* b : ads_->Banners())
      if (b->IsVisible()) return "shown (" + b->UnitId() + ")";
    return {};
  };
  h.fullScreenAd = [this]() -> std::string {
    AdFormat f = ads_->FullScreen();
    return f == AdFormat::None ? std::string() : std::string(AdFormatName(f));
  };
  h.quitRequested = [this] { return bridge_->QuitRequested(); };
  h.car = [] {
    Carro* car = Carro::Instance().get();
    return car ? CarroRecordJson(*car) : Json();
  };
  h.visibleCars = [this] {
    std::vector<std::pair<GameObject*, Json>> out;
    for (Carro* car : world_->FindObjectsOfType<Carro>()) {
      GameObject& o = car->gameObject();
      const Vec3 p = o.Position();
      // Where the car is and where it goes: heading in degrees about +y (0 = +z), speed in km/h.
      VehicleRig* rig = o.GetComponent<VehicleRig>();
      if (!rig) rig = o.GetComponentInChildren<VehicleRig>(true);
      out.emplace_back(&o, Json{{"idCarro", car->carro.idCarro},
                                {"numSkin", car->carroSkin.numSkin},
                                {"position", Json::array({FloatJson(p.x), FloatJson(p.y), FloatJson(p.z)})},
                                {"heading", FloatJson(o.Rotation().YawDegrees())},
                                {"speed", FloatJson(rig ? rig->SpeedKmh() : 0.0f)}});
    }
    return out;
  };
  h.describePref = [](const std::string&, const PrefValue& value, Json& out) {
    if (auto* text = std::get_if<std::string>(&value))
      if (auto c = PackedColorCodec::TryDecode(*text))
        out["color"] = Json::array({FloatJson(c->r), FloatJson(c->g), FloatJson(c->b), FloatJson(c->a)});
  };
  AddWorkshopReadouts(h, *world_);
  h.drive = [this](float throttle, float steer, double seconds) {
    VehicleRegistry* registry = VehicleRegistry::Existing();
    VehicleRig* rig = registry ? registry->ActivePlayerVehicle() : nullptr;
    if (!rig) throw CommandError("there is no player car to drive here");
    Ref<VehicleRig> held(rig);
    const long frames = std::lround(seconds * 60.0);
    for (long i = 0; i < frames && held && !bridge_->QuitRequested(); ++i) {
      held->SetThrottle(throttle > 0 ? throttle : 0);
      held->SetBrake(throttle < 0 ? -throttle : 0);
      held->SetSteer(steer);
      world_->Step(1.0 / 60.0);
    }
    if (held) {
      held->SetThrottle(0);
      held->SetBrake(0);
      held->SetSteer(0);
    }
  };
  h.autopilot = [](bool on) {
    RaceTracker* race = RaceTracker::Instance();
    if (!race) throw CommandError("there is no racing line on this map");
    race->SetPlayerAutopilot(on);
  };
  return h;
}

}  // namespace slammed
