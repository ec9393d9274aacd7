// RaceTracker: race set-up from preferences and hooks, grid, countdown, laps, ranks, race end, respawn.
#include "platform/race/race_tracker.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <variant>

#include "platform/core/log.h"
#include "platform/core/prefetch.h"
#include "platform/engine/game_object.h"
#include "platform/engine/singleton.h"
#include "platform/engine/world.h"
#include "platform/physics/physics_system.h"
#include "platform/physics/rigidbody.h"
#include "platform/race/race_ui.h"

namespace slammed {

namespace {

float FlatDistance(Vec3 a, Vec3 b) {
  float dx = a.x - b.x, dz = a.z - b.z;
  return std::sqrt(dx * dx + dz * dz);
}

// Ground-plane distance from `p` to the segment a-b: the whole movement of one frame counts, so a
// fast car cannot step over a node between two frames.
float FlatSegmentDistance(Vec3 a, Vec3 b, Vec3 p) {
  float abx = b.x - a.x, abz = b.z - a.z;
  float len2 = abx * abx + abz * abz;
  float t = len2 > 0 ? std::clamp(((p.x - a.x) * abx + (p.z - a.z) * abz) / len2, 0.0f, 1.0f) : 0.0f;
  return FlatDistance({a.x + abx * t, 0, a.z + abz * t}, p);
}

// How many racers ahead the frame's walk asks for memory.
constexpr std::size_t kPrefetchAhead = 4;

float FiniteAtLeastZero(float v) { return std::isfinite(v) ? std::max(0.0f, v) : 0.0f; }

void CollectTree(GameObject& root, std::vector<Ref<GameObject>>& out) {
  out.emplace_back(&root);
  for (auto& child : root.Children()) CollectTree(*child, out);
}

Rigidbody* BodyOf(const RacerStatistics& racer) {
  if (VehicleRig* rig = racer.Rig())
    if (auto* body = rig->gameObject().GetComponent<Rigidbody>()) return body;
  return racer.gameObject().GetComponent<Rigidbody>();
}

// A preference entry as an int, when present and of that kind.
const std::int32_t* IntEntry(const std::optional<PrefValue>& v) { return v ? std::get_if<std::int32_t>(&*v) : nullptr; }

}  // namespace

RaceTracker::RaceTracker(RaceSettings settings) : def_(std::move(settings)) {}

RaceTracker* RaceTracker::Instance() { return SceneSingleton<RaceTracker>::Instance(); }

template <class Fn>
void RaceTracker::CallHooks(const char* what, Fn fn) {
  World& w = world();
  // The hooks are looked up once a frame: a grid of many cars calls them once per car.
  if (hooksFrame_ != w.FrameCount()) {
    hooksFrame_ = w.FrameCount();
    hooks_.clear();
    for (RaceHooks* hooks : w.FindObjectsOfType<RaceHooks>())
      if (auto* c = dynamic_cast<Component*>(hooks)) hooks_.emplace_back(c);
  }
  // By index: a hook may reach this list again; the log line is built only for a hook that fails.
  for (std::size_t i = 0; i < hooks_.size(); ++i) {
    const Ref<Component> owner = hooks_[i];
    if (!owner || !owner->IsActiveAndEnabled()) continue;
    auto* hooks = dynamic_cast<RaceHooks*>(owner.get());
    w.Guard([&] { return std::string("race hook ") + what + " on \"" + owner->gameObject().Path() + "\""; },
            [&] { fn(*hooks); });
  }
}

void RaceTracker::Start() { SetUpRace(); }

void RaceTracker::SetUpRace() {
  if (setUp_) return;
  setUp_ = true;
  // A respawned car passes through the others (and they through it) until it is back on "Carro".
  if (auto* physics = world().FindService<PhysicsSystem>()) {
    physics->IgnoreLayerCollision("IgnoreCollision", "Carro");
    physics->IgnoreLayerCollision("IgnoreCollision", "IgnoreCollision");
  }
  LoadPreferences();
  CollectTrack();
  CreateRacers();
  UpdateRanks();
}

void RaceTracker::LoadPreferences() {
  // The hooks first: they choose the player's car; the kit's own entries then apply on top.
  CallHooks("OnRacePreferencesLoading", [&](RaceHooks& h) { h.OnRacePreferencesLoading(*this); });

  const PrefStore& prefs = world().Prefs();
  auto rejected = [](const char* key) { Log::Warning(std::string("race: preference \"") + key + "\" ignored"); };
  if (auto v = prefs.Find(RacePreferenceKeys::laps)) {
    if (auto* laps = IntEntry(v); laps && *laps >= 1) def_.laps = *laps;
    else rejected(RacePreferenceKeys::laps);
  }
  if (auto v = prefs.Find(RacePreferenceKeys::opponents)) {
    if (auto* n = IntEntry(v); n && *n >= 0) def_.opponentCount = *n;
    else rejected(RacePreferenceKeys::opponents);
  }
  if (auto v = prefs.Find(RacePreferenceKeys::raceType)) {
    if (auto* t = IntEntry(v); t && *t >= 0 && *t <= static_cast<int>(RaceType::Checkpoints))
      def_.raceType = static_cast<RaceType>(*t);
    else rejected(RacePreferenceKeys::raceType);
  }
}

void RaceTracker::CollectTrack() {
  World& w = world();
  for (RacePathNode* n : w.FindObjectsOfType<RacePathNode>()) {
    nodes_.emplace_back(&n->gameObject());
    nodeRadius_.push_back(FiniteAtLeastZero(n->radius));
  }
  for (RaceCheckpoint* c : w.FindObjectsOfType<RaceCheckpoint>()) checkpoints_.emplace_back(&c->gameObject());
  for (RaceGridSlot* s : w.FindObjectsOfType<RaceGridSlot>()) slots_.emplace_back(&s->gameObject());
  for (VehicleBrakeZone* z : w.FindObjectsOfType<VehicleBrakeZone>()) brakeZones_.emplace_back(z);
  trackCollected_ = true;
  if (nodes_.empty()) Log::Error("race: the track has no path nodes, so no lap can be counted");
}

void RaceTracker::CreateRacers() {
  const bool hasPlayer = !def_.playerCarName.empty();
  int opponents = def_.raceType == RaceType::TimeTrial ? 0 : std::max(0, def_.opponentCount);
  if (opponents > 0 && def_.opponentTemplates.empty()) {
    Log::Warning("race: no opponent car templates, so the race has no opponents");
    opponents = 0;
  }
  const int slots = static_cast<int>(std::min<std::size_t>(slots_.size(), std::numeric_limits<int>::max()));
  // In 64 bits: a stored count up to the int32 maximum plus the player must not wrap around.
  const std::int64_t wanted = std::int64_t{opponents} + (hasPlayer ? 1 : 0);
  if (wanted == 0) return;
  if (slots == 0) {
    Log::Error("race: the track has no grid slots, so no racer was created");
    return;
  }
  if (wanted > slots) {
    // No more racers than the grid holds.
    opponents = slots - (hasPlayer ? 1 : 0);
    Log::Warning("race: " + std::to_string(wanted) + " racers for " + std::to_string(slots) +
                 " grid slots; " + std::to_string(opponents) + " opponents start");
  }
  // The player's slot: its own setting when it names a slot, else right behind the opponents.
  int playerSlot = -1;
  if (hasPlayer)
    playerSlot = def_.playerGridSlot >= 0 && def_.playerGridSlot < slots ? def_.playerGridSlot : opponents;

  // Opponents first, the player last: the player's car is then the newest car of the scene,
  // which the game's controllers take as the current car.
  World& w = world();
  int slot = 0;
  int created = 0;
  for (int i = 0; i < opponents; ++i) {
    if (slot == playerSlot) ++slot;
    if (slot >= slots) break;
    GameObject* slotObject = slots_[static_cast<std::size_t>(slot++)].get();
    const std::string& path = def_.opponentTemplates[static_cast<std::size_t>(i) % def_.opponentTemplates.size()];
    GameObject* car = nullptr;
    w.Guard("race: creating opponent \"" + path + "\"", [&] { car = &w.Instantiate(path); });
    if (!car) continue;
    AddRacer(*car, slotObject, false);
    const int index = created++;
    CallHooks("OnOpponentCarCreated", [&](RaceHooks& h) { h.OnOpponentCarCreated(*this, *car, index); });
  }
  if (!hasPlayer) return;
  const std::string path = PlayerCarResource();
  GameObject* car = nullptr;
  w.Guard("race: creating the player's car \"" + path + "\"", [&] { car = &w.Instantiate(path); });
  if (!car) return;
  player_ = AddRacer(*car, slots_[static_cast<std::size_t>(playerSlot)].get(), true);
  CallHooks("OnPlayerCarCreated", [&](RaceHooks& h) { h.OnPlayerCarCreated(*this, *car); });
}

RacerStatistics* RaceTracker::AddRacer(GameObject& car, GameObject* slot, bool player) {
  if (slot) {
    car.SetPosition(slot->Position());
    car.SetRotation(slot->Rotation());
  }
  auto* stats = car.GetComponent<RacerStatistics>();
  if (!stats) stats = &car.AddComponent<RacerStatistics>();
  stats->tracker_ = this;
  stats->player_ = player;
  stats->index_ = static_cast<int>(racers_.size());
  VehicleRig* rig = car.GetComponent<VehicleRig>();
  if (!rig) rig = car.GetComponentInChildren<VehicleRig>(true);
  stats->rig_ = rig;
  stats->gridPosition_ = car.Position();
  stats->gridRotation_ = car.Rotation();
  stats->lastPosition_ = car.Position();
  stats->checkpoints_ = checkpoints_;
  stats->checkpointsPassed_.assign(checkpoints_.size(), false);
  stats->timeLeft_ = FiniteAtLeastZero(def_.checkpointStartTime);
  // Room for every lap time up front: a lap counted mid-race allocates nothing.
  stats->lapTimes_.reserve(static_cast<std::size_t>(std::clamp(def_.laps, 1, kReservedLaps)));
  if (def_.addLapTrigger && !car.GetComponent<RaceLapTrigger>()) car.AddComponent<RaceLapTrigger>();
  if (rig && !player) {
    rig->SetAiPath(RacingLine(0));
    rig->SetAiControlled(true);
  }
  racers_.emplace_back(stats);
  Hold(*stats);
  return stats;
}

void RaceTracker::Hold(RacerStatistics& racer) {
  HoldState state{.racer = &racer};
  if (Rigidbody* body = BodyOf(racer)) {
    state.wasKinematic = body->IsKinematic();
    body->SetKinematic(true);
  } else if (VehicleRig* rig = racer.Rig(); rig && rig->Enabled()) {
    rig->SetEnabled(false);
    state.rigDisabled = true;
  }
  held_.push_back(state);
}

void RaceTracker::Release() {
  for (HoldState& h : held_) {
    RacerStatistics* racer = h.racer.get();
    if (!racer) continue;
    if (h.rigDisabled) {
      if (VehicleRig* rig = racer->Rig()) rig->SetEnabled(true);
    } else if (Rigidbody* body = BodyOf(*racer)) {
      body->SetKinematic(h.wasKinematic);
    }
  }
  held_.clear();
}

std::vector<RacerStatistics*> RaceTracker::Racers() const {
  std::vector<RacerStatistics*> out;
  for (auto& r : racers_)
    if (RacerStatistics* s = r.get()) out.push_back(s);
  return out;
}

std::vector<RacerStatistics*> RaceTracker::Standings() const {
  std::vector<RacerStatistics*> out = Racers();
  std::stable_sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->Rank() < b->Rank(); });
  return out;
}

