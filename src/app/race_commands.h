// The race's console readout: the `race` command and the JSON it prints.
#pragma once

#include "app/console.h"

namespace slammed {

class RaceTracker;

// One JSON object with the race's phase, its laps and clocks, and every racer by rank: "rank",
// "player", "lap", "lapTimes", "bestLap", "time", "finished" and "status".
Json RaceJson(const RaceTracker& race);

// Adds `race` (the scene's race as RaceJson, an error on a map without a race).
void AddRaceCommands(CommandRegistry& commands);

}  // namespace slammed
