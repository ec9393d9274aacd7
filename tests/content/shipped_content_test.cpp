// One pass over the shipped content through the game set-up: it loads and checks clean, every named
// control is there and bound, the panels open and close, and a race won on autopilot opens the prize track.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "app/game.h"
#include "car/carro.h"
#include "car/color_picker.h"
#include "gameplay/game_controller.h"
#include "menu/menu_controller.h"
#include "platform/core/log.h"
#include "platform/engine/scene.h"
#include "platform/prefs/memory_pref_store.h"
#include "platform/race/race_tracker.h"
#include "platform/race/racer_statistics.h"
#include "platform/ui/color_picker.h"
#include "platform/ui/ui_input.h"
#include "platform/ui/widgets.h"
#include "platform/vehicle/chase_camera.h"
#include "platform/vehicle/vehicle_registry.h"
#include "platform/vehicle/vehicle_rig.h"
#include "workshop/scroll_snap_rect.h"

namespace slammed {
namespace {

// One step at 60 frames a second; RunUntil turns its time limit into frames with the same rate.
constexpr double kFrame = 1.0 / 60.0;

// Every persistent binding of the widgets on `o`.
std::vector<Binding> BindingsOf(const GameObject& o) {
  // An object may carry several widgets, so the bindings of all those handled here go into one
  // list. The control bntTestarRonco needs this: it must reach both Oficina and RevPedal.
  std::vector<Binding> out;
  auto add = [&](const auto& event) { out.insert(out.end(), event.Bindings().begin(), event.Bindings().end()); };
  if (auto* b = o.GetComponent<Button>()) add(b->onClick);
  if (auto* s = o.GetComponent<Slider>()) add(s->onValueChanged);
  if (auto* t = o.GetComponent<Toggle>()) add(t->onValueChanged);
  if (auto* i = o.GetComponent<InputField>()) {
    add(i->onEndEdit);
    add(i->onValueChanged);
  }
  if (auto* p = o.GetComponent<PointerTrigger>()) {
    add(p->onPointerDown);
    add(p->onPointerUp);
  }
  return out;
}

// Adds a parent before its children and does not look at whether an object is active, so controls
// on closed panels are found too.
void Collect(GameObject& o, std::vector<GameObject*>& out) {
  out.push_back(&o);
  for (auto& c : o.Children()) Collect(*c, out);
}

// The pointers belong to the scene and are good only while it stays loaded.
std::vector<GameObject*> AllObjects(const Scene& scene) {
  std::vector<GameObject*> out;
  for (auto& r : scene.Roots()) Collect(*r, out);
  return out;
}

// Objects whose path is `name` or ends with "/" + name, as the console matches them.
std::vector<GameObject*> Matching(const Scene& scene, const std::string& name) {
  // The character before the suffix must be a slash, so "Opcoes" matches
  // "Canvas/MenuPrincipal/Opcoes" but not "Canvas/PainelOpcoes". The length test comes first
  // because it keeps that index from running below zero.
  std::vector<GameObject*> out;
  for (GameObject* o : AllObjects(scene)) {
    std::string p = o->Path();
    if (p == name || (p.size() > name.size() && p.ends_with(name) && p[p.size() - name.size() - 1] == '/'))
      out.push_back(o);
  }
  return out;
}

// An omitted argument is compared as well: it matches only a binding whose own argument equals the
// default one. A button that passes a fixed number therefore fails if its entry leaves the number
// out.
struct Named {
  std::string name;     // a control name or a path suffix that names one object
  std::string type;     // the component type a binding calls
  std::string handler;  // and its handler
  HandlerArg arg = {};  // the fixed argument, when the control passes one
};

// Checks that `name` names exactly one object of `scene` and that one of its bindings calls the
// handler, registered, with the argument.
void ExpectBound(const Scene& scene, const Named& n) {
  SCOPED_TRACE(scene.Name() + ": " + n.name);
  auto found = Matching(scene, n.name);
  // None or two matches both fail, and the check guards found[0] below. A fatal assertion leaves
  // only this helper, so the caller goes on to the next control and one run lists every broken
  // name.
  ASSERT_EQ(found.size(), 1u);
  const TypeInfo* type = Registry::Global().Find(n.type);
  ASSERT_NE(type, nullptr);
  // The registry is asked separately from the binding, so a misspelt handler in the content and an
  // unregistered one in the code give different failures.
  EXPECT_NE(type->FindHandler(n.handler), nullptr);
  // One binding must meet all the conditions itself, including a linked target; two that each meet
  // half do not count.
  bool bound = false;
  for (const Binding& b : BindingsOf(*found[0]))
    if (b.type == n.type && b.handler == n.handler && b.arg == n.arg && b.target) bound = true;
  EXPECT_TRUE(bound) << "no binding to " << n.type << "." << n.handler << " " << DescribeArg(n.arg);
}

// Each test starts its own game on an empty in-memory store, so progress, purchases and settings
// never pass from one test to the next. The helpers look up the active scene on each call because
// tests move between scenes.
class ShippedContent : public ::testing::Test {
 protected:
  void SetUp() override {
    // The content directory is left at the default that GameOptions gives it; only the store is
    // replaced.
    GameOptions options;
    options.store = std::make_unique<MemoryPrefStore>();
    game_ = std::make_unique<Game>(std::move(options));
  }

