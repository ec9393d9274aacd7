// Test helper: a menu scene (save controller, display cars, car list, buttons, track carousel, loading bar) and its world.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ads/admob_ads.h"
#include "ads/types.h"
#include "car/car_fixture.h"
#include "car/types.h"
#include "kit/ad_settings.h"
#include "menu/loading_bar_script.h"
#include "menu/menu_controller.h"
#include "menu/types.h"
#include "persistence/save_controller.h"
#include "platform/ads/ad_network.h"
#include "platform/core/log.h"
#include "platform/engine/world.h"
#include "platform/os/platform_bridge.h"
#include "platform/prefs/memory_pref_store.h"
#include "platform/ui/widgets.h"

namespace slammed::testing {

// The car count sets both the display cars and the list buttons, so index i means the same car in
// both. Each track name gives one carousel entry and one loadable scene of that name.
struct MenuDef {
  int cars = 3;
  int skinTextures = 3;  // skin textures of every display car
  // Scene names; the display names are "Pista " + scene name.
  std::vector<std::string> tracks = {"Cidade", "Porto"};
};

// A car's own number differs from its index in the menu, so tests can tell which one a key uses.
inline int OwnNumber(int index) { return 10 + index; }

// The widgets of one loaded menu.
struct Menu {
  // The pointers are not owned: they refer to objects of the scene that Build filled. After
  // another scene load, use the Menu returned by the new Open.
  MenuController* menu = nullptr;
  SaveController* save = nullptr;
  LoadingBarScript* bar = nullptr;
  std::vector<Carro*> cars;
  std::vector<GameObject*> buttons;  // car-list buttons; child 0 is the highlight

  // The index is not checked, so it must be from 0 to one less than the car count.
  Carro& Car(int i) const { return *cars[static_cast<std::size_t>(i)]; }
  // The result of Find is dereferenced at once, so the path must name an object that exists in the
  // menu's scene.
  GameObject& Object(const char* path) const { return *menu->gameObject().GetScene().Find(path); }
  // Reads the object's own switch, so an object under a hidden parent can still count as shown.
  bool Shown(const char* path) const { return Object(path).ActiveSelf(); }

  // Returns every active car and not just the first, so a test that expects {1} also fails when
  // the previous car was left visible.
  std::vector<int> ShownCars() const {
    std::vector<int> out;
    for (std::size_t i = 0; i < cars.size(); ++i)
      if (cars[i]->gameObject().ActiveSelf()) out.push_back(static_cast<int>(i));
    return out;
  }
  std::vector<int> Highlights() const {
    std::vector<int> out;
    for (std::size_t i = 0; i < buttons.size(); ++i)
      if (buttons[i]->Child(0).ActiveSelf()) out.push_back(static_cast<int>(i));
    return out;
  }
};

// The world with its ad network and OS bridge, the "Menu" scene and one empty scene per track.
class MenuWorld {
 public:
  // Registers the component types and scene templates up front but loads nothing, so a test can
  // write preferences before Open and have the menu start from them.
  explicit MenuWorld(MenuDef def = {})
      : def_(std::move(def)),
        world_(std::make_unique<MemoryPrefStore>()),
        network_(world_, QuickAdSettings()),
        bridge_(Settings()) {
    world_.LendService<PlatformBridge>(bridge_);
    RegisterCarTypes();
    RegisterAdsTypes();
    RegisterMenuTypes();
    // The template keeps this pointer and calls Build on it, so a MenuWorld must stay where it was
    // constructed.
    world_.Scenes().Register("Menu", std::make_shared<LambdaSceneTemplate>([this](Scene& s) { Build(s); }));
    for (const std::string& t : def_.tracks)
      world_.Scenes().Register(t, std::make_shared<LambdaSceneTemplate>([](Scene& s) { s.CreateObject("Chao"); }));
  }

  World& world() { return world_; }
  PrefStore& prefs() { return world_.Prefs(); }
  AdNetwork& network() { return network_; }
  PlatformBridge& bridge() { return bridge_; }

  // Loads the menu scene and runs its first frame (every start step).
  Menu Open() {
    world_.LoadScene("Menu");
    world_.Step(1.0 / 60);
    // Returns a copy, so a Menu from an earlier Open keeps its old pointers while menu_ is
    // refilled.
    return menu_;
  }

  // Brings the ad service to life and lets its ads load.
  void StartAds() {
    // Called for its effect: asking for the instance is what creates the ad service.
    AdmobAds::Instance();
    // Half a second is well over the 0.1 s load delay of QuickAdSettings. The same span in
    // WatchRewardedVideo covers the 0.2 s video.
    world_.Run(0.5);
  }

  // Shows the loaded rewarded video and plays it to its reward and close.
  void WatchRewardedVideo() { world_.Run(0.5); }

  // Static because the constructor calls it while bridge_ is still being initialised. The menu is
  // expected to display this version text.
  static PlatformSettings Settings() {
    PlatformSettings s;
    s.version = "1.2.3";
    return s;
  }

  std::string ActiveSceneName() const { return world_.ActiveScene()->Name(); }

