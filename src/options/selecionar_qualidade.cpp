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
  qualidade.qualidadeSelecionado = save.GetQualidade();
  resolucao.resolucaoSelecionado = save.GetResolucao();
  const Ref<Toggle>* q[] = {&qualidade.baixa, &qualidade.media, &qualidade.alta, &qualidade.ultra};
  const Ref<Toggle>* r[] = {&resolucao.toggle360, &resolucao.toggle480, &resolucao.toggle720, &resolucao.toggle1080};
  if (CodigoValido(qualidade.qualidadeSelecionado))
    if (Toggle* t = q[qualidade.qualidadeSelecionado]->get()) t->SetIsOn(true);
  if (CodigoValido(resolucao.resolucaoSelecionado))
    if (Toggle* t = r[resolucao.resolucaoSelecionado]->get()) t->SetIsOn(true);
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
    options_detail::DefinirResolucao(world(), kLargura[code], kAltura[code]);
  }
}

}  // namespace slammed
