// The quality and resolution toggle panel.
#include "options/selecionar_qualidade.h"

#include "options/screen.h"
#include "persistence/save_controller.h"
#include "platform/engine/world.h"
#include "platform/ui/widgets.h"

namespace slammed {

using options_detail::CodigoValido;

namespace {

bool Ligado(const Ref<Toggle>& t) { return t && t->IsOn(); }

}  // namespace

void SelecionarQualidade::Start() {
  SaveController& save = options_detail::SaveControllerFor("SelecionarQualidade");
  Mostrar(options_detail::CodigoGuardado(save.GetQualidade(), 3, "quality"),
          options_detail::CodigoGuardado(save.GetResolucao(), 3, "resolution"));
}

void SelecionarQualidade::Update() {
  SaveController* save = SaveController::Instance();
  if (!save) return;
  // Only codes a panel can save are followed; a bad saved one was reported at start.
  const int q = save->GetQualidade(), r = save->GetResolucao();
  if ((q != qualidade.qualidadeSelecionado && CodigoValido(q)) || (r != resolucao.resolucaoSelecionado && CodigoValido(r)))
    Mostrar(CodigoValido(q) ? q : qualidade.qualidadeSelecionado, CodigoValido(r) ? r : resolucao.resolucaoSelecionado);
}

void SelecionarQualidade::Mostrar(int codigoQualidade, int codigoResolucao) {
  qualidade.qualidadeSelecionado = codigoQualidade;
  resolucao.resolucaoSelecionado = codigoResolucao;
  const Ref<Toggle>* q[] = {&qualidade.baixa, &qualidade.media, &qualidade.alta, &qualidade.ultra};
  const Ref<Toggle>* r[] = {&resolucao.toggle360, &resolucao.toggle480, &resolucao.toggle720, &resolucao.toggle1080};
  // A code outside 0..3 leaves its group as it is. The chosen toggle goes on first, so a group
  // that may not be empty lets the others go off.
  auto mostrar = [](const Ref<Toggle>* const* grupo, int codigo) {
    if (!CodigoValido(codigo)) return;
    if (Toggle* t = grupo[codigo]->get()) t->SetIsOnWithoutNotify(true);
    for (int i = 0; i < 4; ++i)
      if (Toggle* t = grupo[i]->get(); t && i != codigo) t->SetIsOnWithoutNotify(false);
  };
  mostrar(q, codigoQualidade);
  mostrar(r, codigoResolucao);
}

void SelecionarQualidade::SetQualidade() {
  SaveController& save = options_detail::SaveControllerFor("SelecionarQualidade");
  const Ref<Toggle>* q[] = {&qualidade.baixa, &qualidade.media, &qualidade.alta, &qualidade.ultra};
  for (int code = 0; code < 4; ++code) {
    if (!Ligado(*q[code])) continue;
    options_detail::DefinirQualidade(world(), code);
    save.SetQualidade(code);
  }
}

void SelecionarQualidade::SetResolucao() {
  SaveController& save = options_detail::SaveControllerFor("SelecionarQualidade");
  const Ref<Toggle>* r[] = {&resolucao.toggle360, &resolucao.toggle480, &resolucao.toggle720, &resolucao.toggle1080};
  for (int code = 0; code < 4; ++code) {
    if (!Ligado(*r[code])) continue;
    save.SetResolucao(code);
    options_detail::AplicarCodigoResolucao(world(), code);
  }
}

}  // namespace slammed