  World& W() { return game_->GetWorld(); }
  // Requires a loaded scene. Use InScene when there may be none.
  Scene& Active() { return *W().ActiveScene(); }
  GameObject& At(const std::string& path) {
    GameObject* o = Active().Find(path);
    // Throws instead of returning null so that a mistyped path cannot pass as a hidden object in
    // the checks that expect Shown to be false.
    if (!o) throw GameError("no object " + path);
    return *o;
  }
  // True only if the object and all its parents are active, so a control on a closed panel counts
  // as hidden.
  bool Shown(const std::string& path) { return At(path).ActiveInHierarchy(); }
  // Goes through Tap, so the press fails if the control cannot be tapped. The fatal assertion ends
  // only this function; the calling test carries on.
  void Press(const std::string& path) { ASSERT_TRUE(Tap(W(), path)) << path; }
  void Run(double seconds) { W().Run(seconds); }
  // Steps until `done`, at most `seconds` of game time; whether it became true.
  bool RunUntil(const std::function<bool()>& done, double seconds) {
    // The condition is tested before each step and once more after the last. One that already
    // holds costs no frame, and one that becomes true on the final step still counts. A limit of
    // 10 seconds allows 600 steps.
    for (long f = 0; f < static_cast<long>(seconds * 60); ++f) {
      if (done()) return true;
      W().Step(kFrame);
    }
    return done();
  }
  // The null test lets RunUntil poll this while no scene is active.
  bool InScene(const std::string& name) { return W().ActiveScene() && W().ActiveScene()->Name() == name; }
  // Returns the texts instead of a count, so comparing with an empty list prints the offending
  // lines.
  std::vector<std::string> Errors() const {
    std::vector<std::string> out;
    for (auto& l : log_.Lines())
      if (l.level == LogLevel::Error) out.push_back(l.text);
    return out;
  }

