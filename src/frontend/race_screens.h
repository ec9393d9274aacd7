// The race screens in the window: the driving readouts, the track map and the results, drawn from the world only.
#pragma once

#include <string>

#include <imgui.h>

namespace slammed {
class World;
class RaceTracker;
}

namespace slammed::frontend {

// What the window knows beyond the race kit: the track a win opens (empty when none).
struct RaceScreenInfo {
  std::string prizeTrack;
};

// During a race: speed, gear, engine speed, boost left, position, lap of laps, current and best
// lap time, the countdown, a wrong-way warning and the track map with every racer. Once the
// player's race is over: the results (every racer's rank, time and best lap, won or not, and the
// prize track opened by a win). Nothing is drawn on a map without a race. Changes no game state.
void DrawRaceScreens(const World& world, ImDrawList& list, float windowWidth, float windowHeight,
                     const RaceScreenInfo& info = {});

// Whether the player drives against the racing line: the car heads more than 100 degrees away
// from the way from its last path node to the next, moving faster than 10 km/h.
bool WrongWay(const RaceTracker& race);

// "m:ss.cc" for a time in seconds ("--" for none: negative or not a number).
std::string LapClock(float seconds);

}  // namespace slammed::frontend
