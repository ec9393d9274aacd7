// The workshop's console commands (undo, redo, reset, share, import) and its readouts in `show json`.
#pragma once

#include "app/console.h"

namespace slammed {

// Adds the workshop's commands (undo, redo, reset, share, import) to a console's commands.
void AddWorkshopCommands(CommandRegistry& commands);

// Fills the console's workshop readouts: each workshop control's "stock" value and "changed"
// flag, and each section heading's count of changed controls.
void AddWorkshopReadouts(ConsoleHooks& hooks, World& world);

}  // namespace slammed