  // Must stay above game_: members are built in order and destroyed in reverse, so the sink exists
  // before the game is set up in SetUp and outlives it.
  CapturingLogSink log_;
  std::unique_ptr<Game> game_;
};

TEST_F(ShippedContent, LoadsThroughTheGameAndEveryTemplateAndSceneChecksClean) {
  EXPECT_TRUE(InScene(Game::kFirstScene));
  // Every check the game installs, the car code's template checks among them, once more.
  EXPECT_EQ(game_->Content().ValidateAll(W()), std::vector<std::string>{});

  auto scenes = game_->Content().SceneNames();
  // Sorted so the check does not depend on the order in which the scenes were found.
  std::sort(scenes.begin(), scenes.end());
  EXPECT_EQ(scenes, (std::vector<std::string>{"MapaLivre", "Menu", "PistaCidade", "PistaSerra"}));
  // Each car needs a template under all three prefixes, twelve in all.
  for (const char* car : {"Brisa", "Tatu", "Corisco", "Viatura"}) {
    EXPECT_NE(game_->Content().FindTemplate(std::string("Carros/") + car), nullptr) << car;
    EXPECT_NE(game_->Content().FindTemplate(std::string("PlayerVehicles/") + car), nullptr) << car;
    EXPECT_NE(game_->Content().FindTemplate(std::string("Oponentes/") + car), nullptr) << car;
  }
}

TEST_F(ShippedContent, EveryControlTheMenuNamesIsThereAndBound) {
  // A name carries its panel where the control's own name occurs more than once, as with
  // bntLiberarSkin in the garage and in the workshop. The entry for bntTestarRonco appears twice
  // because two separate bindings are required of it. On and off pairs share a handler and differ
  // only in the argument.
  std::vector<Named> named = {
      // Main screen and track carousel.
      {"Garagem", "PanelSwitch", "Apply"},
      {"bntEditar", "Oficina", "EntrarOficina"},
      {"Opcoes", "PanelSwitch", "Apply"},
      {"Proximo", "MenuController", "Proximo"},
      {"Anterior", "MenuController", "Anterior"},
      {"Correr", "MenuController", "Correr"},
      {"playerName", "MenuController", "InputPlayerNome"},
      {"MenuPrincipal/Sair", "MenuController", "Sair"},
      // Car list.
      {"VoltarMenuPrincipal", "MenuController", "VoltarMenuPrincipal"},
      {"bntLiberarCarro", "MenuController", "Liberar"},
      {"PainelGaragem/bntLiberarSkin", "MenuController", "LiberarSkinCarro"},
      {"PainelGaragem/Next", "SwiperController", "Next"},
      {"PainelGaragem/Prev", "SwiperController", "Prev"},
      // Workshop.
      {"SairOficina", "Oficina", "SairOficina"},
      {"PainelSkins/bntLiberarSkin", "Oficina", "LiberarSkinCarro"},
      {"VoltarSkins", "Oficina", "VoltarSkins"},
      {"bntInstalarNeon", "Oficina", "InstalarNeon", true},
      {"bntRemoverNeon", "Oficina", "InstalarNeon", false},
      {"InstalarTurboOn", "Oficina", "InstalarTurbo", true},
      {"InstalarTurboOff", "Oficina", "InstalarTurbo", false},
      {"bntTestarRonco", "Oficina", "TestarRoncoMoto", true},
      {"bntTestarRonco", "RevPedal", "PointerDown"},
      {"TestarRoncoMotoOff", "Oficina", "TestarRoncoMoto", false},
      {"AtualizarValor", "IntensidadeCorVidros", "AtualizarValor"},
      {"Abafado", "MixerControllerSOM", "Abafado"},
      {"Grave", "MixerControllerSOM", "Grave"},
      {"Volume", "MixerControllerSOM", "Volume"},
      // Options screen and the quick quality panel.
      {"FecharOpcoes", "PanelSwitch", "Apply"},
      {"SetShowFPS", "OpceosController", "SetShowFPS"},
      {"SetVolumeRoncoCarro", "OpceosController", "SetVolumeRoncoCarro"},
      {"SetMotionBlurOn", "OpceosController", "SetMotionBlur", true},
      {"SetMotionBlurOff", "OpceosController", "SetMotionBlur", false},
      {"SetMusicMenuOn", "OpceosController", "SetMusicMenu", true},
      {"SetMusicMenuOff", "OpceosController", "SetMusicMenu", false},
      {"SetAltoFalanteRealista", "OpceosController", "SetAltoFalanteRealista"},
      {"SetRetrovisoresRealistas", "OpceosController", "SetRetrovisoresRealistas"},
      {"EsconderBanner", "MenuController", "EsconderBanner"},
      {"MostrarBanner", "MenuController", "MostrarBanner"},
      // Links.
      {"MenuPrincipal/Social/AbrirGrupoFacebook", "AbrirLinksGeral", "AbrirGrupoFacebook"},
      {"MenuPrincipal/Social/AbrirCanalYoutube", "AbrirLinksGeral", "AbrirCanalYoutube"},
      {"MenuPrincipal/Social/AbrirInstagramTorvi", "AbrirLinksGeral", "AbrirInstagramTorvi"},
      {"MenuPrincipal/Social/AbrirDiscord", "AbrirLinksGeral", "AbrirDiscord"},
      {"PainelOpcoes/Social/AbrirFacebook", "FacebookEPlayeAppStore", "AbrirFacebook"},
      {"PainelOpcoes/Social/AbrirYoutube", "FacebookEPlayeAppStore", "AbrirYoutube"},
      {"PainelOpcoes/Social/AbrirInstagramTorvi", "FacebookEPlayeAppStore", "AbrirInstagramTorvi"},
      {"PainelOpcoes/Social/AbrirDiscord", "FacebookEPlayeAppStore", "AbrirDiscord"},
      {"PainelOpcoes/Sair", "FacebookEPlayeAppStore", "Sair"},
  };
  // The loop number is both the suffix and the expected argument, so SelecionarVeiculo2 has to
  // pass 2. Buttons wired in the wrong order fail here.
  for (int i = 0; i < 4; ++i) named.push_back({"SelecionarVeiculo" + std::to_string(i), "MenuController", "SelecionarVeiculo", i});
  // The two panels use the same skin numbers but call different types.
  for (int i = 0; i < 3; ++i) {
    named.push_back({"PainelGaragem/skin" + std::to_string(i), "MenuController", "MostrarSkin", i});
    named.push_back({"PainelSkins/skin" + std::to_string(i), "Oficina", "MostrarSkin", i});
  }
  // Starts at 1, like the codes that MudarTracao maps to front, rear and all wheels.
  for (int i = 1; i <= 3; ++i) named.push_back({"SetTracao" + std::to_string(i), "Oficina", "SetTracao", i});
  for (int i = 0; i < 4; ++i) {
    named.push_back({"SetQualidade" + std::to_string(i), "OpceosController", "SetQualidade", i});
    named.push_back({"SetResolucao" + std::to_string(i), "OpceosController", "SetResolucao", i});
    named.push_back({"SelecionarControles" + std::to_string(i), "OpceosController", "SelecionarControles", i});
  }
  // No fixed argument is expected of these controls, unlike the numbered SetQualidade and
  // SetResolucao buttons above, which call another type.
  for (const char* q : {"baixa", "media", "alta", "ultra"}) named.push_back({q, "SelecionarQualidade", "SetQualidade"});
  for (const char* r : {"toggle360", "toggle480", "toggle720", "toggle1080"})
    named.push_back({r, "SelecionarQualidade", "SetResolucao"});
  // Each of these controls has the same name as its handler, so one string serves for both.
  for (const char* s : {"TamanhoAroCarro", "TalaRodaCarro", "PosicaoRodaCarroFrente", "PosicaoRodaCarroTras",
                        "SetFrontSuspension", "SetRearSuspension", "SetFrontCambers", "SetRearCambers",
                        "MudarSmoothnesCorCarro", "MudarMetalicCorCarro", "MudarSmoothnes", "MudarMetalicRoda"})
    named.push_back({s, "Oficina", s});
  // Only the binding is checked here; which panel each section opens is covered by
  // PanelsOpenAndCloseWithTheirButtons.
  for (const char* section : {"Pintura", "Rodas", "Suspensao", "Motor", "Neon", "Skins", "Som"})
    named.push_back({std::string("Secoes/") + section, "PanelSwitch", "Apply"});
  // Every handler name occurs under two parents with different target types, so the parent is
  // needed to name one object.
  for (int i = 1; i <= 7; ++i) {
    std::string h = "AbrirJogo" + std::to_string(i);
    named.push_back({"JogosAndroid/" + h, "AbrirLinksGeral", h});
    named.push_back({"BannersAndroid/" + h, "FacebookEPlayeAppStore", h});
  }
  for (const Named& n : named) ExpectBound(Active(), n);

  // The pickers edit the live car, each its own colour; the paged selectors list the car's items.
  struct Picker {
    const char* name;
    // A pointer to a member lets one loop read a different flag on each picker: for
    // ColorPickerRoda, p->*flag reads corRoda.
    bool ColorPicker::*flag;
  };
  for (auto [name, flag] : {Picker{"ColorPickerCarro", &ColorPicker::corCarro}, Picker{"ColorPickerRoda", &ColorPicker::corRoda},
                            Picker{"ColorPickerVidro", &ColorPicker::corVidro}, Picker{"ColorPickerNeon", &ColorPicker::corNeon},
                            Picker{"ColorPickerFarol", &ColorPicker::corFarolCarro}}) {
    auto found = Matching(Active(), name);
    ASSERT_EQ(found.size(), 1u) << name;
    auto* p = found[0]->GetComponent<ColorPicker>();
    ASSERT_NE(p, nullptr) << name;
    // Both parts matter: the picker needs a linked car and the flag for its own colour. The other
    // flags are not examined.
    EXPECT_TRUE(p->carro && p->*flag) << name;
  }
  // Works like Picker above, with one flag for each kind of item listed.
  struct Selector {
    const char* name;
    bool ScrollSnapRect::*flag;
  };
  for (auto [name, flag] : {Selector{"ScrollRodas", &ScrollSnapRect::rodas},
                            Selector{"ScrollTamanhoRodas", &ScrollSnapRect::tamanhoRodas},
                            Selector{"ScrollRonco", &ScrollSnapRect::sonsRonco}}) {
    auto found = Matching(Active(), name);
    ASSERT_EQ(found.size(), 1u) << name;
    auto* s = found[0]->GetComponent<ScrollSnapRect>();
    ASSERT_NE(s, nullptr) << name;
    // A selector without a linked car fails even when its flag is set.
    EXPECT_TRUE(s->carro && s->*flag) << name;
  }
}

TEST_F(ShippedContent, EveryMapControlIsThereAndBound) {
  // The same list is applied to all three maps, so a control added here must exist in each of
  // them.
  const std::vector<Named> named = {
      {"IrMenu", "LoadingBarScript", "IrMenu"},
      {"LigarDesligarNeonCarro", "GameController", "LigarDesligarNeonCarro"},
      {"LigarDesligarNeonOSC", "GameController", "LigarDesligarNeonOSC"},
      {"GiroFlex", "GameController", "GiroFlex"},
      {"SetFrontSuspension", "GameController", "SetFrontSuspension"},
      {"SetRearSuspension", "GameController", "SetRearSuspension"},
      {"Respawn", "GameController", "Respawn"},
      {"RegularDistanciaCamera", "GameController", "RegularDistanciaCamera"},
      {"FarClipCameras", "GameController", "FarClipCameras"},
      {"bntPrint", "CameraPrint", "EsconderMostrarUI"},
      {"bntLogo", "CameraPrint", "EsconderMostrarUI"},
      {"HUD/canvasGeral/Opcoes", "PanelSwitch", "Apply"},
      {"FecharOpcoes", "PanelSwitch", "Apply"},
      {"SetMotionBlurOn", "OpceosController", "SetMotionBlur", true},
  };
  for (const char* map : {"PistaCidade", "PistaSerra", "MapaLivre"}) {
    // The bindings are read straight after loading, with no step in between.
    W().LoadScene(map);
    for (const Named& n : named) ExpectBound(Active(), n);
    // The free map is left out, though nothing here checks that it lacks the control. The
    // std::string is needed because comparing two character pointers with != would compare
    // addresses.
    if (std::string(map) != "MapaLivre") ExpectBound(Active(), {"MudarCena", "LoadingBarScript", "MudarCena"});
  }
}

TEST_F(ShippedContent, PanelsOpenAndCloseWithTheirButtons) {
  const std::string mp = "Canvas/MenuPrincipal", ga = "Canvas/PainelGaragem", of = "Canvas/Oficina",
                    op = "Canvas/PainelOpcoes";
  Run(0.5);
  // First launch: car 0 on display, highlighted, editable; the first track open.
  EXPECT_TRUE(Shown(mp));
  EXPECT_TRUE(Shown("CarrosMenu/Brisa"));
  for (const char* other : {"CarrosMenu/Tatu", "CarrosMenu/Corisco", "CarrosMenu/Viatura"}) EXPECT_FALSE(Shown(other));
  EXPECT_TRUE(Shown(mp + "/bntEditar"));
  EXPECT_FALSE(Shown(mp + "/Pistas/cadeado"));
  // The store is empty, so this is the default player name.
  EXPECT_EQ(At(mp + "/playerName").GetComponent<InputField>()->GetText(), "Player");

  // Lists only what a press must bring about. An empty list makes no claim about that side.
  struct Step {
    std::string button;
    std::vector<std::string> shown, hidden;
  };
  // The steps form one walk and each begins where the last one ended, so they cannot be reordered
  // freely. Choosing car 2 shows Corisco with its unlock button; going back without unlocking it
  // brings Brisa back. The workshop then edits car 0 with skin 0, which is why the neon is later
  // read from Neoncarro0_0.
  const std::vector<Step> steps = {
      {mp + "/Garagem", {ga, ga + "/ListaCarros/Conteudo/SelecionarVeiculo0/Selecao"}, {mp}},
      {ga + "/ListaCarros/Conteudo/SelecionarVeiculo2", {"CarrosMenu/Corisco", ga + "/bntLiberarCarro"},
       {"CarrosMenu/Brisa"}},
      {ga + "/VoltarMenuPrincipal", {mp, "CarrosMenu/Brisa"}, {ga, "CarrosMenu/Corisco"}},
      {mp + "/bntEditar", {of, of + "/PainelPintura/ColorPickerCarro"}, {mp}},
      {of + "/Secoes/Rodas", {of + "/PainelRodas/ScrollRodas", of + "/PainelRodas/ColorPickerRoda"}, {of + "/PainelPintura"}},
      {of + "/Secoes/Suspensao", {of + "/PainelSuspensao/SetFrontCambers"}, {of + "/PainelRodas"}},
      {of + "/Secoes/Motor", {of + "/PainelMotor/ScrollRonco", of + "/PainelMotor/bntTestarRonco"}, {of + "/PainelSuspensao"}},
      {of + "/Secoes/Neon", {of + "/PainelNeon/ColorPickerNeon", of + "/PainelNeon/bntInstalarNeon"}, {of + "/PainelMotor"}},
      {of + "/PainelNeon/bntInstalarNeon", {of + "/PainelNeon/bntRemoverNeon"}, {of + "/PainelNeon/bntInstalarNeon"}},
      {of + "/Secoes/Skins", {of + "/PainelSkins/skin1"}, {of + "/PainelNeon"}},
      {of + "/PainelSkins/skin1", {of + "/PainelSkins/bntLiberarSkin"}, {}},
      {of + "/PainelSkins/VoltarSkins", {}, {of + "/PainelSkins/bntLiberarSkin"}},
      {of + "/Secoes/Som", {of + "/PainelSom/Abafado", of + "/PainelSom/Volume"}, {of + "/PainelSkins"}},
      {of + "/Secoes/Pintura", {of + "/PainelPintura/AtualizarValor"}, {of + "/PainelSom"}},
      {of + "/SairOficina", {mp}, {of}},
      {mp + "/Opcoes", {op, op + "/SelecionarQualidade/GrupoQualidade/ultra"}, {mp}},
      {op + "/FecharOpcoes", {mp}, {op}},
      {mp + "/Pistas/Proximo", {mp + "/Pistas/cadeado"}, {}},
      {mp + "/Pistas/Correr", {"Canvas/poupUpPistaBlock"}, {}},
      {"Canvas/poupUpPistaBlock/FecharPoupUpPistaBlock", {}, {"Canvas/poupUpPistaBlock"}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.button);
    Press(s.button);
    // Eighteen frames for the panels to settle before they are checked.
    Run(0.3);
    for (auto& p : s.shown) EXPECT_TRUE(Shown(p)) << p;
    for (auto& p : s.hidden) EXPECT_FALSE(Shown(p)) << p;
  }
  EXPECT_TRUE(InScene("Menu"));  // a locked track loads nothing
  // The workshop stored what it changed, under the displayed car's number and skin.
  EXPECT_EQ(W().Prefs().GetInt("Neoncarro0_0", 0), 1);
  // Covers the whole walk and the game's set-up too, as log_ was there before the game.
  EXPECT_EQ(Errors(), std::vector<std::string>{});
}

TEST_F(ShippedContent, AutopilotWinsTheFirstRaceAndThePrizeTrackOpens) {
  Run(0.5);
  Press("Canvas/MenuPrincipal/Pistas/Correr");
  EXPECT_TRUE(Shown("Canvas/PainelLoading"));
  // Fatal, because everything below relies on the race scene being active.
  ASSERT_TRUE(RunUntil([&] { return InScene("PistaCidade"); }, 10));
  // A few frames for the scene's objects to start before the tracker and the cars are read.
  Run(0.1);

  RaceTracker* race = RaceTracker::Instance();
  ASSERT_NE(race, nullptr);
  ASSERT_EQ(race->Racers().size(), 4u);  // three opponents and the player
  ASSERT_NE(race->Player(), nullptr);
  Carro* player = race->Player()->GetComponent<Carro>();
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->carro.idCarro, 0);
  EXPECT_FALSE(player->carro.carroIA);
  GameController* gc = GameController::Instance();
  ASSERT_NE(gc, nullptr);
  // Five slots exist, but only the first three are required to hold a car, one for each opponent
  // in the race.
  EXPECT_EQ(gc->carrosOponnents.size(), 5u);
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(gc->carrosOponnents[static_cast<std::size_t>(i)]) << i;
    EXPECT_TRUE(gc->carrosOponnents[static_cast<std::size_t>(i)]->carro.carroIA);
  }

