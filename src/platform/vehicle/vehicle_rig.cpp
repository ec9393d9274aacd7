// VehicleRig: a flat-road driving model (longitudinal forces, kinematic steering, gearbox, boost, AI).
#include "platform/vehicle/vehicle_rig.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/errors.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/physics/physics_system.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehicle/vehicle_registry.h"

namespace slammed {

namespace {

constexpr float kGravity = 9.81f;
constexpr float kPi = 3.14159265358979323846f;
constexpr float kMinRadius = 0.05f;
constexpr float kMinSuspension = 0.05f;
// Below this speed (m/s) the car counts as stopped for the reverse-gear logic.
constexpr float kStoppedSpeed = 0.5f;

float Clamp01(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }
float ClampSigned(float v) { return std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f; }
float FiniteOr(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

// Angle in (-180, 180].
float WrapDegrees(float d) {
  d = std::fmod(d, 360.0f);
  if (d > 180) d -= 360;
  if (d <= -180) d += 360;
  return d;
}

float DriveEfficiency(const VehicleRigDef& def, DriveWheels drive) {
  switch (drive) {
    case DriveWheels::Front: return def.frontDriveEfficiency;
    case DriveWheels::Rear: return def.rearDriveEfficiency;
    case DriveWheels::All: return def.allDriveEfficiency;
  }
  return def.rearDriveEfficiency;
}

void CheckWheel(int index) {
  if (index < 0 || index >= kWheelCount)
    throw IndexOutOfRangeError("wheel " + std::to_string(index) + " of a rig with 4 wheels");
}

}  // namespace

VehicleRig::VehicleRig(VehicleRigDef def) : def_(std::move(def)) { ApplyDef(); }

void VehicleRig::ApplyDef() {
  if (def_.gearRatios.empty()) def_.gearRatios.push_back(1.0f);
  for (int i = 0; i < kWheelCount; ++i) {
    auto& w = wheels_[i];
    w = PhysicsWheel{};
    w.radius = std::max(kMinRadius, FiniteOr(def_.wheels[i].radius, kMinRadius));
    w.suspensionDistance = std::max(kMinSuspension, FiniteOr(def_.wheels[i].suspensionDistance, kMinSuspension));
    w.camber = FiniteOr(def_.wheels[i].camber, 0);
    w.steered = i == kFrontLeft || i == kFrontRight;
  }
  drive_ = def_.driveWheels;
  ApplyDriveWheels();
  engineRunning_ = def_.engineRunningAtStart;
  boostConsumption_ = std::max(0.0f, FiniteOr(def_.boostConsumption, 0));
  boostAmount_ = std::max(0.0f, def_.boostCapacity);
  headlightColor_ = def_.headlightColor;
  ai_ = def_.aiControlled;
  rpm_ = engineRunning_ ? def_.idleRpm : 0;
}

const PhysicsWheel& VehicleRig::Wheel(int index) const {
  CheckWheel(index);
  return wheels_[index];
}

void VehicleRig::SetWheelRadius(int index, float radius) {
  CheckWheel(index);
  wheels_[index].radius = std::isfinite(radius) && radius > 0 ? std::max(kMinRadius, radius) : kMinRadius;
}

void VehicleRig::SetSuspensionDistance(int index, float distance) {
  CheckWheel(index);
  wheels_[index].suspensionDistance = std::isfinite(distance) && distance > 0 ? distance : kMinSuspension;
}

void VehicleRig::SetCamber(int index, float degrees) {
  CheckWheel(index);
  wheels_[index].camber = FiniteOr(degrees, 0);
}

void VehicleRig::SetDriveWheels(DriveWheels drive) {
  drive_ = drive;
  ApplyDriveWheels();
}

void VehicleRig::ApplyDriveWheels() {
  bool front = drive_ != DriveWheels::Rear;
  bool rear = drive_ != DriveWheels::Front;
  wheels_[kFrontLeft].driven = wheels_[kFrontRight].driven = front;
  wheels_[kRearLeft].driven = wheels_[kRearRight].driven = rear;
}

void VehicleRig::StartEngine() {
  if (engineRunning_) return;
  engineRunning_ = true;
  rpm_ = std::max(rpm_, def_.idleRpm);
}

void VehicleRig::KillEngine() {
  engineRunning_ = false;
  inputs_.throttle = 0;
}

void VehicleRig::SetBoostConsumption(float perSecond) { boostConsumption_ = std::max(0.0f, FiniteOr(perSecond, 0)); }

void VehicleRig::SetBoostAmount(float amount) {
  boostAmount_ = std::clamp(FiniteOr(amount, 0), 0.0f, std::max(0.0f, def_.boostCapacity));
}

void VehicleRig::SetInputs(const VehicleInputs& inputs) {
  int gear = inputs_.gear;
  inputs_ = inputs;
  inputs_.gear = gear;  // the gearbox owns the gear
}

void VehicleRig::SetAiPath(AiPath path) {
  path_ = std::move(path);
  waypoint_ = 0;
  laps_ = 0;
  aiFinished_ = false;
}

float VehicleRig::SpeedKmh() const { return std::fabs(speed_) * 3.6f; }

float VehicleRig::RideHeight() const {
  float sum = 0;
  for (auto& w : wheels_) sum += w.suspensionDistance;
  return sum / kWheelCount;
}

const DrivingBehaviour& VehicleRig::Behaviour() const {
  if (const DrivingBehaviour* preset = VehicleRegistry::PresetInEffect()) return *preset;
  return def_.behaviour;
}

float VehicleRig::GearRatio(int gear) const {
  if (gear < 0) return def_.reverseRatio;
  int i = std::clamp(gear, 1, GearCount()) - 1;
  return def_.gearRatios[static_cast<std::size_t>(i)];
}

// Torque as a share of maxTorque: straight lines idle -> peak -> redline; nothing past the redline.
float VehicleRig::EngineTorqueShare(float rpm) const {
  if (rpm <= def_.idleRpm) return def_.idleTorqueShare;
  if (rpm <= def_.peakTorqueRpm) {
    float t = (rpm - def_.idleRpm) / std::max(1.0f, def_.peakTorqueRpm - def_.idleRpm);
    return def_.idleTorqueShare + (1 - def_.idleTorqueShare) * t;
  }
  if (rpm <= def_.redlineRpm) {
    float t = (rpm - def_.peakTorqueRpm) / std::max(1.0f, def_.redlineRpm - def_.peakTorqueRpm);
    return 1 + (def_.redlineTorqueShare - 1) * t;
  }
  return 0;
}

void VehicleRig::ResetMotion() {
  speed_ = 0;
  accel_ = 0;
  gear_ = 1;
  inputs_.gear = 1;
  rpm_ = engineRunning_ ? def_.idleRpm : 0;
  for (auto& w : wheels_) w.rpm = 0;
  if (Rigidbody* body = body_.get()) {
    body->SetVelocity({});
    body->SetAngularVelocity({});
  }
}

void VehicleRig::FindBody() {
  if (!body_) body_ = gameObject().GetComponent<Rigidbody>();
  // The wheels carry the car's weight on a flat road, so the body does not fall.
  if (Rigidbody* body = body_.get()) body->SetUseGravity(false);
}

void VehicleRig::Awake() {
  // Scene fields land in the definition after construction; derive the live state again.
  ApplyDef();
  FindBody();
}

void VehicleRig::Start() {
  FindBody();
  heading_ = gameObject().Rotation().YawDegrees();
  if (waypointRoot_ && path_.waypoints.empty()) SetAiPath(CollectAiPath(*waypointRoot_));
}

void VehicleRig::Update() { Step(static_cast<float>(world().DeltaTime())); }

void VehicleRig::RunAi() {
  VehicleInputs in;
  in.gear = inputs_.gear;
  const auto& wps = path_.waypoints;
  Vec3 pos = gameObject().Position();
  // Stopping: brake while rolling, then hold the handbrake (the brake pedal at a standstill would
  // select reverse).
  auto stop = [&] {
    in.brake = std::fabs(speed_) >= kStoppedSpeed ? 1.0f : 0.0f;
    in.handbrake = 1;
    aiTarget_ = 0;
    inputs_ = in;
  };
  if (wps.empty() || aiFinished_) return stop();
  if (waypoint_ < 0 || waypoint_ >= static_cast<int>(wps.size())) waypoint_ = 0;

  auto flat = [](Vec3 v) { return Vec3{v.x, 0, v.z}; };
  Vec3 to = flat(wps[waypoint_].position - pos);
  if (to.Magnitude() <= def_.aiReachDistance) {
    if (waypoint_ + 1 < static_cast<int>(wps.size())) {
      ++waypoint_;
    } else if (path_.loop) {
      waypoint_ = 0;
      ++laps_;
    } else {
      aiFinished_ = true;
      return stop();
    }
    to = flat(wps[waypoint_].position - pos);
  }

  // Steer toward the waypoint: full lock once it is maxSteerAngle or more off the heading.
  float desired = std::atan2(to.x, to.z) * 180.0f / kPi;
  float error = WrapDegrees(desired - heading_);
  in.steer = std::clamp(error / std::max(1.0f, def_.maxSteerAngle), -1.0f, 1.0f);

  float v = std::fabs(speed_);
  float target = wps[waypoint_].targetSpeed;
  // A waypoint far off the heading needs a slow, tight turn.
  if (std::fabs(error) > 45) target = std::min(target, 30.0f);

  // Brake zones: inside one, keep to its speed; ahead of one, brake so as to enter at its speed.
  Vec3 fwd{std::sin(heading_ * kPi / 180), 0, std::cos(heading_ * kPi / 180)};
  for (const BrakeZone& z : path_.brakeZones) {
    Vec3 toZone = flat(z.center - pos);
    float d = toZone.Magnitude();
    if (d <= z.radius) {
      target = std::min(target, z.targetSpeed);
      continue;
    }
    if (toZone.Dot(fwd) <= 0) continue;
    float vz = std::max(0.0f, z.targetSpeed) / 3.6f;
    if (v <= vz) continue;
    float brakingDistance = (v * v - vz * vz) / (2 * std::max(0.1f, def_.aiBrakeDeceleration));
    // A short margin for the time the brakes take to bite.
    if (d - z.radius <= brakingDistance + v * 0.3f) target = std::min(target, z.targetSpeed);
  }
  aiTarget_ = target;

  float err = target - v * 3.6f;
  if (err >= 0) {
    in.throttle = std::clamp(err / 8.0f, 0.0f, 1.0f);
    // Boost on straights, and only when the tyres have grip to spare.
    in.boost = (err > def_.aiBoostMargin && std::fabs(in.steer) < 0.2f && !tractionLimited_) ? 1.0f : 0.0f;
  } else if (err < -1 && std::fabs(speed_) >= kStoppedSpeed) {
    in.brake = std::clamp(-err / 15.0f, 0.0f, 1.0f);
  }
  inputs_ = in;
}

void VehicleRig::Step(float dt) {
  if (!(dt > 0) || !std::isfinite(dt)) return;
  GameObject& obj = gameObject();
  Rigidbody* body = body_.get();
  if (body && !body->IsActiveAndEnabled()) body = nullptr;
  // A kinematic body is held by someone else (the car on display): the engine still revs, the car
  // does not move.
  bool held = body && body->IsKinematic();
  // With a physics step running in this world the body moves the car; otherwise the rig does.
  PhysicsSystem* physics = PhysicsSystem::Current();
  bool physicsMoves = body && !held && physics && &physics->GetWorld() == &world();

  heading_ = obj.Rotation().YawDegrees();
  // Pick up what others did to the body since the last step (a respawn stops it, a hit slows it).
  if (body && !held) {
    Vec3 fwd = obj.Forward();
    speed_ = FiniteOr(body->Velocity().Dot(Vec3{fwd.x, 0, fwd.z}.Normalized()), 0);
  }
  if (held) speed_ = 0;

  if (ai_) RunAi();
  if (!engineRunning_) inputs_.throttle = 0;

  const DrivingBehaviour& behaviour = Behaviour();
  const float m = std::max(1.0f, def_.mass);
  const float weight = m * kGravity;
  float throttle = Clamp01(inputs_.throttle);
  float brake = Clamp01(inputs_.brake);
  float steer = ClampSigned(inputs_.steer);
  float handbrake = Clamp01(inputs_.handbrake);
  float boostIn = Clamp01(inputs_.boost);
  float clutch = Clamp01(inputs_.clutch);

  // Reverse: the brake pedal held at a standstill engages reverse, where it drives the car
  // backwards and the throttle brakes; the throttle at a standstill goes back to first.
  if (gear_ > 0 && brake > 0 && throttle == 0 && speed_ < kStoppedSpeed) gear_ = -1;
  else if (gear_ < 0 && throttle > 0 && speed_ > -kStoppedSpeed) gear_ = 1;
  float drive = gear_ > 0 ? throttle : brake;
  float braking = gear_ > 0 ? brake : throttle;
  if (!engineRunning_) drive = 0;
  drive *= 1 - clutch;

  // Driven wheel radius (the mean of the driven wheels).
  float radius = 0;
  int driven = 0;
  for (auto& w : wheels_)
    if (w.driven) {
      radius += w.radius;
      ++driven;
    }
  radius = driven ? radius / driven : wheels_[kRearLeft].radius;

  auto engineFromWheels = [&](int gear) {
    float wheelRpm = std::fabs(speed_) / (2 * kPi * radius) * 60;
    return wheelRpm * GearRatio(gear) * def_.finalDrive;
  };
  if (gear_ > 0) {
    float e = engineFromWheels(gear_);
    // Shift up before the limiter at the latest: an engine whose redline lies below upshiftRpm
    // would otherwise sit on the limiter in first gear for good.
    float upshift = std::min(def_.upshiftRpm, def_.redlineRpm - 250.0f);
    if (e >= upshift && gear_ < GearCount()) ++gear_;
    else if (e < def_.downshiftRpm && gear_ > 1) --gear_;
  }
  inputs_.gear = gear_;
  const float ratio = GearRatio(gear_) * def_.finalDrive;
  const float wheelEngineRpm = engineFromWheels(gear_);
  if (engineRunning_) {
    // The clutch slips at low speed, letting the engine run above what the wheels turn it at.
    float slip = def_.idleRpm + std::max(drive, throttle * clutch) * (def_.clutchSlipRpm - def_.idleRpm);
    rpm_ = std::max(wheelEngineRpm, slip);
  } else {
    rpm_ = 0;
  }

  // Engine force at the road, faded out over the last 250 rpm before the redline (the limiter).
  float limiter = std::clamp((def_.redlineRpm - wheelEngineRpm) / 250.0f, 0.0f, 1.0f);
  float torque = def_.maxTorque * EngineTorqueShare(std::min(rpm_, def_.redlineRpm)) * limiter;
  float driveForce = drive * torque * ratio / radius * DriveEfficiency(def_, drive_);

  // Boost adds engine force while there is some left; it refills after a pause.
  boostActive_ = boostIn > 0 && boostAmount_ > 0 && drive > 0 && gear_ > 0 && !held;
  if (boostActive_) {
    driveForce *= 1 + def_.boostForceShare * boostIn;
    boostAmount_ = std::max(0.0f, boostAmount_ - boostConsumption_ * boostIn * dt);
    boostIdle_ = 0;
  } else {
    boostIdle_ += dt;
    if (boostIdle_ >= def_.boostRegenerateDelay && def_.boostRegenerateTime > 0)
      boostAmount_ = std::min(def_.boostCapacity, boostAmount_ + def_.boostCapacity / def_.boostRegenerateTime * dt);
  }

  // Grip: load moves to the rear axle under acceleration (from the last step, to keep the step
  // explicit), and the driven axle can pass on no more than its grip.
  float transfer = m * accel_ * def_.centerOfMassHeight / std::max(0.1f, def_.wheelbase);
  float frontLoad = std::clamp(weight * def_.frontWeightShare - transfer, 0.0f, weight);
  float rearLoad = weight - frontLoad;
  float drivenLoad = drive_ == DriveWheels::Front ? frontLoad : drive_ == DriveWheels::Rear ? rearLoad : weight;
  float traction = def_.tyreGrip * drivenLoad;
  // Past the grip the wheels spin: without traction control the car loses up to a fifth of the
  // grip, more the harder the wheels are overdriven.
  tractionLimited_ = driveForce > traction;
  if (tractionLimited_) {
    float over = std::min(1.0f, (driveForce - traction) / std::max(1.0f, traction));
    driveForce = behaviour.tractionControl ? traction : traction * (1 - 0.2f * over);
  }

  // Resistances, all against the motion: air, rolling, brakes, and the body scraping the road at
  // corners whose ride height is below scrapeHeight.
  float v = speed_;
  float resist = def_.dragCoefficient * v * v + def_.rollingResistance * weight;
  for (int i = 0; i < kWheelCount; ++i) {
    auto& w = wheels_[i];
    float cornerLoad = (i < 2 ? frontLoad : rearLoad) / 2;
    w.scraping = w.suspensionDistance < def_.scrapeHeight;
    if (w.scraping)
      resist += def_.scrapeFriction * cornerLoad * (def_.scrapeHeight - w.suspensionDistance) / def_.scrapeHeight;
  }
  float brakeForce = (braking * def_.brakeDeceleration + handbrake * def_.handbrakeDeceleration) * m;
  resist += std::min(brakeForce, def_.tyreGrip * weight);

  float newSpeed = v + (gear_ > 0 ? driveForce : -driveForce) / m * dt;
  float resistDv = resist / m * dt;
  // Resistances stop the car; they never push it the other way.
  if (newSpeed > 0) newSpeed = std::max(0.0f, newSpeed - resistDv);
  else if (newSpeed < 0) newSpeed = std::min(0.0f, newSpeed + resistDv);
  if (held) newSpeed = 0;

  // Steering: the wheels turn toward the asked angle at the behaviour's rate; less angle at speed.
  float kmh = std::fabs(newSpeed) * 3.6f;
  float steerLimit = 1 - behaviour.highSpeedSteerLimit * std::min(1.0f, kmh / 180.0f);
  float targetAngle = steer * def_.maxSteerAngle * steerLimit;
  float maxMove = behaviour.steerRate * def_.maxSteerAngle * dt;
  steerAngle_ += std::clamp(targetAngle - steerAngle_, -maxMove, maxMove);

  // Kinematic turning, capped by the tyres' lateral grip.
  float yawRate = newSpeed * std::tan(steerAngle_ * kPi / 180) / std::max(0.1f, def_.wheelbase);
  float lateralLimit = def_.tyreGrip * behaviour.lateralGrip * kGravity;
  if (std::fabs(newSpeed) > 0.1f) {
    float maxYaw = lateralLimit / std::fabs(newSpeed);
    yawRate = std::clamp(yawRate, -maxYaw, maxYaw);
  }

  accel_ = (newSpeed - v) / dt;
  speed_ = newSpeed;

  for (auto& w : wheels_) {
    w.steerAngle = w.steered ? steerAngle_ : 0;
    w.rpm = speed_ / (2 * kPi * w.radius) * 60;
    w.spinAngle = std::fmod(w.spinAngle + w.rpm * 6 * dt, 360.0f);
  }

  if (held) return;
  float newHeading = heading_ + yawRate * 180 / kPi * dt;
  Vec3 newFwd{std::sin(newHeading * kPi / 180), 0, std::cos(newHeading * kPi / 180)};
  if (physicsMoves) {
    // The physics step moves and turns the body at the start of the next frame.
    body->SetVelocity(newFwd * speed_);
    body->SetAngularVelocity({0, yawRate, 0});
  } else {
    // A car at rest keeps the transform it was given (a spawn point's rotation is left as placed).
    if (yawRate != 0) {
      heading_ = WrapDegrees(newHeading);
      obj.SetRotation(Quat::Yaw(heading_));
    }
    if (speed_ != 0) obj.SetPosition(obj.Position() + newFwd * (speed_ * dt));
    if (body) {
      body->SetVelocity(newFwd * speed_);
      body->SetAngularVelocity({0, yawRate, 0});
    }
  }
}

AiPath CollectAiPath(const GameObject& root, bool loop) {
  AiPath path;
  path.loop = loop;
  for (auto& child : root.Children())
    if (auto* wp = child->GetComponent<VehicleWaypoint>()) path.waypoints.push_back({child->Position(), wp->targetSpeed});
  if (World* w = World::Current())
    for (auto* z : w->FindObjectsOfType<VehicleBrakeZone>())
      if (z->IsActiveAndEnabled()) path.brakeZones.push_back({z->gameObject().Position(), z->radius, z->targetSpeed});
  return path;
}

}  // namespace slammed
