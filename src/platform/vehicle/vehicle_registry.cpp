// VehicleRegistry: finds or creates the scene's registry; the kit settings of each world.
#include "platform/vehicle/vehicle_registry.h"

#include "platform/core/errors.h"
#include "platform/engine/singleton.h"
#include "platform/engine/world.h"
#include "platform/vehicle/chase_camera.h"

namespace slammed {

// Keeps two kinds of shared state: a registry component found through the scene singleton, holding
// the player's vehicle and cameras, and a settings service held by each world. Camera lookups fall
// back from the main camera set to the chase camera, then to a search of the world. Rigs read the
// preset in effect while steering and working out grip, so a selection reaches them on their next
// step.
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
  // Both checks come before CreateObject, so a failed call leaves no object behind.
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
  // A null rig clears the player but leaves the camera on its old target.
  if (!rig) return;
  if (ChaseCamera* camera = ActivePlayerCamera()) camera->SetTarget(&rig->gameObject());
}

void VehicleRegistry::DeregisterPlayerVehicle() { player_ = nullptr; }

ChaseCamera* VehicleRegistry::ActivePlayerCamera() const {
  // The search result is kept in the mutable camera_; while none is found, each call searches
  // again.
  if (!camera_)
    if (World* w = World::Current()) camera_ = w->FindObjectOfType<ChaseCamera>();
  return camera_.get();
}

GameObject* VehicleRegistry::ActiveMainCamera() const {
  if (GameObject* set = mainCamera_.get()) return set;
  ChaseCamera* camera = ActivePlayerCamera();
  return camera ? &camera->gameObject() : nullptr;
}

VehicleKitSettings& VehicleKitSettings::Of(World& world) {
  if (VehicleKitSettings* found = world.FindService<VehicleKitSettings>()) return *found;
  return world.EmplaceService<VehicleKitSettings>();
}

bool VehicleKitSettings::SetControlMode(int code) {
  // The upper bound must match the last ControlMode value, Joystick = 3.
  if (code < 0 || code > 3) return false;
  controlMode = static_cast<ControlMode>(code);
  return true;
}

bool VehicleKitSettings::SelectBehaviour(int index) {
  if (index < 0 || index >= static_cast<int>(behaviours.size())) return false;
  selectedBehaviour = index;
  overrideBehaviour = true;
  return true;
}

const DrivingBehaviour* VehicleKitSettings::PresetInEffect() const {
  if (!overrideBehaviour) return nullptr;
  // The fields are public, so the index is checked again: index 2 with two presets left gives
  // nullptr, and rigs use their own behaviour.
  if (selectedBehaviour < 0 || selectedBehaviour >= static_cast<int>(behaviours.size())) return nullptr;
  // Points into the vector, so resizing behaviours can invalidate it.
  return &behaviours[static_cast<std::size_t>(selectedBehaviour)];
}

}  // namespace slammed
