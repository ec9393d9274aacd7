// The display and save-controller access shared by the options panels.
#include "options/screen.h"

#include <string>

#include "options/opceos_controller.h"
#include "persistence/save_controller.h"
#include "persistence/saved_bool.h"
#include "persistence/stored_keys.h"
#include "platform/core/errors.h"
#include "platform/core/stored_value.h"
#include "platform/engine/singleton.h"
#include "platform/engine/world.h"

namespace slammed::options_detail {

// Turns a resolution code into a screen size: the native size is looked up,
// OpceosController::TamanhoResolucao scales it, and the result goes into the DisplaySettings of
// the World passed in. The functions hold no state of their own.
void DefinirQualidade(World& world, int level) { world.Display().qualityLevel = level; }

void DefinirResolucao(World& world, int width, int height) {
  DisplaySettings& d = world.Display();
  d.screenWidth = width;
  d.screenHeight = height;
  d.fullScreen = true;
}

int CodigoGuardado(int code, int padrao, std::string_view what) { return StoredInRange(code, 0, 3, padrao, what); }

void TamanhoNativo(World& world, int& largura, int& altura) {
  PrefStore& prefs = world.Prefs();
  if (SavedBool::Read(prefs, stored_keys::kInitResolution, false)) {
    largura = prefs.GetInt(stored_keys::kResolutionWidth, 0);
    altura = prefs.GetInt(stored_keys::kResolutionHeight, 0);
    // Both sides must lie in 1..kLadoMaximo or neither is used: a captured 1920 x 0 falls through,
    // and the display's own size overwrites both outputs.
    if (largura > 0 && altura > 0 && largura <= kLadoMaximo && altura <= kLadoMaximo) return;
  }
  largura = world.Display().nativeWidth;
  altura = world.Display().nativeHeight;
}

bool AplicarCodigoResolucao(World& world, int codigo) {
  int largura = 0, altura = 0, w = 0, h = 0;
  TamanhoNativo(world, largura, altura);
  // The code is checked before anything is set. On a native 1920 x 1080, code 1 gives 50 %, so 960
  // x 540.
  if (!OpceosController::TamanhoResolucao(codigo, largura, altura, w, h)) return false;
  DefinirResolucao(world, w, h);
  return true;
}

SaveController& SaveControllerFor(std::string_view who) {
  return SceneSingleton<SaveController>::Require(who);
}

}  // namespace slammed::options_detail
