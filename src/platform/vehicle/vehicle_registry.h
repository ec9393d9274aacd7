// VehicleRegistry: the vehicle kit's scene manager (player vehicle, cameras) and the kit settings each world keeps.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/ref.h"
#include "platform/vehicle/vehicle_rig.h"

namespace slammed {

class ChaseCamera;
class World;

// The on-screen driving controls the kit shows (a kit setting, like the driving behaviour).
enum class ControlMode { TouchButtons = 0, Tilt = 1, SteeringWheel = 2, Joystick = 3 };

// The kit settings, a service of one world shared by all its scenes (they are not scene data); another
// world in the same process has its own.
struct VehicleKitSettings {
  ControlMode controlMode = ControlMode::TouchButtons;
  std::vector<DrivingBehaviour> behaviours = DefaultBehaviours();
  int selectedBehaviour = 0;
  // While false every rig drives with its own behaviour; selecting a preset switches this on.
  bool overrideBehaviour = false;

  static std::vector<DrivingBehaviour> DefaultBehaviours();

  // The world's settings, created with the defaults on first use.
  static VehicleKitSettings& Of(World& world);

  // Codes 0 touch buttons, 1 tilt, 2 steering wheel, 3 joystick; any other code is ignored
  // (returns false).
  bool SetControlMode(int code);
  // Selects preset `index` and switches presets on for every car of the world. An index outside the
  // presets is ignored (returns false).
  bool SelectBehaviour(int index);
  // The selected preset while presets are on, else nullptr (each rig drives with its own).
  const DrivingBehaviour* PresetInEffect() const;
};

class VehicleRegistry : public Component {
 public:
  // The scene's registry; creates one (an object "VehicleRegistry" in the active scene) when the
  // loaded scenes have none. Throws GameError when there is no world or no scene.
  static VehicleRegistry& Instance();
  // The scene's registry, or nullptr; never creates one.
  static VehicleRegistry* Existing();

  // ---- the player's vehicle and cameras (scene state) ----
  // Makes `rig` the active player vehicle and points the player camera at its object.
  void RegisterPlayerVehicle(const Ref<VehicleRig>& rig);
  void DeregisterPlayerVehicle();
  VehicleRig* ActivePlayerVehicle() const { return player_.get(); }

  // The chase camera; when none was set (or it was destroyed) the first one in the loaded scenes.
  ChaseCamera* ActivePlayerCamera() const;
  void SetPlayerCamera(const Ref<ChaseCamera>& camera) { camera_ = camera; }

  // The object of the camera that renders the view: the one set here, else the player camera's object.
  GameObject* ActiveMainCamera() const;
  void SetActiveMainCamera(const Ref<GameObject>& camera) { mainCamera_ = camera; }

 private:
  friend void RegisterVehicleTypes();

  Ref<VehicleRig> player_;
  mutable Ref<ChaseCamera> camera_;
  Ref<GameObject> mainCamera_;
};

}  // namespace slammed