GameObject* RaceTracker::Node(int index) const {
  if (index < 0 || index >= NodeCount())
    throw IndexOutOfRangeError("path node " + std::to_string(index) + " of " + std::to_string(NodeCount()));
  return nodes_[static_cast<std::size_t>(index)].get();
}

AiPath RaceTracker::RacingLine(int firstNode) const {
  AiPath path;
  FillRacingLine(path, firstNode);
  return path;
}

void RaceTracker::FillRacingLine(AiPath& path, int firstNode) const {
  path.waypoints.clear();
  path.brakeZones.clear();
  path.loop = true;
  const int n = NodeCount();
  for (int k = 0; k < n; ++k) {
    GameObject* node = nodes_[static_cast<std::size_t>(((firstNode % n) + n + k) % n)].get();
    if (!node) continue;
    auto* def = node->GetComponent<RacePathNode>();
    path.waypoints.push_back({node->Position(), def ? def->targetSpeed : 100.0f});
  }
  // The zones found with the track (one walk of the scene for every racer's line).
  std::vector<Ref<VehicleBrakeZone>> found;
  if (!trackCollected_)
    for (VehicleBrakeZone* z : world().FindObjectsOfType<VehicleBrakeZone>()) found.emplace_back(z);
  for (const Ref<VehicleBrakeZone>& r : trackCollected_ ? brakeZones_ : found)
    if (VehicleBrakeZone* z = r.get())
      if (z->IsActiveAndEnabled()) path.brakeZones.push_back({z->gameObject().Position(), z->radius, z->targetSpeed});
}

