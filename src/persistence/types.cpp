// Registry entries of the persistence subsystem: the save controller's scene settings and handlers.
#include "persistence/types.h"

#include "persistence/save_controller.h"
#include "platform/engine/registry.h"

namespace slammed {

// The car link `carro` is not a content field: the menu and the race hook set it at run time,
// and resolving it from content would make persistence depend on the car library.
void RegisterPersistenceTypes() {
  Registry::Global()
      .Type<SaveController>("SaveController")
      .Field("retrovisorFake", &SaveController::retrovisorFake)
      .Field("retrovisorRealista", &SaveController::retrovisorRealista)
      // The one-argument setters, for the option screens' controls.
      .Handler("SetModeGame", &SaveController::SetModeGame)
      .Handler("SetCarroEscolhido", &SaveController::SetCarroEscolhido)
      .Handler("SetQualidade", &SaveController::SetQualidade)
      .Handler("SetResolucao", &SaveController::SetResolucao)
      .Handler("SetControles", &SaveController::SetControles)
      .Handler("SetAcelerador", &SaveController::SetAcelerador)
      .Handler("SetCambioManual", &SaveController::SetCambioManual)
      .Handler("SetShowFPS", &SaveController::SetShowFPS)
      .Handler("SetMotionBlur", &SaveController::SetMotionBlur)
      .Handler("SetAltoFalanteRealista", &SaveController::SetAltoFalanteRealista)
      .Handler("SetRetrovisoresRealistas", &SaveController::SetRetrovisoresRealistas)
      .Handler("SetVolumeRoncoCarro", &SaveController::SetVolumeRoncoCarro);
}

}  // namespace slammed
