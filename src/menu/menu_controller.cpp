// MenuController: car choice, unlocks, skins, the player's name, banner and quit; the track carousel and race start.
#include "menu/menu_controller.h"

#include <string>

#include "ads/admob_ads.h"
#include "ads/reward_dispatch.h"
#include "car/carro.h"
#include "car/skin_buttons.h"
#include "menu/loading_bar_script.h"
#include "persistence/save_controller.h"
#include "persistence/stored_keys.h"
#include "platform/core/errors.h"
#include "platform/engine/singleton.h"
#include "platform/engine/world.h"
#include "platform/os/platform_bridge.h"

namespace slammed {

MenuController* MenuController::Instance() { return SceneSingleton<MenuController>::Instance(); }

SaveController& MenuController::Save() {
  if (!saveController) saveController = &SceneSingleton<SaveController>::Require("MenuController");
  return *saveController;
}

bool MenuController::IsCarNumber(int id) const { return id >= 0 && static_cast<std::size_t>(id) < carros.size(); }

Carro& MenuController::DisplayCar(int id) const {
  if (!IsCarNumber(id))
    throw IndexOutOfRangeError("MenuController: car number " + std::to_string(id) + " is not one of the " +
                               std::to_string(carros.size()) + " display cars");
  GameObject* objeto = carros[static_cast<std::size_t>(id)].get();
  if (!objeto) throw MissingPartError("MenuController: display car " + std::to_string(id) + " is not set");
  Carro* car = objeto->GetComponent<Carro>();
  if (!car) throw MissingPartError("MenuController: display car \"" + objeto->Path() + "\" has no Carro");
  return *car;
}

void MenuController::Start() {
  if (appVersion) appVersion->SetText(world().Service<PlatformBridge>().Version());

  // A choice stored while its car was locked, or one this menu has no car for, opens on car 0.
  SaveController& save = Save();
  const int escolhido = save.GetCarroEscolhido();
  SelecionarVeiculo(save.GetPrecoCarro(escolhido) != 0 || !IsCarNumber(escolhido) ? 0 : escolhido);

  // Shown without notifying: showing the name is not the player typing it.
  if (playerName) playerName->SetTextWithoutNotify(world().Prefs().GetString(stored_keys::kPlayerName, kPlayerNameDefault));

  StartTracks();
}

// ---- car side ----

void MenuController::SelecionarVeiculo(int id) {
  // Checked before anything changes: a bad number leaves the menu as it was.
  Carro& car = DisplayCar(id);
  SaveController& save = Save();

  save.carro = &car;
  // Every other display car is hidden; the chosen one is shown without being hidden first.
  for (std::size_t i = 0; i < carros.size(); ++i)
    if (static_cast<int>(i) != id) SetActiveIfPresent(carros[i], false);
  SetActiveIfPresent(carros[static_cast<std::size_t>(id)], true);

  // The purchase check and the skin operations act on the car on display.
  idCarro = id;
  carroScript = &car;
  Carro::SetInstance(&car);
  // A chosen car shows its last chosen unlocked skin: a locked skin tried on earlier is put back,
  // so it never reaches a map, and the skin-unlock button has nothing to offer.
  car.carroSkin.numSkin = car.SkinEscolhida();
  car.Init();
  SetActiveIfPresent(bntLiberarSkin, false);

  RemoverSelecaoBotoes();
  if (static_cast<std::size_t>(id) < bntCarros.size())
    if (GameObject* botao = bntCarros[static_cast<std::size_t>(id)].get(); botao && botao->ChildCount() > 0)
      botao->Child(0).SetActive(true);

  // One rule for every price: 0 is unlocked, anything else (a negative price too) locked.
  const bool desbloqueado = save.GetPrecoCarro(id) == 0;
  MostrarBotoesCarro(desbloqueado);
  if (desbloqueado) idUltimoCarroSelecionado = id;

  idCarroSelecionado = id;
  save.SetCarroEscolhido(id);
}

void MenuController::MostrarBotoesCarro(bool desbloqueado) {
  SetActiveIfPresent(bntLiberarCarro, !desbloqueado);
  SetActiveIfPresent(bntEditar, desbloqueado);
}

void MenuController::VoltarMenuPrincipal() { SelecionarVeiculo(idUltimoCarroSelecionado); }

void MenuController::RemoverSelecaoBotoes() {
  for (const Ref<GameObject>& botao : bntCarros)
    if (GameObject* b = botao.get(); b && b->ChildCount() > 0) b->Child(0).SetActive(false);
}

void MenuController::VerificarCompraCarro() {
  if (Save().GetPrecoCarro(idCarro) != 0) {
    SetActiveIfPresent(bntJogar, false);
    SetActiveIfPresent(bntLiberarCarro, true);
    SetActiveIfPresent(skin0, false);
    SetActiveIfPresent(skin1, false);
    SetActiveIfPresent(skin2, false);
    return;
  }
  SetActiveIfPresent(bntEditar, true);
  SetActiveIfPresent(bntLiberarCarro, false);
  if (Carro* car = carroScript.get()) MostrarBotoesSkin(*car, skin0, skin1, skin2);
}

void MenuController::Liberar() {
  world().Prefs().SetString(stored_keys::kRewardKind, "carro");
  AdmobAds::Instance().ShowVideoRewarded();
}

void MenuController::LiberarCarroDpsDoAds() {
  SaveController& save = Save();
  save.SetPrecoCarro(idCarroSelecionado, 0);
  const bool desbloqueado = save.GetPrecoCarro(idCarroSelecionado) == 0;
  MostrarBotoesCarro(desbloqueado);
  if (desbloqueado) idUltimoCarroSelecionado = idCarroSelecionado;
}

void MenuController::LiberarSkinCarro() {
  world().Prefs().SetString(stored_keys::kRewardKind, "skin");
  AdmobAds::Instance().ShowVideoRewarded();
}

void MenuController::LiberarSkinCarroDpsDoAds() {
  Carro* car = carroScript.get();
  if (!car) throw GameError("MenuController.LiberarSkinCarroDpsDoAds: no car is on display");
  SetActiveIfPresent(bntLiberarSkin, false);
  SaveController& save = Save();
  save.SetPrecoSkinCarro(car->carro.idCarro, car->carroSkin.numSkin, 0);
  // The skin just unlocked is now the car's chosen skin.
  save.SetSkinCarro(car->carro.idCarro, car->carroSkin.numSkin);
}

void MenuController::MostrarSkin(int skin) {
  Carro* car = carroScript.get();
  if (!car) throw GameError("MenuController.MostrarSkin: no car is on display");
  SaveController& save = Save();
  Carro::SetInstance(car);
  car->carroSkin.numSkin = skin;
  // Only an unlocked skin becomes the stored choice; a locked one is only tried on, and choosing
  // a car (leaving the list included) puts the stored one back.
  const bool bloqueada = save.GetPrecoSkinCarro(car->carro.idCarro, skin) != 0;
  if (!bloqueada) save.SetSkinCarro(car->carro.idCarro, skin);
  car->Init();
  SetActiveIfPresent(bntLiberarSkin, bloqueada);
}

void MenuController::InputPlayerNome() {
  if (playerName) world().Prefs().SetString(stored_keys::kPlayerName, playerName->GetText());
}

void MenuController::EsconderBanner() { AdmobAds::Instance().HideBanner(); }

void MenuController::MostrarBanner() { AdmobAds::Instance().ShowBanner(); }

void MenuController::Sair() { world().Service<PlatformBridge>().Quit(); }

// ---- track side ----

void MenuController::StartTracks() {
  if (menuTracks.empty()) throw GameError("MenuController: menuTracks has no track");
  indexMapa = 0;
  const MenuTrack& primeira = menuTracks.front();
  if (map) map->sprite = primeira.map;
  if (backgroundMap) backgroundMap->sprite = primeira.background;
  if (nomeMapa) nomeMapa->SetText(primeira.nomeMapa);
  mapNameScene = primeira.mapNameScene;
  SetActiveIfPresent(cadeado, false);
  // The first track is always open, whatever its entry held.
  world().Prefs().SetInt(stored_keys::MapLock(primeira.mapNameScene), 0);
}

void MenuController::MostrarPista(int i) {
  indexMapa = i;
  const MenuTrack& pista = menuTracks[static_cast<std::size_t>(i)];
  if (map) map->sprite = pista.map;
  if (backgroundMap) backgroundMap->sprite = pista.background;
  if (nomeMapa) nomeMapa->SetText(pista.nomeMapa);
  // A locked track is shown in full; only its scene name is withheld.
  const bool bloqueada = world().Prefs().GetInt(stored_keys::MapLock(pista.mapNameScene), 1) != 0;
  mapNameScene = bloqueada ? std::string() : pista.mapNameScene;
  SetActiveIfPresent(cadeado, bloqueada);
}

void MenuController::Proximo() {
  if (menuTracks.empty()) throw GameError("MenuController.Proximo: menuTracks has no track");
  const int ultima = static_cast<int>(menuTracks.size()) - 1;
  // An index outside the list (a scene setting) wraps like the last one does.
  MostrarPista(indexMapa < 0 || indexMapa >= ultima ? 0 : indexMapa + 1);
}

void MenuController::Anterior() {
  if (menuTracks.empty()) throw GameError("MenuController.Anterior: menuTracks has no track");
  const int ultima = static_cast<int>(menuTracks.size()) - 1;
  MostrarPista(indexMapa <= 0 || indexMapa > ultima ? ultima : indexMapa - 1);
}

void MenuController::Correr() {
  if (mapNameScene.empty()) {
    SetActiveIfPresent(poupUpPistaBlock, true);
    return;
  }
  if (!loadingBarScript) throw MissingPartError("MenuController.Correr: loadingBarScript is not set");
  loadingBarScript->IrParaMapa(mapNameScene);
}

}  // namespace slammed
