// MenuController: the menu scene's controller: car choice, unlocks, skins, player name, banner, quit, and the track carousel.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "menu/menu_track.h"
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/ref.h"
#include "platform/ui/widgets.h"

namespace slammed {

class Carro;
class SaveController;
class LoadingBarScript;

// The name shown while the player has stored none.
inline constexpr std::string_view kPlayerNameDefault = "Player";

// Car side. `carros[i]` is the display car of car number i (prices and the stored choice use the
// index), `bntCarros[i]` its list button, whose first child is its highlight. A car or skin is
// locked while its price is not 0. Choosing a car shows it, makes it the current car and the save
// controller's car, reloads its stored setup and stores the choice, locked or not; a locked car
// can be looked at but not edited, and VoltarMenuPrincipal puts back the last unlocked choice.
//
// idCarro and carroScript follow the car SelecionarVeiculo puts on display, so the purchase
// check and the skin operations always act on the car the player sees.
//
// Track side. menuTracks is the carousel; the displayed track's scene name is kept in
// mapNameScene only while that track is open ("Mapa " + scene name holds 0), and Correr loads it
// or shows the locked popup. The first track is opened at every start.
//
// Scene objects and widgets that are not set are skipped where they would be shown, hidden or
// filled. A car number outside carros, or a display car without its Carro, is a GameError that
// changes nothing; so is a carousel without tracks.
class MenuController : public Component {
 public:
  // The scene's menu controller (cached; found again once destroyed), or nullptr. The reward
  // dispatch reaches the menu through the type registry instead.
  static MenuController* Instance();

  // Version label, starting car (car 0 when the stored choice is locked or is no car of this
  // menu), player name, then the track side.
  void Start() override;

  // ---- car side ----
  void SelecionarVeiculo(int idCarro);
  void VoltarMenuPrincipal();
  void RemoverSelecaoBotoes();
  void VerificarCompraCarro();
  // Unlock requests: store the reward kind ("carro", "skin") under "tipoAds", then ask for a
  // rewarded video; the reward dispatch answers with the ...DpsDoAds operation.
  void Liberar();
  void LiberarCarroDpsDoAds();
  void LiberarSkinCarro();
  void LiberarSkinCarroDpsDoAds();
  // Puts skin `skin` on carroScript (stored as its choice, tried on even when locked).
  void MostrarSkin(int skin);
  void InputPlayerNome();
  void EsconderBanner();
  void MostrarBanner();
  void Sair();

  // ---- track side ----
  void Proximo();
  void Anterior();
  void Correr();

  // ---- car-side fields ----
  Ref<SaveController> saveController;  // found in the loaded scenes when the scene leaves it unset
  std::vector<Ref<GameObject>> carros;
  std::vector<Ref<GameObject>> bntCarros;
  std::int32_t idCarroSelecionado = 0;
  Ref<InputField> playerName;
  Ref<Text> appVersion;
  Ref<GameObject> bntJogar;
  Ref<GameObject> bntLiberarCarro;
  Ref<GameObject> bntEditar;
  Ref<GameObject> bntLiberarSkin;
  Ref<GameObject> skin0;
  Ref<GameObject> skin1;
  Ref<GameObject> skin2;
  std::int32_t idCarro = 0;  // car number on display
  std::int32_t idUltimoCarroSelecionado = 0;  // last car that was unlocked when chosen
  Ref<Carro> carroScript;  // the displayed car's Carro

  // ---- track-side fields ----
  Ref<LoadingBarScript> loadingBarScript;
  std::int32_t indexMapa = 0;
  Ref<Image> map;
  Ref<Image> backgroundMap;
  Ref<Text> nomeMapa;
  std::string mapNameScene;  // empty while the displayed track is locked
  Ref<GameObject> poupUpPistaBlock;
  Ref<GameObject> cadeado;
  std::vector<MenuTrack> menuTracks;

 private:
  SaveController& Save();
  // The Carro of display car `id`; throws GameError when there is none.
  Carro& DisplayCar(int id) const;
  bool IsCarNumber(int id) const;
  void StartTracks();
  void MostrarPista(int i);
  void MostrarBotoesCarro(bool desbloqueado);
};

}  // namespace slammed
