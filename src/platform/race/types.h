// Registration of the racing kit's component types.
#pragma once

namespace slammed {

// Registers RaceTracker, RaceUi, RacePathNode, RaceCheckpoint, RaceGridSlot, RacerStatistics and
// RaceLapTrigger with their scene fields and handlers. Idempotent.
void RegisterRaceTypes();

}  // namespace slammed
