// VehicleRegistry: the vehicle kit's scene manager (player vehicle, cameras) and its global settings.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/ref.h"
#include "platform/vehicle/vehicle_rig.h"

namespace slammed {

class ChaseCamera;

// The on-screen driving controls the kit shows (a global setting, like the driving behaviour).
enum class ControlMode { TouchButtons = 0, Tilt = 1, SteeringWheel = 2, Joystick = 3 };

// The kit-wide settings, shared by every scene of the process (they are not scene data).
struct VehicleKitSettings {
  ControlMode controlMode = ControlMode::TouchButtons;
  std::vector<DrivingBehaviour> behaviours = DefaultBehaviours();
  int selectedBehaviour = 0;
  // While false every rig drives with its own behaviour; selecting a preset switches this on.
  bool overrideBehaviour = false;

  static std::vector<DrivingBehaviour> DefaultBehaviours();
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

  // ---- global settings ----
  static VehicleKitSettings& Settings();
  // Restores the defaults (tests and a new game session).
  static void ResetSettings();

  static ControlMode GetControlMode() { return Settings().controlMode; }
  static void SetControlMode(ControlMode mode) { Settings().controlMode = mode; }
  // Codes 0 touch buttons, 1 tilt, 2 steering wheel, 3 joystick; any other code is ignored
  // (returns false).
  static bool SetControlMode(int code);

  // Selects preset `index` and switches presets on for every car. An index outside the presets is
  // ignored (returns false).
  static bool SelectBehaviour(int index);
  // The selected preset while presets are on, else nullptr (each rig drives with its own).
  static const DrivingBehaviour* PresetInEffect();

 private:
  friend void RegisterVehicleTypes();

  Ref<VehicleRig> player_;
  mutable Ref<ChaseCamera> camera_;
  Ref<GameObject> mainCamera_;
};

}  // namespace slammed
