// The game's race hooks: lap and checkpoint counting, the countdown start, and the kit-flow steps (car choice, records, controls, banner, prize).
#include "gameplay/race_hooks.h"

#include "ads/admob_ads.h"
#include "car/carro.h"
#include "gameplay/game_controller.h"
#include "gameplay/spawn_controller.h"
#include "persistence/save_controller.h"
#include "persistence/stored_keys.h"
#include "platform/core/log.h"
#include "platform/engine/game_object.h"
#include "platform/engine/singleton.h"
#include "platform/engine/world.h"
#include "platform/physics/collider.h"
#include "platform/race/race_path.h"
#include "platform/race/race_tracker.h"
#include "platform/race/race_ui.h"
#include "platform/race/racer_statistics.h"

namespace slammed {

namespace {

// Every racer counts with the game's trigger; a template may already carry one.
void CountWithRaceStatistics(GameObject& car) {
  AtualizarStatistics* hook = car.GetComponent<AtualizarStatistics>();
  if (!hook) hook = &car.AddComponent<AtualizarStatistics>();
  if (!hook->statistics) hook->statistics = car.GetComponent<RacerStatistics>();
}

void ShowControls(bool visivel) {
  if (GameController* gc = GameController::Instance())
    if (gc->controllerButtons) gc->controllerButtons->SetActive(visivel);
}

}  // namespace


// ---- AtualizarStatistics ----

void AtualizarStatistics::OnTriggerEnter(Collider& other) {
  if (!statistics) statistics = GetComponent<RacerStatistics>();
  if (!statistics) return;  // a car outside a race has nothing to count
  RacerStatistics& s = *statistics;
  GameObject& alvo = other.gameObject();

  const std::string& tag = alvo.Tag();
  if (tag == "FinishLine" || tag == "Finish") {
    Log::Info(tag);
    if (s.PassedAllNodes()) s.NewLap();
  }

  // Every unpassed entry of the lap's list that is this object registers; the walk does not stop
  // at the first match.
  if (!other.GetComponent<RaceCheckpoint>()) return;
  for (int i = 0; i < s.CheckpointCount(); ++i) {
    GameObject* checkpoint = s.Checkpoint(i);
    if (checkpoint != &alvo || s.CheckpointPassed(i)) continue;
    s.SetCheckpointPassed(i, true);
    const RaceCheckpoint* dados = checkpoint->GetComponent<RaceCheckpoint>();
    s.RegisterCheckpoint(dados->checkpointType, dados->timeToAdd);
  }
}

// ---- StartingRaceCountDown ----

void StartingRaceCountDown::StartCountDownAfterAnimation() {
  RaceUi* ui = RaceUi::Instance();
  if (!ui) throw MissingPartError("StartingRaceCountDown: the map has no race UI to start the countdown");
  ui->StartCountDown();
}

// ---- the steps added to the kit's flow ----

void RaceMapHooks::OnRacePreferencesLoading(RaceTracker& race) {
  index = SceneSingleton<SaveController>::Require("RaceMapHooks").GetCarroEscolhido();
  race.Settings().addLapTrigger = false;
  race.Settings().ResourceFolder = ResourceFolder;
  const std::string* nome = CarNameOrFirst(nomeCarros, index, "RaceMapHooks");
  if (nome) race.Settings().playerCarName = *nome;
}

void RaceMapHooks::OnOpponentCarCreated(RaceTracker&, GameObject& car, int) {
  CountWithRaceStatistics(car);
  Carro* oponente = car.GetComponent<Carro>();
  if (GameController* gc = GameController::Instance()) {
    // A race with more opponents than the scene's slots keeps every one of them on record.
    std::vector<Ref<Carro>>& lista = gc->carrosOponnents;
    if (countCarros >= static_cast<int>(lista.size())) lista.resize(static_cast<std::size_t>(countCarros) + 1);
    lista[static_cast<std::size_t>(countCarros)] = oponente;
  }
  ++countCarros;
}

void RaceMapHooks::OnPlayerCarCreated(RaceTracker&, GameObject& car) {
  CountWithRaceStatistics(car);
  Carro* jogador = car.GetComponent<Carro>();
  if (!jogador) throw MissingPartError("RaceMapHooks: the player's car \"" + car.Path() + "\" has no Carro");
  SceneSingleton<SaveController>::Require("RaceMapHooks").carro = jogador;
  // The player's last chosen unlocked skin, with that skin's tuning, before the car starts.
  jogador->carroSkin.numSkin = jogador->SkinEscolhida();
}

void RaceMapHooks::OnCountdownStarted(RaceTracker&) { AdmobAds::Instance().HideBanner(); }

void RaceMapHooks::OnCountdownBegan(RaceTracker& race) {
  if (race.Type() != RaceType::TimeTrial) ShowControls(true);
}

void RaceMapHooks::OnPlayerFinished(RaceTracker& race, int rank) {
  // Only a win opens the prize: a player whose race ended without a finish has not won.
  const RacerStatistics* player = race.Player();
  if (rank != 1 || (player && player->DidNotFinish())) return;
  GameController* gc = GameController::Instance();
  // A map without a prize has nothing to unlock.
  if (!gc || gc->premios.sceneName.empty()) return;
  world().Prefs().SetInt(stored_keys::MapLock(gc->premios.sceneName), 0);
}

void RaceMapHooks::OnRaceCompletedTextShown(RaceTracker&) {
  ShowControls(false);
  AdmobAds::Instance().ShowBanner();
}

}  // namespace slammed
