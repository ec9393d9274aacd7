// LensFlareGiroFlex: the light-bar flare's brightness, refreshed from its distance to the main camera.
#include "car/lens_flare_giro_flex.h"

#include <limits>

#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/vehicle/vehicle_registry.h"

namespace slammed {

void LensFlareGiroFlex::Update() {
  // A rate of 0 or less never refreshes (the interval is endless), rather than dividing by zero.
  const float intervalo = refreshRate > 0 ? 1.0f / static_cast<float>(refreshRate) : std::numeric_limits<float>::infinity();
  if (refreshTimer > intervalo) {
    refreshTimer = 0;
    // Cameras are compared by name: a scene change brings a new camera object of the same name.
    VehicleRegistry* registro = VehicleRegistry::Existing();
    GameObject* ativa = registro ? registro->ActiveMainCamera() : nullptr;
    if (ativa && (!mainCamera || mainCamera->gameObject().Name() != ativa->Name()))
      mainCamera = ativa->GetComponent<Camera>();
    if (!mainCamera) return;  // no camera this frame; the timer stays 0
    const float d = Vec3::Distance(gameObject().Position(), mainCamera->gameObject().Position());
    // At the camera itself the brightness would be endless; keep the last one.
    if (d > 0) {
      finalFlareBrightness = ((4 / d) * flareBrightness * 0.99f) / 3;
      lensFlare->SetBrightness(finalFlareBrightness);
    }
  }
  refreshTimer += static_cast<float>(world().DeltaTime());
}

}  // namespace slammed
