// Registration of the options screen, the quality panel and the frame-rate counter.
#include "options/types.h"

#include "options/frame_rate_counter.h"
#include "options/opceos_controller.h"
#include "options/selecionar_qualidade.h"
#include "platform/audio/audio_source.h"
#include "platform/engine/registry.h"
#include "platform/render/post_process.h"
#include "platform/ui/widgets.h"

namespace slammed {

// Publishes three component types to the global registry, each under a string name with its scene
// fields and, for the two panels, the handlers that scene events bind to. A dotted name such as
// "resolucao.toggle360" is reached through two member pointers, first the struct inside the
// component and then the field inside that struct, so the nested structs need no registration of
// their own. All the work sits in the initializer of a function-local static, so the first call
// does it and later calls pass over it.
void RegisterOptionsTypes() {
  // C++ runs this initializer once even when several threads arrive together; the others wait for
  // it. Should it throw, the static stays uninitialised and the next call runs the whole lambda
  // again from the first type.
  static const bool once = [] {
    using O = OpceosController;
    // The strings are independent of the member pointers beside them: renaming a C++ member leaves
    // its registered name as it was. motionBlur is left out, since it is a raw pointer found at
    // run time and not a scene setting. Handler signatures differ: some take an int code, some a
    // bool, and those that read their own widget take nothing.
    Registry::Global()
        .Type<O>("OpceosController")
        .Field("bntNormal", &O::bntNormal)
        .Field("bntSelecionado", &O::bntSelecionado)
        .Field("volume", &O::volume)
        .Field("gameplay", &O::gameplay)
        .Field("menu", &O::menu)
        .Field("motionBlurOP.bntAtivado", &O::motionBlurOP, &O::MotionBlurOP::bntAtivado)
        .Field("motionBlurOP.bntDesativado", &O::motionBlurOP, &O::MotionBlurOP::bntDesativado)
        .Field("interfaceOp.fpsText", &O::interfaceOp, &O::InterfaceOp::fpsText)
        .Field("interfaceOp.fps", &O::interfaceOp, &O::InterfaceOp::fps)
        .Field("interfaceOp.fundoFps", &O::interfaceOp, &O::InterfaceOp::fundoFps)
        .Field("controles.acelerometro", &O::controles, &O::Controles::acelerometro)
        .Field("controles.joystick", &O::controles, &O::Controles::joystick)
        .Field("controles.setas", &O::controles, &O::Controles::setas)
        .Field("controles.volante", &O::controles, &O::Controles::volante)
        .Field("resolucao.resolucaoSelecionado", &O::resolucao, &O::ResolucaoGame::resolucaoSelecionado)
        .Field("resolucao.resolucao360", &O::resolucao, &O::ResolucaoGame::resolucao360)
        .Field("resolucao.resolucao480", &O::resolucao, &O::ResolucaoGame::resolucao480)
        .Field("resolucao.resolucao720", &O::resolucao, &O::ResolucaoGame::resolucao720)
        .Field("resolucao.resolucao1080", &O::resolucao, &O::ResolucaoGame::resolucao1080)
        .Field("qualidade.qualidadeSelecionado", &O::qualidade, &O::QualidadeGame::qualidadeSelecionado)
        .Field("qualidade.baixa", &O::qualidade, &O::QualidadeGame::baixa)
        .Field("qualidade.media", &O::qualidade, &O::QualidadeGame::media)
        .Field("qualidade.alta", &O::qualidade, &O::QualidadeGame::alta)
        .Field("qualidade.ultra", &O::qualidade, &O::QualidadeGame::ultra)
        .Field("opCarro.altoFalanteRealista", &O::opCarro, &O::OpCarro::altoFalanteRealista)
        .Field("opCarro.retrovisoresRealistas", &O::opCarro, &O::OpCarro::retrovisoresRealistas)
        .Field("opCarro.slideVolumeRoncoCarro", &O::opCarro, &O::OpCarro::slideVolumeRoncoCarro)
        .Field("musicMenu.audioSource", &O::musicMenu, &O::MusicMenu::audioSource)
        .Field("musicMenu.bntAtivado", &O::musicMenu, &O::MusicMenu::bntAtivado)
        .Field("musicMenu.bntDesativado", &O::musicMenu, &O::MusicMenu::bntDesativado)
        .Field("index", &O::index)
        .Field("qtdControles", &O::qtdControles)
        .Field("largura", &O::largura)
        .Field("altura", &O::altura)
        .Field("initResolucao", &O::initResolucao)
        .Handler("SetQualidade", &O::SetQualidade)
        .Handler("SetResolucao", &O::SetResolucao)
        .Handler("SelecionarControles", &O::SelecionarControles)
        .Handler("SetShowFPS", &O::SetShowFPS)
        .Handler("SetVolumeRoncoCarro", &O::SetVolumeRoncoCarro)
        .Handler("SetAltoFalanteRealista", &O::SetAltoFalanteRealista)
        .Handler("SetRetrovisoresRealistas", &O::SetRetrovisoresRealistas)
        .Handler("SetMotionBlur", &O::SetMotionBlur)
        .Handler("SetMusicMenu", &O::SetMusicMenu);

    using S = SelecionarQualidade;
    // Several names repeat those of OpceosController but belong to this type and differ in kind:
    // the quality and resolution widgets are Toggles here and Images there, and SetQualidade and
    // SetResolucao take no code, because they look at which toggles are on.
    Registry::Global()
        .Type<S>("SelecionarQualidade")
        .Field("resolucao.resolucaoSelecionado", &S::resolucao, &S::ResolucaoGame::resolucaoSelecionado)
        .Field("resolucao.toggle360", &S::resolucao, &S::ResolucaoGame::toggle360)
        .Field("resolucao.toggle480", &S::resolucao, &S::ResolucaoGame::toggle480)
        .Field("resolucao.toggle720", &S::resolucao, &S::ResolucaoGame::toggle720)
        .Field("resolucao.toggle1080", &S::resolucao, &S::ResolucaoGame::toggle1080)
        .Field("qualidade.qualidadeSelecionado", &S::qualidade, &S::QualidadeGame::qualidadeSelecionado)
        .Field("qualidade.baixa", &S::qualidade, &S::QualidadeGame::baixa)
        .Field("qualidade.media", &S::qualidade, &S::QualidadeGame::media)
        .Field("qualidade.alta", &S::qualidade, &S::QualidadeGame::alta)
        .Field("qualidade.ultra", &S::qualidade, &S::QualidadeGame::ultra)
        .Handler("SetQualidade", &S::SetQualidade)
        .Handler("SetResolucao", &S::SetResolucao);

    // Both fields sit directly in the component, so one member pointer each is enough.
    Registry::Global()
        .Type<FrameRateCounter>("FrameRateCounter")
        .Field("fpsText", &FrameRateCounter::fpsText)
        .Field("updateInterval", &FrameRateCounter::updateInterval);
    // The value only gives the static something to hold; the registration is the side effect that
    // matters.
    return true;
  }();
  (void)once;
}

}  // namespace slammed
