// Registers the vehicle kit's components, their scene fields and handlers.
#include "platform/vehicle/types.h"

#include <string>

#include "platform/engine/registry.h"
#include "platform/vehicle/chase_camera.h"
#include "platform/vehicle/engine_sound.h"
#include "platform/vehicle/vehicle_registry.h"
#include "platform/vehicle/vehicle_rig.h"

namespace slammed {

// Written in content as "front", "rear" or "all".
template <>
struct FieldTraits<DriveWheels> {
  // The match is exact, case included. Any other value throws and leaves out unchanged.
  static void Read(DriveWheels& out, const Json& j, const RefResolver&) {
    if (j == "front") out = DriveWheels::Front;
    else if (j == "rear") out = DriveWheels::Rear;
    else if (j == "all") out = DriveWheels::All;
    else throw FieldError("expected \"front\", \"rear\" or \"all\"");
  }
  // The inverse of Read, so the words must stay the same in both. A value that is neither Front
  // nor Rear is written as "all".
  static Json Write(const DriveWheels& d) {
    return d == DriveWheels::Front ? "front" : d == DriveWheels::Rear ? "rear" : "all";
  }
};

// Written as {"radius": r, "suspensionDistance": s, "camber": c}; absent members keep their defaults.
template <>
struct FieldTraits<WheelDef> {
  static void Read(WheelDef& out, const Json& j, const RefResolver& r) {
    // Tested before the loop so that a number or an array gets a message naming the expected shape
    // rather than a complaint about an unknown setting.
    if (!j.is_object()) throw FieldError("expected a wheel {radius, suspensionDistance, camber}");
    // Filled separately and copied to out at the end, so a failure halfway leaves out untouched.
    // Absent members take WheelDef's defaults, not the values out held before.
    WheelDef w;
    for (auto& [key, value] : j.items()) {
      // Picks the member a key stands for. A new wheel setting needs a branch here and an entry in
      // Write, or data containing it is rejected.
      float* target = key == "radius" ? &w.radius
                      : key == "suspensionDistance" ? &w.suspensionDistance
                      : key == "camber" ? &w.camber
                                        : nullptr;
      // A misspelt key stops the load here instead of silently leaving the default in place.
      if (!target) throw FieldError("unknown wheel setting \"" + key + "\"");
      try {
        FieldTraits<float>::Read(*target, value, r);
      } catch (const FieldError& e) {
        // Thrown again with the key in front, so the message says which of the wheel's numbers was
        // wrong.
        throw FieldError(key + ": " + e.what());
      }
    }
    out = w;
  }
  static Json Write(const WheelDef& w) {
    return Json{{"radius", w.radius}, {"suspensionDistance", w.suspensionDistance}, {"camber", w.camber}};
  }
};

// The component classes name this function as a friend, which lets it take pointers to private
// members such as def_. The strings are the names scene data uses: a C++ member can be renamed
// without touching the data, but a string cannot.
void RegisterVehicleTypes() {
  // Repeated calls return before reaching the global registry, so each type is registered once per
  // process.
  static bool done = false;
  if (done) return;
  done = true;
  Registry& reg = Registry::Global();
  using D = VehicleRigDef;

  // Field with two member pointers reaches through def_ into the settings struct, while the form
  // with one, as for waypoints, binds a member of the component itself. The wheel and drive-wheel
  // fields rely on the FieldTraits specializations above, which C++ requires to be declared before
  // the use that would instantiate them.
  reg.Type<VehicleRig>("VehicleRig")
      .Field("mass", &VehicleRig::def_, &D::mass)
      .Field("wheelbase", &VehicleRig::def_, &D::wheelbase)
      .Field("tyreGrip", &VehicleRig::def_, &D::tyreGrip)
      .Field("dragCoefficient", &VehicleRig::def_, &D::dragCoefficient)
      .Field("wheels", &VehicleRig::def_, &D::wheels)
      .Field("trackWidth", &VehicleRig::def_, &D::trackWidth)
      .Field("scrapeHeight", &VehicleRig::def_, &D::scrapeHeight)
      .Field("suspensionStiffness", &VehicleRig::def_, &D::suspensionStiffness)
      .Field("suspensionCompressionDamping", &VehicleRig::def_, &D::suspensionCompressionDamping)
      .Field("suspensionReboundDamping", &VehicleRig::def_, &D::suspensionReboundDamping)
      .Field("suspensionTravel", &VehicleRig::def_, &D::suspensionTravel)
      .Field("rollInfluence", &VehicleRig::def_, &D::rollInfluence)
      .Field("bodyFriction", &VehicleRig::def_, &D::bodyFriction)
      .Field("driveWheels", &VehicleRig::def_, &D::driveWheels)
      .Field("idleRpm", &VehicleRig::def_, &D::idleRpm)
      .Field("redlineRpm", &VehicleRig::def_, &D::redlineRpm)
      .Field("maxTorque", &VehicleRig::def_, &D::maxTorque)
      .Field("gearRatios", &VehicleRig::def_, &D::gearRatios)
      .Field("finalDrive", &VehicleRig::def_, &D::finalDrive)
      .Field("maxSteerAngle", &VehicleRig::def_, &D::maxSteerAngle)
      .Field("boostCapacity", &VehicleRig::def_, &D::boostCapacity)
      .Field("boostConsumption", &VehicleRig::def_, &D::boostConsumption)
      .Field("boostRegenerateTime", &VehicleRig::def_, &D::boostRegenerateTime)
      .Field("aiControlled", &VehicleRig::def_, &D::aiControlled)
      .Field("engineRunningAtStart", &VehicleRig::def_, &D::engineRunningAtStart)
      .Field("headlightColor", &VehicleRig::def_, &D::headlightColor)
      .Field("waypoints", &VehicleRig::waypointRoot_)
      .Handler("StartEngine", &VehicleRig::StartEngine)
      .Handler("KillEngine", &VehicleRig::KillEngine)
      .Handler("SetEnabled", &Component::SetEnabled);

  reg.Type<VehicleWaypoint>("VehicleWaypoint").Field("targetSpeed", &VehicleWaypoint::targetSpeed);
  reg.Type<VehicleBrakeZone>("VehicleBrakeZone")
      .Field("targetSpeed", &VehicleBrakeZone::targetSpeed)
      .Field("radius", &VehicleBrakeZone::radius);

  // Registered by name alone: it offers no fields or handlers to scene data.
  reg.Type<VehicleRegistry>("VehicleRegistry");

  // snapOnNewTarget is not among the fields, so data cannot change it here. target may be left
  // out, in which case the camera follows the active player vehicle.
  reg.Type<ChaseCamera>("ChaseCamera")
      .Field("distance", &ChaseCamera::def_, &ChaseCameraDef::distance)
      .Field("height", &ChaseCamera::def_, &ChaseCameraDef::height)
      .Field("lookHeight", &ChaseCamera::def_, &ChaseCameraDef::lookHeight)
      .Field("followRate", &ChaseCamera::def_, &ChaseCameraDef::followRate)
      .Field("target", &ChaseCamera::target_)
      .Handler("SetEnabled", &Component::SetEnabled);

  // rig is optional, since Start searches this object and its ancestors when it is unset.
  reg.Type<RigEngineSource>("RigEngineSource").Field("rig", &RigEngineSource::rig_).Handler("SetEnabled", &Component::SetEnabled);
  // The SetEnabled handlers on the two sources let an event switch a note between rig and pedal,
  // because the synthesizer takes the first enabled source in component order.
  reg.Type<PedalEngineSource>("PedalEngineSource")
      .Field("pedal", &PedalEngineSource::pedal_)
      .Handler("SetEnabled", &Component::SetEnabled);

  // Hold takes the state as an argument. PointerDown and PointerUp take none, which matches events
  // without arguments such as those of PointerTrigger.
  reg.Type<RevPedal>("RevPedal")
      .Field("idleRpm", &RevPedal::def_, &RevPedalDef::idleRpm)
      .Field("maxRpm", &RevPedal::def_, &RevPedalDef::maxRpm)
      .Field("riseRate", &RevPedal::def_, &RevPedalDef::riseRate)
      .Field("fallRate", &RevPedal::def_, &RevPedalDef::fallRate)
      .Field("followPointer", &RevPedal::def_, &RevPedalDef::followPointer)
      .Handler("Hold", &RevPedal::Hold)
      .Handler("PointerDown", &RevPedal::PointerDown)
      .Handler("PointerUp", &RevPedal::PointerUp);

  reg.Type<EngineSoundListener>("EngineSoundListener");

  // The pitch limits, follow rate and minimum distance are not offered to data. cylinders,
  // brightness and roughness do not affect EngineSynth::Step; they are carried in Def() for a
  // mixer to read.
  reg.Type<EngineSynth>("EngineSynth")
      .Field("masterVolume", &EngineSynth::masterVolume_)
      .Field("listener", &EngineSynth::listener_)
      .Field("referenceRpm", &EngineSynth::def_, &EngineSynthDef::referenceRpm)
      .Field("idleVolume", &EngineSynth::def_, &EngineSynthDef::idleVolume)
      .Field("cylinders", &EngineSynth::def_, &EngineSynthDef::cylinders)
      .Field("brightness", &EngineSynth::def_, &EngineSynthDef::brightness)
      .Field("roughness", &EngineSynth::def_, &EngineSynthDef::roughness)
      .Handler("SetMasterVolume", &EngineSynth::SetMasterVolume)
      .Handler("SetEnabled", &Component::SetEnabled);

  // None of the TurboSoundDef settings are fields here. The synthesizer and rig are not either, as
  // Start finds them from the object's place in the hierarchy.
  reg.Type<TurboSound>("TurboSound")
      .Field("masterVolume", &TurboSound::masterVolume_)
      .Handler("SetMasterVolume", &TurboSound::SetMasterVolume)
      .Handler("SetEnabled", &Component::SetEnabled);
}

}  // namespace slammed
