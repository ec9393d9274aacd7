// SelecionarQualidade: the toggle panel for graphics quality and fixed screen resolutions.
#pragma once

#include <cstdint>

#include "platform/engine/component.h"
#include "platform/engine/ref.h"

namespace slammed {

class Toggle;

// Shares the saved quality and resolution codes with the options screen and its rule: a
// resolution code is a share of the native size (OpceosController::TamanhoResolucao). An unset
// toggle counts as off.
class SelecionarQualidade : public Component {
 public:
  struct ResolucaoGame {
    std::int32_t resolucaoSelecionado = 0;
    Ref<Toggle> toggle360;
    Ref<Toggle> toggle480;
    Ref<Toggle> toggle720;
    Ref<Toggle> toggle1080;
  };
  struct QualidadeGame {
    std::int32_t qualidadeSelecionado = 0;
    Ref<Toggle> baixa;
    Ref<Toggle> media;
    Ref<Toggle> alta;
    Ref<Toggle> ultra;
  };

  // Shows the saved codes (the matching toggles on, the others off) without notifying anyone:
  // opening the panel changes and stores nothing.
  void Start() override;
  // Follows the saved codes, so a choice made on the options screen's buttons shows here too.
  void Update() override;

  // ---- scene bindings (the toggles' change events) ----
  // Every toggle that is on is applied and saved in turn, so the last one on stays.
  void SetQualidade();
  void SetResolucao();

  ResolucaoGame resolucao;
  QualidadeGame qualidade;

 private:
  void Mostrar(int codigoQualidade, int codigoResolucao);
};

}  // namespace slammed
