// The race's console readout: phase, clocks and every racer's rank, laps, place and result as JSON.
#include "app/race_commands.h"

#include <ostream>

#include "platform/engine/game_object.h"
#include "platform/race/race_tracker.h"
#include "platform/race/racer_statistics.h"
#include "platform/vehicle/vehicle_rig.h"

namespace slammed {

namespace {

const char* PhaseName(RacePhase p) {
  switch (p) {
    case RacePhase::Grid: return "grid";
    case RacePhase::Countdown: return "countdown";
    case RacePhase::Running: return "running";
    case RacePhase::Completed: return "completed";
  }
  return "grid";
}

const char* TypeName(RaceType t) {
  return t == RaceType::Circuit ? "Circuit" : t == RaceType::TimeTrial ? "TimeTrial" : "Checkpoints";
}

const char* Status(const RacerStatistics& r) {
  if (!r.Finished()) return "racing";
  if (r.DidNotFinish()) return "did not finish";
  if (r.KnockedOut()) return "out of time";
  return "finished";
}

}  // namespace

Json RaceJson(const RaceTracker& race) {
  Json racers = Json::array();
  for (const RacerStatistics* r : race.Standings()) {
    Json laps = Json::array();
    for (float t : r->LapTimes()) laps.push_back(FloatJson(t));
    Json j{{"rank", r->Rank()},
           {"name", r->gameObject().Name()},
           {"player", r->IsPlayer()},
           {"lap", r->Lap()},
           {"lapsCompleted", r->LapsCompleted()},
           {"lapTimes", laps},
           {"bestLap", r->LapTimes().empty() ? Json() : FloatJson(r->BestLapTime())},
           {"time", FloatJson(r->RaceTime())},
           {"finished", r->CrossedFinish()},
           {"status", Status(*r)}};
    // Where the racer is and goes, as `show json` gives the cars: heading in degrees about +y
    // (0 = +z), speed in km/h; a racer can be followed (or driven) from the console alone.
    const GameObject& o = r->gameObject();
    const Vec3 p = o.Position();
    j["position"] = Json::array({FloatJson(p.x), FloatJson(p.y), FloatJson(p.z)});
    j["heading"] = FloatJson(o.Rotation().YawDegrees());
    j["speed"] = FloatJson(r->Rig() ? r->Rig()->SpeedKmh() : 0.0f);
    if (race.Type() == RaceType::Checkpoints) j["timeLeft"] = FloatJson(r->TimeLeft());
    racers.push_back(std::move(j));
  }
  Json out{{"phase", PhaseName(race.Phase())},
           {"type", TypeName(race.Type())},
           {"laps", race.Settings().laps},
           {"countdown", FloatJson(race.CountdownRemaining())},
           {"time", FloatJson(race.RaceTime())},
           {"racers", racers}};
  if (const RacerStatistics* p = race.Player()) {
    // The player's result once their race is over: the rank they ended on and whether it won.
    if (p->Finished()) out["result"] = Json{{"rank", p->FinalRank()}, {"won", p->Won()}, {"status", Status(*p)}};
    else if (float grace = race.PlayerGraceRemaining(); grace >= 0) out["graceLeft"] = FloatJson(grace);
  }
  return out;
}

void AddRaceCommands(CommandRegistry& commands) {
  commands.Add("race", {false, "race", "the race as one JSON object: its phase and every racer by rank",
                        [](Console& c, const std::vector<std::string>& a, std::string_view) {
                          if (!a.empty()) throw CommandError("usage: race");
                          const RaceTracker* race = RaceTracker::Instance();
                          if (!race) throw CommandError("there is no race on this map");
                          c.Out() << RaceJson(*race).dump(-1, ' ', false, Json::error_handler_t::replace) << "\n";
                        }});
}

}  // namespace slammed
