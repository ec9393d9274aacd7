// Registers the gameplay subsystem's component types with the type registry.
#pragma once

namespace slammed {

// SpawnController, GameController, AudioListnerController, AtualizarStatistics,
// StartingRaceCountDown, RaceMapHooks and CameraPrint with their scene fields and handlers, and
// Carro's map operations (SetTargetCamera, Respawn, InitIA). Registers the car, ads, vehicle, race
// and ui types first. Idempotent; tests and the app call it before loading content.
void RegisterGameplayTypes();

}  // namespace slammed