void RaceTracker::DriveRacingLine(VehicleRig& rig, int firstNode) const {
  // The rig's old path lends its storage, so a respawn mid-race allocates nothing.
  AiPath path = rig.ReleaseAiPath();
  FillRacingLine(path, firstNode);
  rig.SetAiPath(std::move(path));
}

void RaceTracker::StartCountdown() {
  SetUpRace();
  if (phase_ != RacePhase::Grid) return;
  // The phase moves first, so a hook that starts the countdown again is ignored.
  phase_ = RacePhase::Countdown;
  const float seconds = FiniteAtLeastZero(def_.countdownSeconds);
  countdownEnd_ = world().Time() + seconds;
  CallHooks("OnCountdownStarted", [&](RaceHooks& h) { h.OnCountdownStarted(*this); });
  if (def_.raceType != RaceType::TimeTrial)
    CallHooks("OnCountdownBegan", [&](RaceHooks& h) { h.OnCountdownBegan(*this); });
  if (seconds == 0 && phase_ == RacePhase::Countdown) Go();
}

float RaceTracker::CountdownRemaining() const {
  if (phase_ != RacePhase::Countdown) return 0;
  return static_cast<float>(std::max(0.0, countdownEnd_ - world().Time()));
}

float RaceTracker::RaceTime() const {
  if (phase_ != RacePhase::Running && phase_ != RacePhase::Completed) return 0;
  return static_cast<float>(world().Time() - raceStart_);
}

