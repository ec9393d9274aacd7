// SelecionarQualidade: the toggle panel for graphics quality and fixed screen resolutions.
#pragma once

#include <cstdint>

#include "platform/engine/component.h"
#include "platform/engine/ref.h"

namespace slammed {

class Toggle;

// Shares the saved quality and resolution codes with the options screen, but sets fixed
// landscape sizes. An unset toggle counts as off.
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

  // Width and height by resolution code.
  static constexpr int kLargura[] = {640, 800, 1280, 1920};
  static constexpr int kAltura[] = {360, 480, 720, 1080};

  // Switches the saved codes' toggles on, notifying their listeners as a tap would.
  void Start() override;

  // ---- scene bindings (the toggles' change events) ----
  // Every toggle that is on is applied and saved in turn, so the last one on stays.
  void SetQualidade();
  void SetResolucao();

  ResolucaoGame resolucao;
  QualidadeGame qualidade;
};

}  // namespace slammed