 private:
  void Build(Scene& s) {
    // Build runs again on every load of "Menu". Without the reset, a second Open with three cars
    // would leave six entries in cars, the first three from the old scene.
    menu_ = {};
    menu_.save = &s.CreateObject("SaveController").AddComponent<SaveController>();
    for (int i = 0; i < def_.cars; ++i) {
      Carro& c = BuildFullCar(world_, [&](Carro& car) {
        // Index 0 gets number 10, index 1 gets 11, and so on, so a preference key built from the
        // wrong one is noticed.
        car.carro.idCarro = OwnNumber(i);
        car.carro.carroMenu = true;
        // Shrinking drops textures from the end and growing adds default ones. Entry 0 stands for
        // the car's own paint, so a size of 3 leaves skins 1 and 2.
        car.carroSkin.skinsTextura.resize(static_cast<std::size_t>(def_.skinTextures));
      });
      // The list buttons share these names but sit under Canvas/ListaCarros, so use the full path
      // to reach a button.
      c.gameObject().SetName("Carro" + std::to_string(i));
      menu_.cars.push_back(&c);
    }

    GameObject& menuObject = s.CreateObject("MenuController");
    MenuController& m = menuObject.AddComponent<MenuController>();
    GameObject& canvas = s.CreateObject("Canvas");
    GameObject& lista = s.CreateObject("ListaCarros", &canvas);
    for (int i = 0; i < def_.cars; ++i) {
      GameObject& b = s.CreateObject("Carro" + std::to_string(i), &lista);
      // The argument is the menu index, not the car's own number.
      b.AddComponent<Button>().onClick.AddBinding(
          {.target = &menuObject, .type = "MenuController", .handler = "SelecionarVeiculo", .arg = i});
      // Must stay the button's first child, because Highlights reads Child(0).
      s.CreateObject("Selecionado", &b);
      menu_.buttons.push_back(&b);
    }
    // Without a handler the button is created with no binding, so tapping it calls nothing on the
    // menu, and tests call the method themselves.
    auto botao = [&](const char* name, const char* handler = nullptr) -> GameObject& {
      GameObject& o = s.CreateObject(name, &canvas);
      Button& b = o.AddComponent<Button>();
      if (handler) b.onClick.AddBinding({.target = &menuObject, .type = "MenuController", .handler = handler});
      return o;
    };


    menu_.menu = &m;
    m.saveController = menu_.save;
    // Cars and buttons are added in the same index order, which keeps a button's argument, its
    // highlight and its car in step.
    for (Carro* c : menu_.cars) m.carros.emplace_back(&c->gameObject());
    for (GameObject* b : menu_.buttons) m.bntCarros.emplace_back(b);
    m.bntJogar = &botao("Jogar", "Correr");
    botao("Voltar", "VoltarMenuPrincipal");
    m.bntLiberarCarro = &botao("LiberarCarro", "Liberar");
    m.bntEditar = &botao("Editar");
    m.bntLiberarSkin = &botao("LiberarSkin");
    m.skin0 = &botao("Skin0");
    m.skin1 = &botao("Skin1");
    m.skin2 = &botao("Skin2");
    InputField& nome = s.CreateObject("Nome", &canvas).AddComponent<InputField>();
    nome.onEndEdit.AddBinding({.target = &menuObject, .type = "MenuController", .handler = "InputPlayerNome"});
    m.playerName = &nome;
    m.appVersion = &s.CreateObject("Versao", &canvas).AddComponent<Text>();

    GameObject& pistas = s.CreateObject("Pistas", &canvas);
    m.map = &s.CreateObject("Mapa", &pistas).AddComponent<Image>();
    m.backgroundMap = &s.CreateObject("Fundo", &pistas).AddComponent<Image>();
    m.nomeMapa = &s.CreateObject("NomeMapa", &pistas).AddComponent<Text>();
    m.cadeado = &s.CreateObject("Cadeado", &pistas);
    m.poupUpPistaBlock = &s.CreateObject("PistaBloqueada", &canvas);
    // The pop-up starts hidden, so finding it active later means the menu opened it.
    m.poupUpPistaBlock->SetActive(false);
    // "Cidade" gives the title "Pista Cidade" and the sprites "mapa_Cidade" and "fundo_Cidade".
    // mapNameScene stays the bare name, because the scene was registered under it.
    for (const std::string& t : def_.tracks)
      m.menuTracks.push_back({.nomeMapa = "Pista " + t, .mapNameScene = t, .map = {"mapa_" + t}, .background = {"fundo_" + t}});

    GameObject& loading = s.CreateObject("Loading");
    LoadingBarScript& bar = loading.AddComponent<LoadingBarScript>();
    bar.LoadingSceneName = "Menu";
    bar.panelLoading = &s.CreateObject("Painel", &loading);
    bar.panelLoading->SetActive(false);
    bar.loadingBar = &s.CreateObject("Barra", &loading).AddComponent<Image>();
    bar.loadingText = &s.CreateObject("Texto", &loading).AddComponent<Text>();
    bar.sliderBar = &s.CreateObject("Slider", &loading).AddComponent<Slider>();
    m.loadingBarScript = &bar;
    menu_.bar = &bar;
  }

  // Members are initialised in this order: the constructor reads def_ for its tracks, and network_
  // is built on world_, so world_ has to come before it.
  MenuDef def_;
  World world_;
  AdNetwork network_;
  HeadlessPlatformBridge bridge_;
  Menu menu_;
};

}  // namespace slammed::testing