void RaceTracker::Go() {
  phase_ = RacePhase::Running;
  raceStart_ = world().Time();
  Release();
  for (RacerStatistics* r : Racers()) {
    r->lapStart_ = raceStart_;
    r->lastPosition_ = r->gameObject().Position();
  }
  if (racers_.empty()) phase_ = RacePhase::Completed;
}

void RaceTracker::Update() {
  if (!setUp_) return;
  const double now = world().Time();
  if (phase_ == RacePhase::Countdown && now >= countdownEnd_) Go();
  for (std::size_t i = 0; i < racers_.size(); ++i)
    if (RacerStatistics* r = racers_[i].get(); r && r->collisionFree_ && now >= r->collisionFreeUntil_)
      EndCollisionFree(*r);
  if (phase_ != RacePhase::Running) return;
  std::vector<RacerStatistics*> outOfTime;
  for (std::size_t i = 0, n = racers_.size(); i < n && i < racers_.size(); ++i) {
    // Racers and their cars lie apart on the heap: ask for the next ones' memory early, the
    // racer first and, once it has arrived, the object and the rig it names.
    if (i + 2 * kPrefetchAhead < racers_.size())
      if (const RacerStatistics* ahead = racers_[i + 2 * kPrefetchAhead].get()) Prefetch(ahead, sizeof(RacerStatistics));
    if (i + kPrefetchAhead < racers_.size())
      if (const RacerStatistics* ahead = racers_[i + kPrefetchAhead].get()) {
        Prefetch(&ahead->gameObject(), sizeof(GameObject));
        if (const VehicleRig* rig = ahead->Rig()) Prefetch(&rig->Inputs(), sizeof(VehicleInputs) + sizeof(float));
      }
    RacerStatistics* r = racers_[i].get();
    if (!r || r->finished_) continue;
    Track(*r);
    WatchForTrouble(*r, now);
    if (def_.raceType == RaceType::Checkpoints) {
      r->timeLeft_ -= static_cast<float>(world().DeltaTime());
      if (r->timeLeft_ <= 0) outOfTime.push_back(r);
    }
  }
  // Racers out of time in the same frame leave the race least progress first, so the one who
  // got furthest keeps the better place.
  std::stable_sort(outOfTime.begin(), outOfTime.end(),
                   [](auto* a, auto* b) { return a->progress_ < b->progress_; });
  for (RacerStatistics* r : outOfTime) {
    r->timeLeft_ = 0;
    if (!r->finished_) Finish(*r, true);
  }
  CheckPlayerGrace();
  UpdateRanks();
}

void RaceTracker::CheckPlayerGrace() {
  RacerStatistics* p = player_.get();
  if (!p || p->finished_ || phase_ != RacePhase::Running) return;
  const double now = world().Time();
  if (graceEnd_ < 0) {
    // The wait begins once every opponent is out of the race (a race without opponents has none).
    // Read in place: this runs every frame of a race, so it builds no list.
    // The first opponent still racing ends the search.
    bool opponents = false;
    for (const auto& ref : racers_)
      if (const RacerStatistics* s = ref.get(); s && !s->player_) {
        if (!s->finished_) return;
        opponents = true;
      }
    if (!opponents) return;
    graceEnd_ = now + FiniteAtLeastZero(def_.playerGraceSeconds);
  }
  if (now >= graceEnd_) Finish(*p, true, true);
}

