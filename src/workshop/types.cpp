// Registers the workshop components' scene fields and handlers.
#include "workshop/types.h"

#include "ads/reward_dispatch.h"
#include "platform/engine/registry.h"
#include "workshop/atualizar_slides_carro.h"
#include "workshop/intensidade_cor_vidros.h"
#include "workshop/mixer_controller_som.h"
#include "workshop/oficina.h"
#include "workshop/scroll_snap_rect.h"
#include "workshop/undo_history.h"

namespace slammed {

// The strings given here are names in their own right, separate from the C++ members they point
// to. Renaming a member leaves its string as it was, and changing a string changes the name that
// scene data has to use.
void RegisterWorkshopTypes() {
  // The flag lives as long as the program and goes up before the first registration, so a later
  // call returns before it reaches the registry.
  static bool done = false;
  if (done) return;
  done = true;
  Registry& r = Registry::Global();

  // The same member is also registered below as a handler under its own name, so it can be reached
  // both through this reward key and through a scene binding.
  BindReward("skinGamePlay", &Oficina::LiberarSkinCarroDpsDoAds);
  // The control table names several of these handlers in its widget column, and SliderOf compares
  // them, with the type name "Oficina", against slider bindings. If "SetFrontSuspension" were
  // spelled differently in the two places, suspFrente would find no slider and ApplyValue would
  // throw. The paged selectors work differently: ApplyValue calls MudarRoda, TamanhoRodaCarro and
  // MudarRoncoCarro directly, and their table names are not handlers here.
  r.Type<Oficina>("Oficina")
      .Field("bntTestarRonco", &Oficina::bntTestarRonco)
      .Field("bntInstalarNeon", &Oficina::bntInstalarNeon)
      .Field("bntRemoverNeon", &Oficina::bntRemoverNeon)
      .Field("tipoTracao", &Oficina::tipoTracao)
      .Field("skin0", &Oficina::skin0)
      .Field("skin1", &Oficina::skin1)
      .Field("skin2", &Oficina::skin2)
      .Field("bntLiberarSkin", &Oficina::bntLiberarSkin)
      .Field("auxNumSkin", &Oficina::auxNumSkin)
      .Handler("TamanhoAroCarro", &Oficina::TamanhoAroCarro)
      .Handler("TalaRodaCarro", &Oficina::TalaRodaCarro)
      .Handler("PosicaoRodaCarroFrente", &Oficina::PosicaoRodaCarroFrente)
      .Handler("PosicaoRodaCarroTras", &Oficina::PosicaoRodaCarroTras)
      .Handler("SetFrontSuspension", &Oficina::SetFrontSuspension)
      .Handler("SetRearSuspension", &Oficina::SetRearSuspension)
      .Handler("SetFrontCambers", &Oficina::SetFrontCambers)
      .Handler("SetRearCambers", &Oficina::SetRearCambers)
      .Handler("MudarSmoothnesCorCarro", &Oficina::MudarSmoothnesCorCarro)
      .Handler("MudarMetalicCorCarro", &Oficina::MudarMetalicCorCarro)
      .Handler("MudarSmoothnes", &Oficina::MudarSmoothnes)
      .Handler("MudarMetalicRoda", &Oficina::MudarMetalicRoda)
      .Handler("MudarRoda", &Oficina::MudarRoda)
      .Handler("TamanhoRodaCarro", &Oficina::TamanhoRodaCarro)
      .Handler("MudarRoncoCarro", &Oficina::MudarRoncoCarro)
      .Handler("SetTracao", &Oficina::SetTracao)
      .Handler("InstalarTurbo", &Oficina::InstalarTurbo)
      .Handler("InstalarNeon", &Oficina::InstalarNeon)
      .Handler("TestarRoncoMoto", &Oficina::TestarRoncoMoto)
      .Handler("MostrarSkin", &Oficina::MostrarSkin)
      .Handler("VoltarSkins", &Oficina::VoltarSkins)
      .Handler("LiberarSkinCarro", &Oficina::LiberarSkinCarro)
      .Handler("LiberarSkinCarroDpsDoAds", &Oficina::LiberarSkinCarroDpsDoAds)
      .Handler("VerificarBotoesDisponiveis", &Oficina::VerificarBotoesDisponiveis)
      .Handler("EntrarOficina", &Oficina::EntrarOficina)
      .Handler("SairOficina", &Oficina::SairOficina)
      .Handler("VoltarFisicaCarro", &Oficina::VoltarFisicaCarro);

  using A = AtualizarSlidesCarro;
  // A dotted name takes two member pointers, the outer struct and then the value inside it:
  // "suspencao.suspFrente" goes through suspencao to suspFrente. The plain names at the top are
  // direct members of the component.
  r.Type<A>("AtualizarSlidesCarro")
      .Field("suspencao_bool", &A::suspencao_bool)
      .Field("cambagem_bool", &A::cambagem_bool)
      .Field("tamanhoAroCarro_bool", &A::tamanhoAroCarro_bool)
      .Field("posRoda", &A::posRoda)
      .Field("suspencao.suspFrente", &A::suspencao, &A::Suspencao::suspFrente)
      .Field("suspencao.suspTras", &A::suspencao, &A::Suspencao::suspTras)
      .Field("cambagem.cambagemFrente", &A::cambagem, &A::Cambagem::cambagemFrente)
      .Field("cambagem.cambagemTras", &A::cambagem, &A::Cambagem::cambagemTras)
      .Field("tamanhoAroCarro.tamanhoAroCarro", &A::tamanhoAroCarro, &A::TamanhoAroCarro::tamanhoAroCarro)
      .Field("posRodaCarro.rodaFrente", &A::posRodaCarro, &A::PosRodaCarro::rodaFrente)
      .Field("posRodaCarro.rodaTras", &A::posRodaCarro, &A::PosRodaCarro::rodaTras)
      .Field("talaRoda.talaRoda", &A::talaRoda, &A::TalaRoda::talaRoda)
      .Handler("AtualizarSlides", &A::AtualizarSlides);

  // AtualizarValor is the handler behind the alfaVidro control. It is the one slider in the
  // control table whose binding is looked for on this type and not on Oficina, so both the type
  // name and the handler name matter to SliderOf.
  r.Type<IntensidadeCorVidros>("IntensidadeCorVidros")
      .Field("slider", &IntensidadeCorVidros::slider)
      .Field("cor", &IntensidadeCorVidros::cor)
      .Field("valor", &IntensidadeCorVidros::valor)
      .Handler("AtualizarValor", &IntensidadeCorVidros::AtualizarValor);

  // None of these handlers appears in the control table, so the history takes no snapshot of what
  // they change, and neither undo nor a reset to stock touches it.
  r.Type<MixerControllerSOM>("MixerControllerSOM")
      .Field("musicaAudioSources", &MixerControllerSOM::musicaAudioSources)
      .Field("audioLowPassFilters", &MixerControllerSOM::audioLowPassFilters)
      .Field("audioDistortionFilters", &MixerControllerSOM::audioDistortionFilters)
      .Handler("Abafado", &MixerControllerSOM::Abafado)
      .Handler("Grave", &MixerControllerSOM::Grave)
      .Handler("Volume", &MixerControllerSOM::Volume);

  // No fields are needed, because each button fetches the history from its world when pressed.
  // Several button components in one world therefore work on the same steps.
  r.Type<WorkshopUndoButtons>("WorkshopUndoButtons")
      .Handler("Undo", &WorkshopUndoButtons::Undo)
      .Handler("Redo", &WorkshopUndoButtons::Redo)
      .Handler("ResetShownSection", &WorkshopUndoButtons::ResetShownSection)
      .Handler("ResetAll", &WorkshopUndoButtons::ResetAll);

  using S = ScrollSnapRect;
  // The flags carro, rodas, tamanhoRodas and sonsRonco tell ControlOfWidget which selector a view
  // stands for. InitOficina is also called from code: RefreshSelectors runs it on active views
  // with carro set after a selector value is applied.
  r.Type<S>("ScrollSnapRect")
      .Field("bntFalsoCima", &S::bntFalsoCima)
      .Field("bntFalsoBaixo", &S::bntFalsoBaixo)
      .Field("startingPage", &S::startingPage)
      .Field("fastSwipeThresholdTime", &S::fastSwipeThresholdTime)
      .Field("fastSwipeThresholdDistance", &S::fastSwipeThresholdDistance)
      .Field("decelerationRate", &S::decelerationRate)
      .Field("prevButton", &S::prevButton)
      .Field("nextButton", &S::nextButton)
      .Field("unselectedPage", &S::unselectedPage)
      .Field("selectedPage", &S::selectedPage)
      .Field("pageSelectionIcons", &S::pageSelectionIcons)
      .Field("_scrollRectComponent", &S::_scrollRectComponent)
      .Field("_scrollRectRect", &S::_scrollRectRect)
      .Field("qtdTextura", &S::qtdTextura)
      .Field("qtdAltoFalante", &S::qtdAltoFalante)
      .Field("qtdItens", &S::qtdItens)
      .Field("itemSelecionado", &S::itemSelecionado)
      .Field("carro", &S::carro)
      .Field("rodas", &S::rodas)
      .Field("tamanhoRodas", &S::tamanhoRodas)
      .Field("sonsRonco", &S::sonsRonco)
      .Field("personagemMasculino", &S::personagemMasculino)
      .Field("attInfos", &S::attInfos)
      .Handler("InitOficina", &S::InitOficina)
      .Handler("NextScreen", &S::NextScreen)
      .Handler("PreviousScreen", &S::PreviousScreen);
}

}  // namespace slammed