  // The intro ends, the countdown runs, the race controls come up.
  ASSERT_TRUE(RunUntil([&] { return race->Running(); }, 10));
  EXPECT_TRUE(Shown("Canvas/HUD/controllerButtons"));
  // Switched on only once the race is running, so the player's car drives itself from the start of
  // the race.
  race->SetPlayerAutopilot(true);
  // The limit is game time: 300 seconds is at most 18000 steps, however fast the machine runs
  // them.
  ASSERT_TRUE(RunUntil([&] { return race->Player()->Finished(); }, 300));
  EXPECT_EQ(race->Player()->FinalRank(), 1);
  // The fallback is 1, so the check passes only if the win really stored 0 for the prize track.
  EXPECT_EQ(W().Prefs().GetInt("Mapa PistaSerra", 1), 0);
  // The button comes up some time after the finish, so it is waited for and not expected at once.
  ASSERT_TRUE(RunUntil([&] { return Shown("Canvas/Corrida/raceCompletedText/MudarCena"); }, 30));
  EXPECT_FALSE(Shown("Canvas/HUD/controllerButtons"));

  // Back in the menu the prize track is open.
  Press("Canvas/Corrida/raceCompletedText/MudarCena");
  ASSERT_TRUE(RunUntil([&] { return InScene("Menu"); }, 10));
  // The interstitial of the scene change takes every tap until it closes.
  ASSERT_TRUE(RunUntil([&] { return !ScreenCovered(W()); }, 10));
  Press("Canvas/MenuPrincipal/Pistas/Proximo");
  // The same press shows the padlock in PanelsOpenAndCloseWithTheirButtons, where no race has been
  // won. The difference is the value stored by the win.
  EXPECT_FALSE(Shown("Canvas/MenuPrincipal/Pistas/cadeado"));
  EXPECT_EQ(MenuController::Instance()->mapNameScene, "PistaSerra");
  EXPECT_EQ(Errors(), std::vector<std::string>{});
}

