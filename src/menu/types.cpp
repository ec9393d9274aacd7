// Registers the menu components' scene fields and handlers.
#include "menu/types.h"

#include "ads/reward_dispatch.h"
#include "car/carro.h"
#include "menu/loading_bar_script.h"
#include "menu/menu_controller.h"
#include "menu/swiper_controller.h"
#include "persistence/save_controller.h"
#include "platform/engine/registry.h"

namespace slammed {

// The static flag makes every call after the first return at once, so each name is bound once per
// process. It is set before the work starts, so a registration that throws is not tried again by a
// later call.
void RegisterMenuTypes() {
  static bool done = false;
  if (done) return;
  done = true;
  Registry& r = Registry::Global();

  // The kind strings must match what Liberar and LiberarSkinCarro store under kRewardKind before
  // they ask for the video; a kind changed on one side only would no longer lead to its unlock
  // operation.
  BindReward("carro", &MenuController::LiberarCarroDpsDoAds);
  BindReward("skin", &MenuController::LiberarSkinCarroDpsDoAds);
  // The strings are the names registered for scene content, so a C++ member can be renamed as long
  // as its string stays. Start overwrites the scene's idCarro, carroScript, idCarroSelecionado,
  // indexMapa and mapNameScene, while the order of carros must follow the car numbers used for
  // prices.
  r.Type<MenuController>("MenuController")
      .Field("saveController", &MenuController::saveController)
      .Field("carros", &MenuController::carros)
      .Field("bntCarros", &MenuController::bntCarros)
      .Field("idCarroSelecionado", &MenuController::idCarroSelecionado)
      .Field("playerName", &MenuController::playerName)
      .Field("appVersion", &MenuController::appVersion)
      .Field("bntJogar", &MenuController::bntJogar)
      .Field("bntLiberarCarro", &MenuController::bntLiberarCarro)
      .Field("bntEditar", &MenuController::bntEditar)
      .Field("bntLiberarSkin", &MenuController::bntLiberarSkin)
      .Field("skin0", &MenuController::skin0)
      .Field("skin1", &MenuController::skin1)
      .Field("skin2", &MenuController::skin2)
      .Field("idCarro", &MenuController::idCarro)
      .Field("idUltimoCarroSelecionado", &MenuController::idUltimoCarroSelecionado)
      .Field("carroScript", &MenuController::carroScript)
      .Field("loadingBarScript", &MenuController::loadingBarScript)
      .Field("indexMapa", &MenuController::indexMapa)
      .Field("map", &MenuController::map)
      .Field("backgroundMap", &MenuController::backgroundMap)
      .Field("nomeMapa", &MenuController::nomeMapa)
      .Field("mapNameScene", &MenuController::mapNameScene)
      .Field("poupUpPistaBlock", &MenuController::poupUpPistaBlock)
      .Field("cadeado", &MenuController::cadeado)
      .Field("menuTracks", &MenuController::menuTracks)
      .Handler("SelecionarVeiculo", &MenuController::SelecionarVeiculo)
      .Handler("VoltarMenuPrincipal", &MenuController::VoltarMenuPrincipal)
      .Handler("RemoverSelecaoBotoes", &MenuController::RemoverSelecaoBotoes)
      .Handler("VerificarCompraCarro", &MenuController::VerificarCompraCarro)
      .Handler("Liberar", &MenuController::Liberar)
      .Handler("LiberarCarroDpsDoAds", &MenuController::LiberarCarroDpsDoAds)
      .Handler("LiberarSkinCarro", &MenuController::LiberarSkinCarro)
      .Handler("LiberarSkinCarroDpsDoAds", &MenuController::LiberarSkinCarroDpsDoAds)
      .Handler("MostrarSkin", &MenuController::MostrarSkin)
      .Handler("InputPlayerNome", &MenuController::InputPlayerNome)
      .Handler("EsconderBanner", &MenuController::EsconderBanner)
      .Handler("MostrarBanner", &MenuController::MostrarBanner)
      .Handler("Sair", &MenuController::Sair)
      .Handler("Proximo", &MenuController::Proximo)
      .Handler("Anterior", &MenuController::Anterior)
      .Handler("Correr", &MenuController::Correr);

  // LoadingSceneName serves only IrMenu and MudarCena; IrParaMapa takes its scene from the caller.
  // AcompanharCarga is no handler because MudarPara starts it with the load it has just begun.
  r.Type<LoadingBarScript>("LoadingBarScript")
      .Field("LoadingSceneName", &LoadingBarScript::LoadingSceneName)
      .Field("loadingText", &LoadingBarScript::loadingText)
      .Field("sliderBar", &LoadingBarScript::sliderBar)
      .Field("loadingBar", &LoadingBarScript::loadingBar)
      .Field("panelLoading", &LoadingBarScript::panelLoading)
      .Handler("IrMenu", &LoadingBarScript::IrMenu)
      .Handler("MudarCena", &LoadingBarScript::MudarCena)
      .Handler("IrParaMapa", &LoadingBarScript::IrParaMapa);

  // A scene value for pos does not last, as Start and Update rebuild it from the child count, but
  // scrollPos and posisi set the opening target and page. The handlers move only the target: with
  // three pages, Next from page 0 sets scrollPos to 0.5, and the next Update with the pointer
  // released eases a scrollbar at 0 to 0.075.
  r.Type<SwiperController>("SwiperController")
      .Field("scrollBar", &SwiperController::scrollBar)
      .Field("scrollPos", &SwiperController::scrollPos)
      .Field("pos", &SwiperController::pos)
      .Field("posisi", &SwiperController::posisi)
      .Handler("Next", &SwiperController::Next)
      .Handler("Prev", &SwiperController::Prev);
}

}  // namespace slammed
