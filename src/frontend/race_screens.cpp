// Race screens: the driving readouts, the track map from the path nodes, and the results table.
#include "frontend/race_screens.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <vector>

#include "frontend/ui_layout.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/race/race_tracker.h"
#include "platform/race/racer_statistics.h"
#include "platform/ui/widgets.h"
#include "platform/vehicle/vehicle_rig.h"

namespace slammed::frontend {

namespace {

constexpr ImU32 kWhite = IM_COL32(255, 255, 255, 255);
constexpr ImU32 kDim = IM_COL32(200, 200, 200, 255);
constexpr ImU32 kGold = IM_COL32(255, 210, 60, 255);
constexpr ImU32 kRed = IM_COL32(230, 40, 40, 255);
constexpr ImU32 kPanel = IM_COL32(0, 0, 0, 150);

void Text(ImDrawList& list, float size, ImVec2 at, ImU32 col, const std::string& s) {
  list.AddText(ImGui::GetFont(), size, at, col, s.c_str());
}

void Centred(ImDrawList& list, float size, float w, float y, ImU32 col, const std::string& s) {
  // The text is measured at the size it is drawn with, and the huge width limit keeps it on one
  // line.
  const ImVec2 ts = ImGui::GetFont()->CalcTextSizeA(size, 1e9f, 0, s.c_str());
  Text(list, size, {(w - ts.x) / 2, y}, col, s);
}

std::string Ordinal(int n) { return std::to_string(n) + (n == 1 ? "st" : n == 2 ? "nd" : n == 3 ? "rd" : "th"); }

float CurrentLap(const RacerStatistics& r) {
  const auto& laps = r.LapTimes();
  // The lap in progress is what remains of the race time after the completed laps: 95 s with laps
  // of 40 and 42 leaves 13. The float start value matters, as an integer 0 would make accumulate
  // drop the fractions.
  return r.RaceTime() - std::accumulate(laps.begin(), laps.end(), 0.0f);
}

void DrawMap(const RaceTracker& race, ImDrawList& list, float w, float h) {
  std::vector<Vec3> nodes;
  for (int i = 0; i < race.NodeCount(); ++i)
    if (const GameObject* n = race.Node(i)) nodes.push_back(n->Position());
  // Missing nodes were skipped above, so the count that matters is the positions found. Fewer than
  // two make no line, and reading nodes[0] below needs at least one.
  if (nodes.size() < 2) return;
  float minX = nodes[0].x, maxX = minX, minZ = nodes[0].z, maxZ = minZ;
  for (const Vec3& p : nodes) {
    minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
    minZ = std::min(minZ, p.z), maxZ = std::max(maxZ, p.z);
  }
  const float side = std::min(w, h) * 0.22f, pad = side * 0.08f;
  // Left edge below the race panel: the scenes keep their in-game buttons on the right.
  const ImVec2 a{pad, h * 0.33f}, b{a.x + side + pad, a.y + side + pad};
  list.AddRectFilled(a, b, kPanel, pad);
  // One span serves both axes so the track keeps its shape. The minimum of 1 prevents a division
  // by zero when all nodes lie on one spot.
  const float span = std::max({maxX - minX, maxZ - minZ, 1.0f});
  const float scale = (side - pad * 2) / span;
  // Centres the track along its shorter axis. A track 200 wide and 100 deep fills the width and
  // gets a quarter of the inner side as margin above and below.
  const float ox = a.x + pad + (side - pad * 2 - (maxX - minX) * scale) / 2;
  const float oy = a.y + pad + (side - pad * 2 - (maxZ - minZ) * scale) / 2;
  // Seen from above with +z up the screen and +x to the right.
  auto at = [&](Vec3 p) { return ImVec2{ox + (p.x - minX) * scale, oy + (maxZ - p.z) * scale}; };
  std::vector<ImVec2> line;
  for (const Vec3& p : nodes) line.push_back(at(p));
  // The closed flag joins the last node to the first, drawing the path as a circuit.
  list.AddPolyline(line.data(), static_cast<int>(line.size()), kDim, ImDrawFlags_Closed, std::max(2.0f, side / 60));
  const float dot = std::max(3.0f, side / 30);
  for (const RacerStatistics* r : race.Racers()) {
    ImVec2 p = at(r->gameObject().Position());
    // The scale comes from the nodes alone, so a car can be outside their bounds. Its dot then
    // stays on the edge of the panel.
    p.x = std::clamp(p.x, a.x, b.x), p.y = std::clamp(p.y, a.y, b.y);
    if (r->IsPlayer()) list.AddCircleFilled(p, dot * 1.4f, kGold);
    else list.AddCircleFilled(p, dot, kRed);
  }
}

// The window rows the scene's own drawn widgets leave free across x0..x1: below those in the upper
// part of the window (the race-completed text and its way back to the menu) and above those in the
// lower part (the camera panel in a bottom corner).
struct FreeBand {
  float top = 0, bottom;
};
// Starts with the whole window and narrows it by each visible text or image that crosses x0..x1.
// Widgets with empty text or full transparency take no room.
FreeBand WidgetsFreeBand(const World& world, float w, float h, float x0, float x1) {
  const UiView view = ViewForWindow(w, h);
  FreeBand band{0, h};
  for (const UiNode& n : VisibleUiNodes(world)) {
    const auto* text = n.object->GetComponent<slammed::Text>();
    const auto* image = n.object->GetComponent<slammed::Image>();
    const bool drawn = (text && text->IsActiveAndEnabled() && !text->text.empty()) ||
                       (image && image->IsActiveAndEnabled() && image->color.a > 0);
    if (!drawn) continue;
    // The vertical axis flips between UI and window: the rect's Max().y is its upper edge there.
    // Taking the corners this way makes `a` the top left and `b` the bottom right in window
    // pixels.
    const Vec2 a = view.ToWindow({n.rect.min.x, n.rect.Max().y}), b = view.ToWindow({n.rect.Max().x, n.rect.min.y});
    // Anything taller than half the window is passed over, since a full-screen backdrop would
    // otherwise leave no free rows at all.
    if (b.x < x0 || a.x > x1 || b.y - a.y > h * 0.5f) continue;
    // The upper edge decides the side. In a window 1000 high, a widget from 650 to 700 lowers the
    // bottom to 650, and one from 100 to 180 raises the top to 180.
    if (a.y > h * 0.6f) band.bottom = std::min(band.bottom, a.y);
    else band.top = std::max(band.top, b.y);
  }
  return band;
}

void DrawResults(const World& world, const RaceTracker& race, const RacerStatistics& player, ImDrawList& list, float w,
                 float h, const RaceScreenInfo& info) {
  const auto standings = race.Standings();
  // Besides one row per racer, the heading, column titles, closing message and gaps take about 4.1
  // rows, and the rest is space at the bottom.
  const float rows = static_cast<float>(standings.size()) + 5.5f;
  float size = std::max(14.0f, h / 32);
  // Below the scene's race-completed text and its way back to the menu and above its bottom
  // panels, which stay usable; the table shrinks to fit what is left of the window.
  const float widest = std::min(w * 0.9f, size * 30);
  const FreeBand band = WidgetsFreeBand(world, w, h, (w - widest) / 2, (w + widest) / 2);
  const float top = std::max(h * 0.02f, band.top + h * 0.02f);
  // Kept from rising above `top`, so the height left over is never negative when widgets crowd the
  // window.
  const float floor = std::max(top, std::min(h * 0.98f, band.bottom - h * 0.02f));
  // With h 720, four racers and a free band from 200 to 500, top is 214.4 and floor 485.6. The
  // 271.2 px between them over 9.5 rows of 1.5 gives a size of 19 instead of 22.5. The minimum of
  // 6 wins over the fit.
  size = std::max(6.0f, std::min(size, (floor - top) / (rows * 1.5f)));
  const float line = size * 1.5f;
  const float panelW = std::min(w * 0.9f, size * 30);
  const float panelH = line * rows;
  // The panel starts at mid-window if it fits there, otherwise moves up until its bottom meets the
  // floor, but never above `top`.
  const ImVec2 a{(w - panelW) / 2, std::max(top, std::min(std::max(top, h * 0.5f), floor - panelH))},
      b{a.x + panelW, a.y + panelH};
  list.AddRectFilled(a, b, IM_COL32(0, 0, 0, 190), size * 0.5f);
  float y = a.y + size * 0.6f;
  const bool won = player.Won();
  std::string head = won ? "YOU WON!" : player.DidNotFinish() ? "DID NOT FINISH" : "YOU FINISHED " + Ordinal(player.FinalRank());
  Centred(list, size * 1.5f, w, y, won ? kGold : kWhite, head);
  y += line * 1.4f;
  // Column positions are multiples of the text size, so they shrink together with the table.
  const float cRank = a.x + size, cName = a.x + size * 4, cTime = a.x + size * 15, cBest = a.x + size * 22;
  Text(list, size * 0.8f, {cRank, y}, kDim, "Pos");
  Text(list, size * 0.8f, {cName, y}, kDim, "Car");
  Text(list, size * 0.8f, {cTime, y}, kDim, "Time");
  Text(list, size * 0.8f, {cBest, y}, kDim, "Best lap");
  y += line;
  for (const RacerStatistics* r : standings) {
    const ImU32 col = r->IsPlayer() ? kGold : kWhite;
    Text(list, size, {cRank, y}, col, std::to_string(r->Rank()));
    Text(list, size, {cName, y}, col, r->gameObject().Name() + (r->IsPlayer() ? " (you)" : ""));
    // The order of the tests matters: a crossed finish line shows a time whatever the other flags
    // say, and "racing" is what remains when none applies.
    std::string time = r->CrossedFinish() ? LapClock(r->FinishTime())
                       : r->DidNotFinish()  ? "DNF"
                       : r->KnockedOut()    ? "out of time"
                                            : "racing";
    Text(list, size, {cTime, y}, col, time);
    Text(list, size, {cBest, y}, col, r->LapTimes().empty() ? "--" : LapClock(r->BestLapTime()));
    y += line;
  }
  y += line * 0.3f;
  // A win without a prize track writes nothing here. The hint about winning is for the other
  // outcomes only.
  if (won && !info.prizeTrack.empty()) Centred(list, size, w, y, kGold, "New track open: " + info.prizeTrack);
  else if (!won) Centred(list, size, w, y, kDim, "Win the race to open the next track");
}

}  // namespace

std::string LapClock(float seconds) {
  // The negated comparison catches NaN as well as negative times. Infinity needs the second test,
  // because lround has no valid result for it.
  if (!(seconds >= 0) || !std::isfinite(seconds)) return "--";
  // Rounding to whole hundredths comes before the split, so carries work out: 59.999 s becomes
  // 6000 and prints 1:00.00, not 0:60.00. 83.456 s becomes 8346 and prints 1:23.46.
  const long cs = std::lround(static_cast<double>(seconds) * 100);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%ld:%02ld.%02ld", cs / 6000, (cs / 100) % 60, cs % 100);
  return buf;
}

bool WrongWay(const RaceTracker& race) {
  const RacerStatistics* p = race.Player();
  const int n = race.NodeCount();
  if (!p || n < 2 || p->Finished() || !race.Running()) return false;
  const VehicleRig* rig = p->Rig();
  // Direction means little when a car is nearly still or being turned round, so there is no
  // warning below 10 km/h.
  if (!rig || rig->SpeedKmh() < 10) return false;
  const GameObject* next = race.Node(p->NextNode() % n);
  // Before the first node is passed, the one ahead of the next stands in for it. Adding n - 1
  // instead of subtracting 1 keeps the index from going negative: next node 0 of 20 gives 19.
  const GameObject* last = p->LastPassedNode() >= 0 ? race.Node(p->LastPassedNode()) : race.Node((p->NextNode() + n - 1) % n);
  if (!next || !last) return false;
  Vec3 way = next->Position() - last->Position();
  Vec3 heading = p->gameObject().Forward();
  // Moving backwards counts by the way the car goes, not the way it faces.
  if (rig->ForwardSpeed() < 0) heading = heading * -1.0f;
  // Only the ground plane counts, so slopes do not affect the angle. Two nodes at one spot, or a
  // car pointing straight up, have no direction there and return false below instead of dividing
  // by zero.
  const float wl = std::hypot(way.x, way.z), hl = std::hypot(heading.x, heading.z);
  if (wl <= 0 || hl <= 0) return false;
  const float cosAngle = (way.x * heading.x + way.z * heading.z) / (wl * hl);
  // Compares cosines, which saves an acos. cos(100°) is about -0.17, so a car sliding square
  // across the track at 90 degrees is not yet going the wrong way.
  return cosAngle < std::cos(100.0f * 3.14159265f / 180);
}

void DrawRaceScreens(const World& world, ImDrawList& list, float w, float h, const RaceScreenInfo& info) {
  const RaceTracker* race = RaceTracker::Instance();
  if (!race) return;
  const RacerStatistics* player = race->Player();
  if (!player) return;
  const float size = std::max(14.0f, h / 28);

  // The results replace the driving readouts entirely, so the code below can assume a player who
  // has not finished.
  if (player->Finished()) {
    DrawResults(world, *race, *player, list, w, h, info);
    return;
  }

  // Top left: position, lap, lap clocks.
  const int racers = static_cast<int>(race->Racers().size());
  // Below the scene's menu buttons in the top left corner.
  const float y0 = h * 0.12f;
  list.AddRectFilled({size * 0.4f, y0 + size * 0.4f}, {size * 9.5f, y0 + size * 5.2f}, kPanel, size * 0.3f);
  Text(list, size * 1.4f, {size * 0.8f, y0 + size * 0.5f}, kWhite,
       "POS " + std::to_string(player->Rank()) + "/" + std::to_string(racers));
  Text(list, size, {size * 0.8f, y0 + size * 2.1f}, kWhite,
       "LAP " + std::to_string(player->Lap()) + "/" + std::to_string(std::max(1, race->Settings().laps)));
  // While the race is not running the clock is held at 0:00.00.
  Text(list, size * 0.8f, {size * 0.8f, y0 + size * 3.2f}, kDim, "TIME " + LapClock(race->Running() ? CurrentLap(*player) : 0));
  Text(list, size * 0.8f, {size * 0.8f, y0 + size * 4.1f}, kDim,
       "BEST " + (player->LapTimes().empty() ? std::string("--") : LapClock(player->BestLapTime())));

  // Speed, gear, engine speed, boost left.
  if (const VehicleRig* rig = player->Rig()) {
    // Bottom middle, clear of the scene's controls in the corners and the map.
    const float x = (w - size * 10) / 2, top = h - size * 5.6f;
    list.AddRectFilled({x, top}, {x + size * 10, h - size * 0.4f}, kPanel, size * 0.3f);
    char speed[16];
    std::snprintf(speed, sizeof speed, "%d", static_cast<int>(std::lround(rig->SpeedKmh())));
    Text(list, size * 2, {x + size * 0.4f, top + size * 0.2f}, kWhite, speed);
    Text(list, size * 0.7f, {x + size * 4.4f, top + size * 1.1f}, kDim, "km/h");
    const int gear = rig->Gear();
    Text(list, size * 2, {x + size * 7.4f, top + size * 0.2f}, kGold, gear < 0 ? "R" : std::to_string(gear));
    // Engine speed bar, red past the limiter's 90 %.
    const float barX = x + size * 0.4f, barW = size * 9.2f, rpmY = top + size * 2.7f;
    // At least 1, so that a rig with no redline set does not divide by zero.
    const float redline = std::max(1.0f, rig->RedlineRpm());
    const float share = std::clamp(rig->EngineRpm() / redline, 0.0f, 1.0f);
    list.AddRectFilled({barX, rpmY}, {barX + barW, rpmY + size * 0.5f}, IM_COL32(60, 60, 60, 255));
    list.AddRectFilled({barX, rpmY}, {barX + barW * share, rpmY + size * 0.5f}, share > 0.9f ? kRed : kWhite);
    char rpm[32];
    std::snprintf(rpm, sizeof rpm, "%d rpm", static_cast<int>(std::lround(rig->EngineRpm())));
    Text(list, size * 0.6f, {barX, rpmY + size * 0.6f}, kDim, rpm);
    const float capacity = rig->Def().boostCapacity;
    const float boostY = top + size * 4.2f;
    // A car without boost capacity gets an empty bar and its own label, and the division is
    // skipped.
    const float boost = capacity > 0 ? std::clamp(rig->BoostAmount() / capacity, 0.0f, 1.0f) : 0.0f;
    list.AddRectFilled({barX, boostY}, {barX + barW, boostY + size * 0.4f}, IM_COL32(60, 60, 60, 255));
    list.AddRectFilled({barX, boostY}, {barX + barW * boost, boostY + size * 0.4f}, IM_COL32(60, 160, 255, 255));
    Text(list, size * 0.6f, {barX, boostY + size * 0.45f}, kDim, capacity > 0 ? "BOOST" : "NO BOOST");
  }

  if (race->Phase() == RacePhase::Countdown) {
    // Rounding up shows 3 while 2.3 s remain and keeps 1 until the very end. "GO!" appears only if
    // the remaining time reaches 0 within this phase.
    const int n = static_cast<int>(std::ceil(race->CountdownRemaining()));
    Centred(list, size * 4, w, h * 0.3f, kGold, n > 0 ? std::to_string(n) : "GO!");
  } else if (race->Phase() == RacePhase::Grid) {
    Centred(list, size, w, h * 0.3f, kWhite, "On the grid");
  }
  // A negative value means no time limit is running for the player. From 0 up it is shown in whole
  // seconds, rounded up.
  if (const float grace = race->PlayerGraceRemaining(); grace >= 0)
    Centred(list, size, w, h * 0.22f, kRed, "Finish within " + std::to_string(static_cast<int>(std::ceil(grace))) + " s");
  if (WrongWay(*race)) Centred(list, size * 2, w, h * 0.4f, kRed, "WRONG WAY");
  // Drawn last, so the map lies on top of any readout it overlaps.
  DrawMap(*race, list, w, h);
}

}  // namespace slammed::frontend