TEST_F(ShippedContent, AutopilotWinsTheSecondRaceWithEveryCarSlammedAndTheFreeMapOpens) {
  // Each car once, lowered to 0.1 (the body just touches the road) with negative camber, against
  // the second track's opponents.
  for (int car = 0; car < 4; ++car) {
    SCOPED_TRACE("car " + std::to_string(car));
    // The choice and the stance values are stored before LoadScene because the car takes them up
    // when it is created and started.
    W().Prefs().SetInt("carro", car);
    // Car number, then skin number: car 2 with skin 0 gives "2_0".
    const std::string key = std::to_string(car) + "_0";
    W().Prefs().SetFloat("FrontSuspensionsDistance_" + key, 0.1f);
    W().Prefs().SetFloat("RearSuspensionsDistance_" + key, 0.1f);
    W().Prefs().SetFloat("FrontCamber_" + key, -10);
    W().Prefs().SetFloat("RearCamber_" + key, -10);
    W().LoadScene("PistaSerra");
    // One step is enough for the tracker and the player's car to be there.
    W().Step(kFrame);
    RaceTracker* race = RaceTracker::Instance();
    ASSERT_NE(race, nullptr);
    ASSERT_NE(race->Player(), nullptr);
    // Confirms that the stored choice was used; otherwise the loop could race the same car four
    // times.
    EXPECT_EQ(race->Player()->GetComponent<Carro>()->carro.idCarro, car);
    ASSERT_TRUE(RunUntil([&] { return race->Running(); }, 10));
    race->SetPlayerAutopilot(true);
    // A car that never finishes ends the whole test here, so the cars after it are not tried.
    ASSERT_TRUE(RunUntil([&] { return race->Player()->Finished(); }, 400));
    EXPECT_EQ(race->Player()->FinalRank(), 1);
  }
  // The store is kept between passes, so this shows that a win opened the map but not which car's
  // win did.
  EXPECT_EQ(W().Prefs().GetInt("Mapa MapaLivre", 1), 0);
  EXPECT_EQ(Errors(), std::vector<std::string>{});
}

