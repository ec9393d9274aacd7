// Undo and redo of workshop changes: steps found by comparing the stored values between gestures.
#include "workshop/undo_history.h"

#include "car/carro.h"
#include "persistence/save_controller.h"
#include "platform/core/errors.h"
#include "platform/engine/game_object.h"
#include "workshop/stock_reset.h"

namespace slammed {

std::string HistoryStep::Describe(bool undoing) const {
  std::string out;
  for (const Change& c : changes) {
    if (!out.empty()) out += ", ";
    out += std::string(c.control->id) + " " + DescribeValue(undoing ? c.after : c.before) + " -> " +
           DescribeValue(undoing ? c.before : c.after);
  }
  return out;
}

WorkshopHistory::WorkshopHistory(World& world) : world_(&world) { world.AddFrameService(this); }

WorkshopHistory::~WorkshopHistory() { world_->RemoveFrameService(this); }

WorkshopHistory& WorkshopHistory::Of(World& world) {
  if (auto* h = world.FindService<WorkshopHistory>()) return *h;
  return world.EmplaceService<WorkshopHistory>(world);
}

std::vector<ControlValue> WorkshopHistory::Snapshot(const WorkshopContext& w) {
  std::vector<ControlValue> out;
  SnapshotInto(w, out);
  return out;
}

void WorkshopHistory::SnapshotInto(const WorkshopContext& w, std::vector<ControlValue>& out) {
  out.clear();
  for (const WorkshopControl& c : WorkshopControls()) out.push_back(StoredValue(w, c));
}

std::optional<std::pair<WorkshopContext, WorkshopHistory::Key>> WorkshopHistory::Open() const {
  // The car's own flag first: away from the workshop (every frame of a race) nothing is looked up.
  Carro* car = Carro::Instance().get();
  if (!car || !car->carro.carroDentroOficina) return std::nullopt;
  auto w = CurrentWorkshop(*world_);
  if (!w) return std::nullopt;
  // The store keys every entry by the save controller's car's skin.
  Key key{w->carro.carro.idCarro, w->save.carro->SkinNumber()};
  return std::pair{*w, key};
}

WorkshopContext WorkshopHistory::Require(Key& key) const {
  auto open = Open();
  if (!open) throw GameError("the workshop is not open on a car");
  key = open->second;
  return open->first;
}

void WorkshopHistory::Observe(bool force) {
  auto open = Open();
  if (!open) {
    // Changes made away from the workshop (the in-game ride height) are nobody's step.
    baselineKey_.reset();
    return;
  }
  auto& [w, key] = *open;
  // Both buffers are kept, so a look that finds nothing new allocates nothing.
  std::vector<ControlValue>& now = scratch_;
  SnapshotInto(w, now);
  if (baselineKey_ != key) {
    baselineKey_ = key;
    baseline_.swap(now);
    return;
  }
  if (world_->Input().pointerHeld && !force) return;
  HistoryStep step;
  auto controls = WorkshopControls();
  for (std::size_t i = 0; i < controls.size(); ++i)
    if (!SameValue(controls[i], baseline_[i], now[i])) step.changes.push_back({&controls[i], baseline_[i], now[i]});
  baseline_.swap(now);
  if (step.changes.empty()) return;
  Track& t = tracks_[key];
  t.undo.push_back(std::move(step));
  if (t.undo.size() > kMaxSteps) t.undo.erase(t.undo.begin());
  t.redo.clear();
}

void WorkshopHistory::Perform(const std::function<void(const WorkshopContext&)>& change) {
  Key key;
  WorkshopContext w = Require(key);
  Observe(true);
  change(w);
  Observe(true);
}

std::optional<HistoryStep> WorkshopHistory::Move(bool undoing) {
  Key key;
  WorkshopContext w = Require(key);
  Observe(true);
  Track& t = tracks_[key];
  auto& from = undoing ? t.undo : t.redo;
  auto& to = undoing ? t.redo : t.undo;
  if (from.empty()) return std::nullopt;
  HistoryStep step = std::move(from.back());
  from.pop_back();
  // Table order: the glass colour goes before the tint strength that overrides its alpha.
  for (const HistoryStep::Change& c : step.changes) ApplyValue(w, *c.control, undoing ? c.before : c.after);
  baseline_ = Snapshot(w);
  baselineKey_ = key;
  to.push_back(step);
  return step;
}

std::optional<HistoryStep> WorkshopHistory::Undo() { return Move(true); }
std::optional<HistoryStep> WorkshopHistory::Redo() { return Move(false); }

std::size_t WorkshopHistory::UndoCount(int idCarro, int numSkin) const {
  auto it = tracks_.find({idCarro, numSkin});
  return it == tracks_.end() ? 0 : it->second.undo.size();
}

std::size_t WorkshopHistory::RedoCount(int idCarro, int numSkin) const {
  auto it = tracks_.find({idCarro, numSkin});
  return it == tracks_.end() ? 0 : it->second.redo.size();
}

void WorkshopUndoButtons::Undo() { WorkshopHistory::Of(world()).Undo(); }
void WorkshopUndoButtons::Redo() { WorkshopHistory::Of(world()).Redo(); }

void WorkshopUndoButtons::ResetShownSection() {
  // A section's panel is "Painel" + its name; the one shown is the section the player works on.
  for (std::string_view section : WorkshopSections())
    for (GameObject* o : AllSceneObjects(world()))
      if (o->Name() == "Painel" + std::string(section) && o->ActiveInHierarchy()) {
        ResetToStock(WorkshopHistory::Of(world()), section);
        return;
      }
}

void WorkshopUndoButtons::ResetAll() { ResetToStock(WorkshopHistory::Of(world()), "all"); }

}  // namespace slammed
