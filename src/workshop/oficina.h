// Oficina: the workshop screen's controller; every control changes the live car and stores the value at once.
#pragma once

#include <cstdint>

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/ref.h"
#include "platform/engine/routine.h"
#include "platform/ui/widgets.h"

namespace slammed {

class Carro;
class SaveController;

// Acts on the current car (Carro::Instance()) and stores every value under its car number; the
// save controller adds the skin of its own car to each key, so each skin keeps its own tuning.
// Nothing is stored on leaving and there is no cancel: what the player sees is what is stored.
// The one exception is the skin: a locked skin may be tried on, and VoltarSkins returns to the
// last unlocked skin shown (auxNumSkin).
//
// Every handler needs a current car and throws GameError without one. Scene objects that are not
// set are skipped when a handler would show or hide them.
class Oficina : public Component {
 public:
  // The scene's workshop controller (cached; found again once destroyed), or nullptr.
  static Oficina* Instance();

  int ExecutionOrder() const override { return 500; }
  // Installs the engine-sound kit's pedal locator, so every engine note's pedal-driven source
  // takes this workshop's test pedal (bntTestarRonco) when the source starts.
  void Awake() override;
  // Refreshes the skin buttons 0.2 s of game time later.
  void OnEnable() override;
  void Start() override;

  // ---- stance sliders: apply the slider's value, then store it ----
  void TamanhoAroCarro(Slider& slider);
  void TalaRodaCarro(Slider& slider);
  void PosicaoRodaCarroFrente(Slider& slider);
  void PosicaoRodaCarroTras(Slider& slider);
  // The four rig setters change only the rig; the car record keeps the values of its last start-up.
  void SetFrontSuspension(Slider& slider);
  void SetRearSuspension(Slider& slider);
  // Acts on the rig of the save controller's car (not the current car's), stores under the
  // current car's number. In the menu the two are the same car.
  void SetFrontCambers(Slider& slider);
  void SetRearCambers(Slider& slider);

  // ---- paint-finish sliders ----
  void MudarSmoothnesCorCarro(Slider& slider);
  void MudarMetalicCorCarro(Slider& slider);
  void MudarSmoothnes(Slider& slider);
  void MudarMetalicRoda(Slider& slider);

  // ---- selections (the paged selectors pass the page they move to) ----
  void MudarRoda(int roda);
  void TamanhoRodaCarro(int tamanho);
  void MudarRoncoCarro(int value);
  // 1, 2 or 3 change the drive type and the label ("FWD", "RWD", "4X4"); anything else does nothing.
  void SetTracao(int num);

  // ---- switches ----
  void InstalarTurbo(bool value);
  void InstalarNeon(bool instalar);
  // Engine test: every note follows the test pedal (true) or the rig again (false). Stores nothing.
  void TestarRoncoMoto(bool value);

  // ---- skins ----
  void MostrarSkin(int skin);
  void VoltarSkins();
  // Unlock request: stores the reward kind "skinGamePlay" and asks for a rewarded video; the
  // reward dispatch answers that kind with LiberarSkinCarroDpsDoAds.
  void LiberarSkinCarro();
  void LiberarSkinCarroDpsDoAds();
  void VerificarBotoesDisponiveis();

  // ---- entering and leaving ----
  void EntrarOficina();
  void SairOficina();
  void VoltarFisicaCarro();

  // ---- fields ----
  Ref<SaveController> saveController;  // cached at start
  Ref<GameObject> bntTestarRonco;      // carries the RevPedal of the engine test
  Ref<GameObject> bntInstalarNeon;
  Ref<GameObject> bntRemoverNeon;
  Ref<Text> tipoTracao;
  Ref<GameObject> skin0;
  Ref<GameObject> skin1;
  Ref<GameObject> skin2;
  Ref<GameObject> bntLiberarSkin;
  std::int32_t auxNumSkin = 0;  // last unlocked skin shown; VoltarSkins returns to it

 private:
  Routine AtualizarBotoesSkin();
  // The current car; throws GameError when there is none.
  Carro& CurrentCar() const;
  // The cached save controller, found again when it is missing; throws GameError without one.
  SaveController& Save();
};

}  // namespace slammed
