// Reset to stock through the controls' own operations, recorded as one step.
#include "workshop/stock_reset.h"

#include <string>

#include "platform/core/errors.h"
#include "workshop/undo_history.h"
#include "workshop/workshop_controls.h"

namespace slammed {

// A control id wins over a section of the same name, and "all" counts only when neither matches.
int ResetToStock(WorkshopHistory& history, std::string_view what) {
  const WorkshopControl* one = FindControl(what);
  bool section = false;
  for (std::string_view s : WorkshopSections()) section |= s == what;
  if (!one && !section && what != "all") {
    std::string known = "all";
    for (std::string_view s : WorkshopSections()) known += ", " + std::string(s);
    for (const WorkshopControl& c : WorkshopControls()) known += ", " + std::string(c.id);
    throw GameError("nothing to reset called \"" + std::string(what) + "\" (one of: " + known + ")");
  }
  int changed = 0;
  history.Perform([&](const WorkshopContext& w) {
    for (const WorkshopControl& c : WorkshopControls()) {
      // With a control, the address picks its entry, as FindControl points into this same table.
      // With "all", one is null and section is false, so nothing is skipped.
      if (one ? &c != one : section && c.section != what) continue;
      // Controls already at stock are skipped, so their handlers do not fire and they are not
      // counted.
      if (!IsChanged(w, c)) continue;
      ApplyValue(w, c, StockValue(w, c));
      ++changed;
    }
  });
  return changed;
}

}  // namespace slammed
