// The workshop's console commands (undo, redo, reset, share, import) and its readouts in `show json`.
#pragma once

#include "app/console.h"

namespace slammed {

// Adds the workshop's commands (undo, redo, reset, fitment, share, import) to a console's commands.
void AddWorkshopCommands(CommandRegistry& commands);

// Fills the console's workshop readouts: each workshop control's "stock" value and "changed"
// flag, each section heading's count of changed controls, and on the wheel and suspension
// headings the "fitment" of each axle.
void AddWorkshopReadouts(ConsoleHooks& hooks, World& world);

}  // namespace slammed
