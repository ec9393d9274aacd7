// Reset to stock: one control, one section or the whole car and skin back to what a fresh store shows, as one undoable step.
#pragma once

#include <string_view>

namespace slammed {

class WorkshopHistory;

// `what` is a control's id, a section's name or "all". Every named control that differs from
// stock gets its stock value through its own operation (stored at once); the whole reset is one
// step of the history. Returns how many controls changed. Throws GameError for an unknown name
// or when the workshop is not open on a car.
int ResetToStock(WorkshopHistory& history, std::string_view what);

}  // namespace slammed
