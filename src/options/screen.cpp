// The display and save-controller access shared by the options panels.
#include "options/screen.h"

#include <string>

#include "persistence/save_controller.h"
#include "platform/core/errors.h"
#include "platform/engine/world.h"

namespace slammed::options_detail {

void DefinirQualidade(World& world, int level) { world.Display().qualityLevel = level; }

void DefinirResolucao(World& world, int width, int height) {
  DisplaySettings& d = world.Display();
  d.screenWidth = width;
  d.screenHeight = height;
  d.fullScreen = true;
}

SaveController& SaveControllerFor(std::string_view who) {
  SaveController* save = SaveController::Instance();
  if (!save) throw MissingPartError(std::string(who) + ": the loaded scenes have no SaveController");
  return *save;
}

}  // namespace slammed::options_detail
