// The scenes' widgets in a window: fonts, drawing onto an ImGui draw list, and pointer and text input.
//
// Drawing reads the world only. Input goes through the engine's own pointer input (the taps and
// drags the console makes), so every handler runs as the scene binds it. Every call needs a
// current ImGui context; DrawUi needs one inside a frame (between ImGui::NewFrame and Render),
// with the atlas built from LoadUiFonts. Calls come between frames, never inside World::Step.
#pragma once

#include <string_view>

#include <imgui.h>

#include "platform/core/errors.h"
#include "platform/engine/world.h"

namespace slammed::frontend {

// The UI font is not installed.
class UiFontError : public GameError {
 public:
  using GameError::GameError;
};

// Adds the UI font (DejaVu Sans with Latin-1 and Latin Extended-A, so accented Portuguese
// renders) to io.Fonts as its default font. Throws UiFontError naming the package to install
// when the font file is missing.
void LoadUiFonts(ImGuiIO& io);

// Draws every visible widget of the loaded scenes at its layout rectangle scaled to the window,
// then the banner and a full-screen ad with its countdown over everything. Changes no game state.
void DrawUi(World& world, ImDrawList& list, float windowWidth, float windowHeight);

// A mouse button (or first touch) event at window pixels (origin top left).
struct PointerEvent {
  enum Kind { Down, Move, Up } kind;
  float x, y;
};

// Feeds the pointer to the widget under it: a press and release without movement is a tap, a
// press that moves is a drag (sliders also jump to the pressed point). A full-screen ad takes
// every event and nothing passes under it.
void HandlePointer(World& world, const PointerEvent& e, float windowWidth, float windowHeight);

// Whether a press at this window point belongs to the widgets: a control is under it, or a
// full-screen ad takes every press. A press elsewhere is the window's own (to turn the camera).
bool PointerOnUi(const World& world, float x, float y, float windowWidth, float windowHeight);

// Typed text (UTF-8) for the text field being edited; ignored when none is, or while a full-screen
// ad covers the screen. Invalid UTF-8 is dropped, and a character that would pass the field's
// limit (in characters) is not taken.
void HandleText(World& world, std::string_view utf8);

enum class UiKey { Backspace, Enter, Escape };
// Backspace removes the last character; Enter ends the edit (the field gets the text and its
// end-of-edit handlers run); Escape drops the edit.
void HandleKey(World& world, UiKey key);

// Whether a text field is being edited (the window then asks the system for text input).
bool EditingText(const World& world);

}  // namespace slammed::frontend