TEST_F(ShippedContent, EveryCarPullsThroughItsGearsOnTheFreeMap) {
  for (int car = 0; car < 4; ++car) {
    SCOPED_TRACE("car " + std::to_string(car));
    W().Prefs().SetInt("carro", car);
    // Stores 0 for the car before the map is loaded, as the next test does for car 1.
    W().Prefs().SetInt("carro_" + std::to_string(car), 0);
    W().LoadScene("MapaLivre");
    Run(0.5);
    // The current-car reference reads as empty once its car is gone, so it is checked before use.
    // Each load creates another car, and the rig has to be fetched again in every pass.
    ASSERT_TRUE(Carro::Instance());
    VehicleRig& rig = *Carro::Instance()->carro.rigCarScript;
    // Set once and left; the gear changes are up to the rig.
    rig.SetThrottle(1);
    // Straight ahead from the spawn point, well before the wall.
    EXPECT_TRUE(RunUntil([&] { return rig.Gear() >= 3 && rig.SpeedKmh() > 120.0f; }, 20));
    // Read in the frame where RunUntil stopped, so it measures the road needed to reach third gear
    // and 120 km/h. It is still checked if that target was missed.
    EXPECT_LT(rig.gameObject().Position().z, 300.0f);
  }
  EXPECT_EQ(Errors(), std::vector<std::string>{});
}

