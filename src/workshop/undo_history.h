// Undo and redo of workshop changes, per car and skin, kept for as long as the game runs.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/world.h"
#include "workshop/workshop_controls.h"

namespace slammed {

// One undoable step: every control it changed, with the value before and after.
struct HistoryStep {
  struct Change {
    const WorkshopControl* control;
    ControlValue before;
    ControlValue after;
  };
  std::vector<Change> changes;
  // "drive type 2 -> 3, turbo off -> on": what an undo or redo of the step sets, for the console.
  std::string Describe(bool undoing) const;
};

// The history watches the store instead of the controls: the store always equals the screen, so
// what a player's gesture changed is the difference between the values before and after it. It
// looks once a frame while the current car is in the workshop; a difference seen while a pointer
// is held (a slider drag, a colour picker drag) waits for the release, so a drag from press to
// release is one step; a selector, switch or picked colour lands within one frame and is one step.
//
// Undo and redo apply the values through the controls' own operations (ApplyValue), so the live
// car, the widgets and the store change together, at once. Histories are kept per car number and
// skin; leaving the workshop, switching skin or car keeps them until the world ends.
class WorkshopHistory : public FrameService {
 public:
  explicit WorkshopHistory(World& world);
  ~WorkshopHistory() override;
  WorkshopHistory(const WorkshopHistory&) = delete;
  WorkshopHistory& operator=(const WorkshopHistory&) = delete;

  // The world's history, created (and ticking) on first use.
  static WorkshopHistory& Of(World& world);

  void Tick(double) override { Observe(false); }

  // Turns what changed since the last look into one step. Without `force` a held pointer defers it.
  void Observe(bool force);

  // Runs `change` on the workshop as one step (a reset, an import); changes not yet recorded
  // become their own step first. Throws GameError when the workshop is not open on a car.
  void Perform(const std::function<void(const WorkshopContext&)>& change);

  // Applies the earlier (later) values of the last undone-able (redo-able) step of the car and
  // skin in the workshop; nothing when there is none. Throws GameError when the workshop is not
  // open on a car.
  std::optional<HistoryStep> Undo();
  std::optional<HistoryStep> Redo();

  std::size_t UndoCount(int idCarro, int numSkin) const;
  std::size_t RedoCount(int idCarro, int numSkin) const;

  // The values of every workshop control as stored now, in table order.
  static std::vector<ControlValue> Snapshot(const WorkshopContext& w);
  static void SnapshotInto(const WorkshopContext& w, std::vector<ControlValue>& out);

 private:
  // Steps kept per car and skin; the oldest go first.
  static constexpr std::size_t kMaxSteps = 1000;
  using Key = std::pair<int, int>;  // car number, skin
  struct Track {
    std::vector<HistoryStep> undo, redo;
  };
  // The open workshop's context and its key; nothing when the current car is not in the workshop.
  std::optional<std::pair<WorkshopContext, Key>> Open() const;
  WorkshopContext Require(Key& key) const;
  std::optional<HistoryStep> Move(bool undoing);

  World* world_;
  std::map<Key, Track> tracks_;
  std::optional<Key> baselineKey_;
  std::vector<ControlValue> baseline_;
  std::vector<ControlValue> scratch_;  // the newest look, reused from frame to frame
};

// The workshop's undo, redo and back-to-stock buttons.
class WorkshopUndoButtons : public Component {
 public:
  void Undo();
  void Redo();
  // The section whose panel is shown, or the whole car and skin, back to stock (one step).
  void ResetShownSection();
  void ResetAll();
};

}  // namespace slammed
