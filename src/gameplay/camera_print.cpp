// CameraPrint: the photo-mode switch of the driving and on-foot interface sets and the banner.
#include "gameplay/camera_print.h"

#include <initializer_list>

#include "ads/admob_ads.h"
#include "platform/engine/game_object.h"
#include "platform/engine/singleton.h"

namespace slammed {

namespace {

// Shows and hides the interface objects around photo mode. The two toggles go through Alternar,
// which flips the shared flag, switches the banner and returns the visibility that they then apply
// to their own set, with the logo mark getting the opposite. The two car-entry methods bypass
// Alternar and set the driving objects directly.
void MostrarTodos(std::initializer_list<const Ref<GameObject>*> objetos, bool visivel) {
  for (const Ref<GameObject>* o : objetos) SetActiveIfPresent(*o, visivel);
}

}  // namespace

CameraPrint* CameraPrint::Instance() { return SceneSingleton<CameraPrint>::Instance(); }

bool CameraPrint::Alternar() {
  // The value before the flip picks the branch: starting from false, the first call sets the flag,
  // hides the banner and returns false, and the second undoes all three.
  const bool estavaEscondida = esconderUI;
  esconderUI = !esconderUI;
  // Only a banner the ad service already holds is switched; photo mode never starts the service.
  AdmobAds* ads = SceneSingleton<AdmobAds>::Instance();
  BannerView* banner = ads ? ads->mBannerAd.get() : nullptr;
  if (estavaEscondida) {
    if (banner) banner->Show();
    return true;
  }
  if (banner) banner->Hide();
  return false;
}

void CameraPrint::EsconderMostrarUI() {
  const bool visivel = Alternar();
  MostrarTodos({&carro.dashboard, &carro.controllerButtons, &carro.bntPrint}, visivel);
  SetActiveIfPresent(carro.bntLogo, !visivel);
  MostrarTodos({&carro.canvasGeral, &carro.canvasLocaisMapa}, visivel);
}

void CameraPrint::EsconderMostrarUIPlayer() {
  const bool visivel = Alternar();
  MostrarTodos({&player.canvasGeral, &player.canvasLocaisMapa, &player.bntPrint}, visivel);
  SetActiveIfPresent(player.bntLogo, !visivel);
  MostrarTodos({&player.cams, &player.jumpButtom, &player.joystickRegion}, visivel);
}

// Since the flag does not move, a toggle made right after this with the flag false hides the set
// again, and only the next one shows it.
void CameraPrint::DesativarBotoesAoEntrarNoCarro() {
  MostrarTodos({&carro.dashboard, &carro.controllerButtons, &carro.bntPrint, &carro.canvasGeral, &carro.canvasLocaisMapa},
               false);
}

void CameraPrint::AtivarBotoesAoEntrar() {
  MostrarTodos({&carro.dashboard, &carro.controllerButtons, &carro.bntPrint, &carro.canvasGeral, &carro.canvasLocaisMapa},
               true);
}

}  // namespace slammed
