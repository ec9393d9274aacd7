// Extra grid slots on the shipped race map, so a benchmark can race hundreds of cars on it, each
// keeping a lane of the racing line.
#pragma once

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"
#include "platform/physics/collider.h"
#include "platform/race/race_path.h"
#include "platform/race/race_tracker.h"

namespace slammed {

// Where an extra racer starts and which lane of the racing line it keeps.
struct Lane {
  int firstNode = 0;
  float offset = 0;
};
using Lanes = std::map<std::tuple<float, float, float>, Lane>;

inline std::tuple<float, float, float> Key(Vec3 p) { return {p.x, p.y, p.z}; }

// The shipped track holds about 300 moving cars: six abreast in rows kRowGap apart round the
// loop. More cars drive on copies of the road (its ground and barriers) stacked kFloorGap above
// it: the race logic measures the racing line on the ground plane, so every floor is the same
// track to it.
constexpr float kRowGap = 15;
constexpr float kFloorGap = 10;
constexpr int kLanes = 6;

inline void AddFloor(Scene& scene, int floor) {
  GameObject* pista = scene.Find("Pista");
  GameObject& copy = scene.CreateObject("Andar" + std::to_string(floor));
  std::vector<GameObject*> pieces;
  if (GameObject* ground = scene.Find("Pista/Chao")) pieces.push_back(ground);
  if (GameObject* barriers = scene.Find("Pista/Barreiras"))
    for (auto& b : barriers->Children()) pieces.push_back(b.get());
  for (GameObject* piece : pieces) {
    auto* box = piece->GetComponent<BoxCollider>();
    if (!box || !pista) continue;
    GameObject& o = scene.CreateObject(piece->Name(), &copy);
    o.SetPosition(piece->Position() + Vec3{0, kFloorGap * static_cast<float>(floor), 0});
    o.SetRotation(piece->Rotation());
    auto& c = o.AddComponent<BoxCollider>();
    c.SetSize(box->Size());
    c.SetCenter(box->Center());
  }
}

// Grid slots for `cars` racers beyond the shipped ones, rows from past the finish line to short
// of the shipped grid behind it, then on the next floor up.
inline Lanes AddGridSlots(Scene& scene, int cars) {
  Lanes lanes;
  GameObject* grid = scene.Find("Pista/Grid");
  GameObject* line = scene.Find("Pista/Caminho");
  if (!grid || !line) return lanes;
  std::vector<Vec3> nodes;
  for (auto& n : line->Children()) nodes.push_back(n->Position());
  std::vector<float> at{0};
  for (std::size_t i = 0; i < nodes.size(); ++i)
    at.push_back(at.back() + Vec3::Distance(nodes[i], nodes[(i + 1) % nodes.size()]));
  const float length = at.back();
  const int rowsPerFloor = static_cast<int>((length - 70) / kRowGap);
  const int extra = cars - grid->ChildCount();
  for (int k = 0, floors = 0; k < extra; ++k) {
    const int row = k / kLanes, floor = row / rowsPerFloor;
    for (; floors < floor; ++floors) AddFloor(scene, floors + 1);
    float s = 20 + kRowGap * static_cast<float>(row % rowsPerFloor);
    std::size_t i = 0;
    while (i + 1 < at.size() && at[i + 1] < s) ++i;
    Vec3 a = nodes[i], b = nodes[(i + 1) % nodes.size()];
    Vec3 dir = (b - a).Normalized();
    Vec3 side{dir.z, 0, -dir.x};
    float offset = -8.75f + 3.5f * static_cast<float>(k % kLanes);
    Vec3 p = a + dir * (s - at[i]) + side * offset + Vec3{0, kFloorGap * static_cast<float>(floor), 0};
    GameObject& slot = scene.CreateObject("LargadaExtra" + std::to_string(k), grid);
    slot.SetPosition(p);
    slot.SetRotation(Quat::Yaw(std::atan2(dir.x, dir.z) * kRadToDeg));
    slot.AddComponent<RaceGridSlot>();
    lanes[Key(p)] = {static_cast<int>((i + 1) % nodes.size()), offset};
  }
  return lanes;
}

// The racing line from `lane.firstNode` on, moved sideways into the lane.
inline AiPath LanePath(const RaceTracker& tracker, const Lane& lane) {
  AiPath path = tracker.RacingLine(lane.firstNode);
  const int n = tracker.NodeCount();
  for (std::size_t k = 0; k < path.waypoints.size() && n > 0; ++k) {
    Vec3 f = tracker.Node((lane.firstNode + static_cast<int>(k)) % n)->Forward();
    path.waypoints[k].position = path.waypoints[k].position + Vec3{f.z, 0, -f.x} * lane.offset;
  }
  return path;
}
}  // namespace slammed
