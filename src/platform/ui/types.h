// Registers the widget types with their scene-settable fields, events and handlers.
#pragma once

namespace slammed {

// Idempotent.
void RegisterUiTypes();

}  // namespace slammed