TEST_F(ShippedContent, TheFreeMapSpawnsTheChosenCarAndTheMenuButtonGoesBack) {
  W().Prefs().SetInt("carro", 1);
  W().Prefs().SetInt("carro_1", 0);
  W().LoadScene("MapaLivre");
  Run(0.5);
  // A plain pointer, good only while this map is loaded; it is not used after the return to the
  // menu.
  Carro* car = Carro::Instance().get();
  ASSERT_NE(car, nullptr);
  EXPECT_EQ(car->carro.idCarro, 1);
  ASSERT_NE(VehicleRegistry::Existing(), nullptr);
  // Compares addresses: the registry must hold this very car's rig, not just one of the same
  // model.
  EXPECT_EQ(VehicleRegistry::Existing()->ActivePlayerVehicle(), car->carro.rigCarScript.get());
  ChaseCamera* camera = VehicleRegistry::Existing()->ActivePlayerCamera();
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(camera->gameObject().Name(), "Main Camera");
  // The camera has to follow the spawned car itself, again checked by address.
  EXPECT_EQ(camera->FollowedObject(), &car->gameObject());
  EXPECT_TRUE(Shown("Canvas/HUD/controllerButtons"));

  // Photo mode hides the interface and leaves the logo, which brings it back.
  Press("Canvas/HUD/bntPrint");
  EXPECT_FALSE(Shown("Canvas/HUD/canvasGeral"));
  EXPECT_TRUE(Shown("Canvas/HUD/bntLogo"));
  // Both buttons are bound to the same handler, EsconderMostrarUI, so this second call undoes the
  // first.
  Press("Canvas/HUD/bntLogo");
  EXPECT_TRUE(Shown("Canvas/HUD/canvasGeral"));
  EXPECT_FALSE(Shown("Canvas/HUD/bntLogo"));

  // This button lies inside canvasGeral, so it can be pressed only after photo mode has given the
  // interface back.
  Press("Canvas/HUD/canvasGeral/IrMenu");
  ASSERT_TRUE(RunUntil([&] { return InScene("Menu"); }, 10));
  // Also catches errors logged while the map was being left and the menu loaded.
  EXPECT_EQ(Errors(), std::vector<std::string>{});
}

}  // namespace
}  // namespace slammed
