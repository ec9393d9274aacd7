// The window's workshop additions: changed-from-stock dots with the stock figures, changed counts
// under the section buttons, the fitment notes, keyboard undo and redo, and copying and pasting
// build codes. Every action goes through the workshop's own operations (history, reset, import).
#pragma once

#include <SDL.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <imgui.h>

#include "frontend/ui_layout.h"
#include "platform/engine/world.h"

namespace slammed {
struct WorkshopControl;
}

namespace slammed::desktop {

// One thing the overlay shows, in canvas units (see frontend::kCanvasSize).
struct OverlayItem {
  enum Kind { Dot, SectionCount, CopyCode, PasteField, ApplyCode, Fitment, Status } kind;
  // Stable names the scripts click: "dot:aro", "count:Rodas", "copy", "paste", "apply",
  // "fitment", "status".
  std::string name;
  frontend::LayoutRect rect;
  const WorkshopControl* control = nullptr;  // a dot's control
  std::string section;                       // a count's section
};

class WorkshopOverlay {
 public:
  // `say` gets every message the overlay shows the player (the window prints them too).
  explicit WorkshopOverlay(std::function<void(const std::string&)> say) : say_(std::move(say)) {}

  // Whether the overlay is up: the current car is in the workshop and nothing covers the screen.
  static bool Shown(World& world);
  // Where everything goes for the workshop as it is now; empty when the overlay is not shown.
  // Beside each control (right of its widgets, past any other widget in the way) a dot and the
  // stock figure; under each section button with changes its count; the build code bar in the
  // top row between the way back and the scene's reset buttons; the fitment of both axles in
  // the wheel and suspension sections, and the last message, along the bottom.
  std::vector<OverlayItem> Layout(World& world) const;

  void Draw(World& world, ImDrawList& list, float windowWidth, float windowHeight);

  // A left press at window pixels: true when it landed on the overlay (and was handled there).
  // A press anywhere else ends editing the paste field.
  bool Press(World& world, float x, float y, float windowWidth, float windowHeight);
  // A key: Ctrl+Z undoes, Ctrl+Y and Ctrl+Shift+Z redo (in the workshop, while no scene text
  // field is edited); while the paste field is edited every key is its own: Ctrl+V pastes the
  // clipboard, Backspace, Enter applies, Escape stops editing. True when the key was taken.
  bool Key(World& world, const SDL_KeyboardEvent& key);
  // Typed text for the paste field while it is edited; true when taken.
  bool Text(const char* utf8);
  bool Editing() const { return editing_; }

  // The actions, as the buttons and keys run them.
  void Undo(World& world, bool undoing);
  void Reset(World& world, std::string_view what);
  void CopyCode(World& world);
  void ApplyCode(World& world);

  const std::string& Field() const { return field_; }

 private:
  // Shows `message` until the next one; the window prints it, or `printed` when given.
  void Show(std::string message, bool error, const std::string& printed = {});

  std::function<void(const std::string&)> say_;
  bool editing_ = false;
  std::string field_;
  std::string status_;
  bool statusError_ = false;
};

}  // namespace slammed::desktop
