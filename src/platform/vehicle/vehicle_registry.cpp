// VehicleRegistry: finds or creates the scene's registry and keeps the kit-wide settings.
#include "platform/vehicle/vehicle_registry.h"

#include "platform/core/errors.h"
#include "platform/engine/singleton.h"
#include "platform/engine/world.h"
#include "platform/vehicle/chase_camera.h"

namespace slammed {

std::vector<DrivingBehaviour> VehicleKitSettings::DefaultBehaviours() {
  return {
      {.name = "Simulator", .lateralGrip = 1.0f, .steerRate = 3.0f, .highSpeedSteerLimit = 0.7f, .tractionControl = false},
      {.name = "Arcade", .lateralGrip = 1.3f, .steerRate = 6.0f, .highSpeedSteerLimit = 0.5f, .tractionControl = true},
      {.name = "Drift", .lateralGrip = 0.8f, .steerRate = 5.0f, .highSpeedSteerLimit = 0.4f, .tractionControl = false},
  };
}

VehicleRegistry& VehicleRegistry::Instance() {
  if (VehicleRegistry* found = SceneSingleton<VehicleRegistry>::Instance()) return *found;
  World* world = World::Current();
  if (!world) throw GameError("the vehicle registry needs a world");
  if (!world->ActiveScene()) throw GameError("the vehicle registry needs a loaded scene");
  GameObject& object = world->CreateObject("VehicleRegistry");
  VehicleRegistry& created = object.AddComponent<VehicleRegistry>();
  SceneSingleton<VehicleRegistry>::CacheInstance(&created);
  return created;
}

VehicleRegistry* VehicleRegistry::Existing() { return SceneSingleton<VehicleRegistry>::Instance(); }

void VehicleRegistry::RegisterPlayerVehicle(const Ref<VehicleRig>& rig) {
  player_ = rig;
  if (!rig) return;
  if (ChaseCamera* camera = ActivePlayerCamera()) camera->SetTarget(&rig->gameObject());
}

void VehicleRegistry::DeregisterPlayerVehicle() { player_ = nullptr; }

ChaseCamera* VehicleRegistry::ActivePlayerCamera() const {
  if (!camera_)
    if (World* w = World::Current()) camera_ = w->FindObjectOfType<ChaseCamera>();
  return camera_.get();
}

GameObject* VehicleRegistry::ActiveMainCamera() const {
  if (GameObject* set = mainCamera_.get()) return set;
  ChaseCamera* camera = ActivePlayerCamera();
  return camera ? &camera->gameObject() : nullptr;
}

VehicleKitSettings& VehicleRegistry::Settings() {
  static VehicleKitSettings settings;
  return settings;
}

void VehicleRegistry::ResetSettings() { Settings() = VehicleKitSettings{}; }

bool VehicleRegistry::SetControlMode(int code) {
  if (code < 0 || code > 3) return false;
  Settings().controlMode = static_cast<ControlMode>(code);
  return true;
}

bool VehicleRegistry::SelectBehaviour(int index) {
  VehicleKitSettings& s = Settings();
  if (index < 0 || index >= static_cast<int>(s.behaviours.size())) return false;
  s.selectedBehaviour = index;
  s.overrideBehaviour = true;
  return true;
}

const DrivingBehaviour* VehicleRegistry::PresetInEffect() {
  const VehicleKitSettings& s = Settings();
  if (!s.overrideBehaviour) return nullptr;
  if (s.selectedBehaviour < 0 || s.selectedBehaviour >= static_cast<int>(s.behaviours.size())) return nullptr;
  return &s.behaviours[static_cast<std::size_t>(s.selectedBehaviour)];
}

}  // namespace slammed
