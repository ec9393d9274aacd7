// LoadingBarScript: scene changes through a loading panel whose bar and percentage follow the background load.
#pragma once

#include <memory>
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/ref.h"
#include "platform/engine/routine.h"
#include "platform/engine/world.h"
#include "platform/ui/widgets.h"

namespace slammed {

// The bar's fill for an engine load progress: progress ÷ 0.9, clamped to 0..1 (the engine
// activates the loaded scene at 0.9, so the bar is full there). Not-a-number counts as 0.
float LoadingFill(float progress);
// The percentage label of a fill: fill × 100 to the nearest whole number, an exact half to the
// even neighbour, then "%" ("12%" for 0.125, "38%" for 0.375).
std::string LoadingLabel(float fill);

// A scene change hides the ad service's banner and asks it for an interstitial (when the service
// exists; the load does not wait for the ad), shows the loading panel and loads the scene in the
// background while the bar follows the progress. The loaded scene replaces this one, and the
// routine ends with it. A second change while one runs starts a second load.
class LoadingBarScript : public Component {
 public:
  // Hides sliderBar's object.
  void Start() override;

  void IrMenu();     // loads LoadingSceneName
  void MudarCena();  // the same as IrMenu
  // Loads the scene named nomeMapa. An unknown scene is a ContentError; the panel is hidden
  // again so the screen stays usable.
  void IrParaMapa(std::string nomeMapa);

  // Each frame until `load` reports done: the bar and the label show the load's progress. A load
  // already done at the first check leaves both as they are.
  Routine AcompanharCarga(std::shared_ptr<const SceneLoad> load);

  std::string LoadingSceneName;
  Ref<Text> loadingText;
  Ref<Slider> sliderBar;  // hidden at start; no other use
  Ref<Image> loadingBar;
  Ref<GameObject> panelLoading;

 private:
  void MudarPara(const std::string& cena);
};

}  // namespace slammed