float RaceTracker::PlayerGraceRemaining() const {
  if (graceEnd_ < 0) return -1;
  return static_cast<float>(std::max(0.0, graceEnd_ - world().Time()));
}

void RaceTracker::Track(RacerStatistics& r) {
  const Vec3 pos = r.gameObject().Position();
  const int n = NodeCount();
  while (r.nextNode_ < n) {
    const auto i = static_cast<std::size_t>(r.nextNode_);
    GameObject* node = nodes_[i].get();
    // A node destroyed mid-race cannot be reached; it counts as passed so laps still count.
    if (node && FlatSegmentDistance(r.lastPosition_, pos, node->Position()) > nodeRadius_[i]) break;
    r.lastNode_ = r.nextNode_++;
  }
  r.lastPosition_ = pos;

  // Progress: whole laps (nodes plus the finish line), nodes of this lap, and the share of the
  // way from the last node passed to the next one.
  float share = 0;
  if (n > 0) {
    GameObject* target = nodes_[static_cast<std::size_t>(r.nextNode_ % n)].get();
    GameObject* from = r.lastNode_ >= 0 ? nodes_[static_cast<std::size_t>(r.lastNode_)].get() : nullptr;
    Vec3 start = from ? from->Position() : r.gridPosition_;
    if (target) {
      float leg = FlatDistance(start, target->Position());
      if (leg > 0) share = std::clamp(1 - FlatDistance(pos, target->Position()) / leg, 0.0f, 0.999f);
    }
  }
  r.progress_ = static_cast<float>(r.lapsCompleted_ * (n + 1) + r.nextNode_) + share;
}

void RaceTracker::WatchForTrouble(RacerStatistics& r, double now) {
  VehicleRig* rig = r.Rig();
  if (!rig) return;
  const bool upsideDown = rig->UpsideDown();
  const bool stuck = rig->SpeedKmh() < kStuckKmh && rig->Inputs().throttle > 0;
  if (!upsideDown && !stuck) {
    r.troubleSince_ = -1;
    r.respawnOffered_ = false;
    return;
  }
  if (r.troubleSince_ < 0) r.troubleSince_ = now;
  if (now - r.troubleSince_ < (upsideDown ? kUpsideDownSeconds : kStuckSeconds)) return;
  if (r.player_) r.respawnOffered_ = true;
  else Respawn(r.gameObject(), kTroubleCollisionFreeSeconds);
}

void RaceTracker::CountLap(RacerStatistics& r) {
  const double now = world().Time();
  r.lapTimes_.push_back(static_cast<float>(now - r.lapStart_));
  r.lapStart_ = now;
  ++r.lapsCompleted_;
  r.nextNode_ = 0;
  std::fill(r.checkpointsPassed_.begin(), r.checkpointsPassed_.end(), false);
  r.progress_ = static_cast<float>(r.lapsCompleted_ * (NodeCount() + 1));
  if (r.lapsCompleted_ >= std::max(1, def_.laps)) Finish(r, false);
}

void RaceTracker::Finish(RacerStatistics& r, bool knockedOut, bool didNotFinish) {
  r.finished_ = true;
  r.knockedOut_ = knockedOut && !didNotFinish;
  r.didNotFinish_ = didNotFinish;
  r.finishTime_ = RaceTime();
  // Finishers take the places from the top, racers who ran out of time from the bottom.
  r.finalRank_ = knockedOut ? static_cast<int>(racers_.size()) - knockedOut_++ : ++finishers_;
  UpdateRanks();
  if (r.player_) PlayerRaceEnd(r);
  if (std::all_of(racers_.begin(), racers_.end(), [](const Ref<RacerStatistics>& ref) {
        const RacerStatistics* s = ref.get();
        return !s || s->finished_;
      }))
    phase_ = RacePhase::Completed;
}

void RaceTracker::PlayerRaceEnd(RacerStatistics& r) {
  const int rank = r.finalRank_;
  CallHooks("OnPlayerFinished", [&](RaceHooks& h) { h.OnPlayerFinished(*this, rank); });
  RaceUi* ui = ui_ ? ui_.get() : world().FindObjectOfType<RaceUi>();
  if (ui) ui->ShowRaceCompleted();
  CallHooks("OnRaceCompletedTextShown", [&](RaceHooks& h) { h.OnRaceCompletedTextShown(*this); });
  if (def_.autopilotAfterFinish && player_)
    if (VehicleRig* rig = player_->Rig()) {
      DriveRacingLine(*rig, 0);
      rig->SetAiControlled(true);
    }
}

