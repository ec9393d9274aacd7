// GameController: fade, player-vehicle registration and the in-game buttons; AudioListnerController's accessor.
#include "gameplay/game_controller.h"

#include "persistence/save_controller.h"
#include "platform/core/log.h"
#include "platform/engine/game_object.h"
#include "platform/engine/singleton.h"
#include "platform/engine/world.h"
#include "platform/ui/widgets.h"
#include "platform/vehicle/vehicle_registry.h"
#include "platform/vehicle/vehicle_tuner.h"

namespace slammed {

// Runs the map's start-up and passes the in-game buttons on to the current car. Awake makes sure
// the listener object carries a marker, then Start shows the fade and registers the car with the
// vehicle registry. The handlers look the car up again on each call rather than using the object
// stored by Start. The suspension sliders also write their value to the save controller.
AudioListnerController* AudioListnerController::Instance() { return SceneSingleton<AudioListnerController>::Instance(); }

GameController* GameController::Instance() { return SceneSingleton<GameController>::Instance(); }

void GameController::Awake() {
  // Looks for the base type, so an object that already has another kind of engine sound listener
  // gets no second one.
  if (GameObject* l = audioListner.get())
    if (!l->GetComponent<EngineSoundListener>()) l->AddComponent<AudioListnerController>();
}

void GameController::Start() {
  if (fade) fade->SetActive(true);
  // Scheduled before the car check, so the fade still clears on a map with no car.
  Invoke("DesativarFade", 3);
  Carro* atual = Carro::Instance().get();
  if (!atual) {
    Log::Warning("GameController: no car on this map to register as the player vehicle");
    return;
  }
  carro = &atual->gameObject();
  VehicleRegistry::Instance().RegisterPlayerVehicle(atual->carro.rigCarScript);
}

void GameController::DesativarFade() {
  if (fade) fade->SetActive(false);
}

void GameController::LigarDesligarNeonCarro() {
  Carro* atual = Carro::Instance().get();
  if (!atual) return;
  // Flipped before NeonCarroAplicar so that the call runs with the new state.
  atual->neonCarro.neonCarroLigado = !atual->neonCarro.neonCarroLigado;
  atual->NeonCarroAplicar();
  atual->neonCarro.oscNeonCarro = false;
}

void GameController::LigarDesligarNeonOSC() {
  if (Carro* atual = Carro::Instance().get()) atual->OscilarNeonCarro();
}

void GameController::GiroFlex() {
  if (Carro* atual = Carro::Instance().get()) atual->LigarGiroFlex();
}

void GameController::SetFrontSuspension(Slider& slider) {
  Carro* atual = Carro::Instance().get();
  if (!atual) return;
  const float v = slider.Value();
  VehicleTuner::SetFrontSuspensionsDistances(atual->carro.rigCarScript, v);
  SaveController& save = SceneSingleton<SaveController>::Require("GameController.SetFrontSuspension");
  // Stored under the car's own id, so each car keeps its own front height. The value is the
  // slider's, not one read back from the rig.
  save.SetPecaFloat(atual->carro.idCarro, save.pecaCarro.suspensaoFrente, v);
}

void GameController::SetRearSuspension(Slider& slider) {
  Carro* atual = Carro::Instance().get();
  if (!atual) return;
  const float v = slider.Value();
  VehicleTuner::SetRearSuspensionsDistances(atual->carro.rigCarScript, v);
  SaveController& save = SceneSingleton<SaveController>::Require("GameController.SetRearSuspension");
  save.SetPecaFloat(atual->carro.idCarro, save.pecaCarro.suspensaoTras, v);
}

// The race hooks put the player's car in the save controller when it is created. With no
// controller or no car there, the button does nothing.
void GameController::Respawn() {
  SaveController* save = SaveController::Instance();
  if (!save || !save->carro) return;
  save->carro.As<Carro>()->Respawn();
}

void GameController::RegularDistanciaCamera(Slider&) {}

void GameController::FarClipCameras() {}

}  // namespace slammed