void RaceTracker::UpdateRanks() {
  // Last update's order is nearly this one, so an insertion sort from it moves a few racers a
  // frame and needs no buffer. The racer's index breaks ties, as creation order always did.
  std::vector<std::size_t>& order = rankOrder_;
  if (order.size() != racers_.size()) {
    order.resize(racers_.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  }
  std::vector<RacerStatistics*>& v = rankScratch_;
  v.clear();
  for (std::size_t i : order)
    if (RacerStatistics* s = racers_[i].get()) v.push_back(s);
  auto group = [](const RacerStatistics* s) { return s->finished_ ? (s->knockedOut_ || s->didNotFinish_ ? 2 : 0) : 1; };
  auto before = [&](const RacerStatistics* a, const RacerStatistics* b) {
    int ga = group(a), gb = group(b);
    if (ga != gb) return ga < gb;
    if (ga == 1 && a->progress_ != b->progress_) return a->progress_ > b->progress_;
    if (ga != 1 && a->finalRank_ != b->finalRank_) return a->finalRank_ < b->finalRank_;
    return a->index_ < b->index_;
  };
  for (std::size_t i = 1; i < v.size(); ++i) {
    RacerStatistics* s = v[i];
    std::size_t j = i;
    for (; j > 0 && before(s, v[j - 1]); --j) v[j] = v[j - 1];
    v[j] = s;
  }
  for (std::size_t i = 0; i < v.size(); ++i) v[i]->rank_ = v[i]->finished_ ? v[i]->finalRank_ : static_cast<int>(i) + 1;
  // The next update starts from this order; racers since destroyed go last.
  std::size_t k = 0;
  for (RacerStatistics* s : v) order[k++] = static_cast<std::size_t>(s->index_);
  for (std::size_t i = 0; i < racers_.size(); ++i)
    if (!racers_[i].get()) order[k++] = i;
}

bool RaceTracker::Respawn(GameObject& car, float collisionFreeSeconds) {
  if (phase_ != RacePhase::Running) return false;
  auto* r = car.GetComponent<RacerStatistics>();
  if (!r || r->tracker_.get() != this || r->finished_) return false;

  Vec3 position = r->gridPosition_;
  Quat rotation = r->gridRotation_;
  if (r->lastNode_ >= 0)
    if (GameObject* node = nodes_[static_cast<std::size_t>(r->lastNode_)].get()) {
      position = node->Position();
      rotation = node->Rotation();
    }
  car.SetPosition(position + Vec3{0, 0.1f, 0});
  car.SetRotation(rotation);
  r->lastPosition_ = car.Position();  // the jump itself passes no node

  VehicleRig* rig = r->Rig();
  if (rig) rig->ResetMotion();
  if (Rigidbody* body = BodyOf(*r)) {
    body->SetVelocity({});
    body->SetAngularVelocity({});
  }
  if (rig && rig->AiControlled()) DriveRacingLine(*rig, NodeCount() > 0 ? r->nextNode_ % NodeCount() : 0);

  r->collisionFreeObjects_.clear();
  CollectTree(car, r->collisionFreeObjects_);
  for (auto& o : r->collisionFreeObjects_) o->SetLayer("IgnoreCollision");
  r->collisionFree_ = true;
  r->collisionFreeUntil_ = world().Time() + FiniteAtLeastZero(collisionFreeSeconds);
  r->troubleSince_ = -1;
  r->respawnOffered_ = false;
  return true;
}

void RaceTracker::EndCollisionFree(RacerStatistics& r) {
  for (auto& o : r.collisionFreeObjects_)
    if (GameObject* obj = o.get()) obj->SetLayer("Carro");
  r.collisionFreeObjects_.clear();
  r.collisionFree_ = false;
}

void RaceTracker::SetPlayerAutopilot(bool on) {
  RacerStatistics* p = player_.get();
  VehicleRig* rig = p ? p->Rig() : nullptr;
  if (!rig) {
    autopilot_ = false;
    return;
  }
  autopilot_ = on;
  if (on) {
    DriveRacingLine(*rig, NodeCount() > 0 ? p->nextNode_ % NodeCount() : 0);
    rig->SetAiControlled(true);
  } else {
    rig->SetAiControlled(false);
    rig->SetInputs({});
  }
}

}  // namespace slammed
