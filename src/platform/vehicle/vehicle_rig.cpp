// VehicleRig: a flat-road driving model (longitudinal forces, kinematic steering, gearbox, boost, AI).
#include "platform/vehicle/vehicle_rig.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/errors.h"
#include "platform/core/prefetch.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/physics/physics_system.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehicle/vehicle_registry.h"

namespace slammed {

namespace {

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
  PlaceAnchors(0);
}

void VehicleRig::PlaceAnchors(float bottom) {
  float neutralRadius = 0;
  for (auto& w : def_.wheels) neutralRadius += std::max(kMinRadius, FiniteOr(w.radius, kMinRadius)) / kWheelCount;
  bodyBottom_ = bottom;
  anchorHeight_ = bottom + neutralRadius - RestCompression() + def_.scrapeHeight;
}

float VehicleRig::RestCompression() const { return kGravity / (4 * std::max(1.0f, def_.suspensionStiffness)); }

float VehicleRig::DrivenRadius() const {
  float radius = 0;
  int driven = 0;
  for (auto& w : wheels_)
    if (w.driven) {
      radius += w.radius;
      ++driven;
    }
  return driven ? radius / static_cast<float>(driven) : wheels_[kRearLeft].radius;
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

void VehicleRig::SetRubCompression(int index, float metres) {
  CheckWheel(index);
  wheels_[index].rubCompression = std::isnan(metres) ? std::numeric_limits<float>::infinity() : metres;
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

float VehicleRig::SpeedKmh() const { return MsToKmh(std::fabs(speed_)); }

float VehicleRig::RideHeight() const {
  float sum = 0;
  for (auto& w : wheels_) sum += w.suspensionDistance;
  return sum / kWheelCount;
}

const DrivingBehaviour& VehicleRig::Behaviour() const {
  if (const auto* kit = world().FindService<VehicleKitSettings>())
    if (const DrivingBehaviour* preset = kit->PresetInEffect()) return *preset;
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
  lastSpeed_ = 0;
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
  // On the physics step the body falls onto its springs; on the flat road the rig carries it.
  if (Rigidbody* body = body_.get()) body->SetUseGravity(static_cast<bool>(world().FindService<PhysicsSystem>()));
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
  float desired = std::atan2(to.x, to.z) * kRadToDeg;
  float error = WrapDegrees(desired - heading_);
  in.steer = std::clamp(error / std::max(1.0f, def_.maxSteerAngle), -1.0f, 1.0f);

  float v = std::fabs(speed_);
  float target = wps[waypoint_].targetSpeed;
  // A waypoint far off the heading needs a slow, tight turn.
  if (std::fabs(error) > 45) target = std::min(target, 30.0f);

  // Brake zones: inside one, keep to its speed; ahead of one, brake so as to enter at its speed.
  Vec3 fwd{std::sin(heading_ * kDegToRad), 0, std::cos(heading_ * kDegToRad)};
  for (const BrakeZone& z : path_.brakeZones) {
    Vec3 toZone = flat(z.center - pos);
    float d = toZone.Magnitude();
    if (d <= z.radius) {
      target = std::min(target, z.targetSpeed);
      continue;
    }
    if (toZone.Dot(fwd) <= 0) continue;
    float vz = KmhToMs(std::max(0.0f, z.targetSpeed));
    if (v <= vz) continue;
    float brakingDistance = (v * v - vz * vz) / (2 * std::max(0.1f, def_.aiBrakeDeceleration));
    // A short margin for the time the brakes take to bite.
    if (d - z.radius <= brakingDistance + v * 0.3f) target = std::min(target, z.targetSpeed);
  }
  aiTarget_ = target;

  float err = target - MsToKmh(v);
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
  // The gear ratios and the AI's path lie elsewhere on the heap: ask for them while the car is
  // sensed, so the gearbox and the AI find them in the cache.
  Prefetch(def_.gearRatios.data());
  if (ai_ && !path_.waypoints.empty()) {
    const int last = static_cast<int>(path_.waypoints.size()) - 1;
    Prefetch(path_.waypoints.data() + std::clamp(waypoint_, 0, last));
    Prefetch(path_.brakeZones.data(), std::min<std::size_t>(path_.brakeZones.size() * sizeof(BrakeZone), 256));
  }
  Rigidbody* body = body_.get();
  if (body && !body->IsActiveAndEnabled()) body = nullptr;
  // A kinematic body is held by someone else (the car on display): the engine still revs, the car
  // does not move.
  // A car on its roof has no wheel on the road and does not move by itself either.
  bool held = (body && body->IsKinematic()) || UpsideDown();
  // With a physics step running in this world the body moves the car; otherwise the rig does.
  bool physicsMoves = body && !held && world().FindService<PhysicsSystem>();

  Sense(held);
  if (ai_) RunAi();
  if (!engineRunning_) inputs_.throttle = 0;

  Pedals pedals = ReadPedals();
  ShiftGears(pedals);
  Loads loads = AxleLoads();
  float driveForce = LimitTraction(EngineForce(pedals, dt, held), loads);
  if (physicsMoves) DriveOnPhysics(driveForce, pedals, loads, dt, *body);
  else DriveFlat(driveForce, pedals, loads, dt, held, body, false);
  TurnWheels(dt);
}

bool VehicleRig::UpsideDown() const { return gameObject().Rotation().Rotate({0, 1, 0}).y < 0; }

// Heading and speed as the car stands: from the body when it has one (a respawn stops it, a hit
// slows it), else the rig's own.
void VehicleRig::Sense(bool held) {
  GameObject& obj = gameObject();
  heading_ = obj.Rotation().YawDegrees();
  Rigidbody* body = body_.get();
  if (body && body->IsActiveAndEnabled() && !held) {
    Vec3 fwd = obj.Forward();
    speed_ = FiniteOr(body->Velocity().Dot(Vec3{fwd.x, 0, fwd.z}.Normalized()), 0);
  }
  if (held) speed_ = 0;
}

VehicleRig::Pedals VehicleRig::ReadPedals() const {
  Pedals p;
  p.throttle = Clamp01(inputs_.throttle);
  p.brake = Clamp01(inputs_.brake);
  p.steer = ClampSigned(inputs_.steer);
  p.handbrake = Clamp01(inputs_.handbrake);
  p.boost = Clamp01(inputs_.boost);
  p.clutch = Clamp01(inputs_.clutch);
  return p;
}

// Reverse: the brake pedal held at a standstill engages reverse, where it drives the car
// backwards and the throttle brakes; the throttle at a standstill goes back to first. Forward
// gears shift on engine speed; the engine speed follows the wheels, or the slipping clutch.
void VehicleRig::ShiftGears(Pedals& p) {
  if (gear_ > 0 && p.brake > 0 && p.throttle == 0 && speed_ < kStoppedSpeed) gear_ = -1;
  else if (gear_ < 0 && p.throttle > 0 && speed_ > -kStoppedSpeed) gear_ = 1;
  p.drive = gear_ > 0 ? p.throttle : p.brake;
  p.braking = gear_ > 0 ? p.brake : p.throttle;
  if (!engineRunning_) p.drive = 0;
  p.drive *= 1 - p.clutch;

  const float radius = DrivenRadius();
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
  wheelEngineRpm_ = engineFromWheels(gear_);
  if (engineRunning_) {
    // The clutch slips at low speed, letting the engine run above what the wheels turn it at.
    float slip = def_.idleRpm + std::max(p.drive, p.throttle * p.clutch) * (def_.clutchSlipRpm - def_.idleRpm);
    rpm_ = std::max(wheelEngineRpm_, slip);
  } else {
    rpm_ = 0;
  }
}

// Engine force at the road, faded out over the last 250 rpm before the redline (the limiter);
// boost adds to it while there is some left, and refills after a pause.
float VehicleRig::EngineForce(const Pedals& p, float dt, bool held) {
  const float ratio = GearRatio(gear_) * def_.finalDrive;
  float limiter = std::clamp((def_.redlineRpm - wheelEngineRpm_) / 250.0f, 0.0f, 1.0f);
  float torque = def_.maxTorque * EngineTorqueShare(std::min(rpm_, def_.redlineRpm)) * limiter;
  float force = p.drive * torque * ratio / DrivenRadius() * DriveEfficiency(def_, drive_);

  boostActive_ = p.boost > 0 && boostAmount_ > 0 && p.drive > 0 && gear_ > 0 && !held;
  if (boostActive_) {
    force *= 1 + def_.boostForceShare * p.boost;
    boostAmount_ = std::max(0.0f, boostAmount_ - boostConsumption_ * p.boost * dt);
    boostIdle_ = 0;
  } else {
    boostIdle_ += dt;
    if (boostIdle_ >= def_.boostRegenerateDelay && def_.boostRegenerateTime > 0)
      boostAmount_ = std::min(def_.boostCapacity, boostAmount_ + def_.boostCapacity / def_.boostRegenerateTime * dt);
  }
  return force;
}

// Load moves to the rear axle under acceleration (from the last step, to keep the step explicit).
VehicleRig::Loads VehicleRig::AxleLoads() const {
  const float m = std::max(1.0f, def_.mass);
  const float weight = m * kGravity;
  float transfer = m * accel_ * def_.centerOfMassHeight / std::max(0.1f, def_.wheelbase);
  Loads l;
  l.front = std::clamp(weight * def_.frontWeightShare - transfer, 0.0f, weight);
  l.rear = weight - l.front;
  l.driven = drive_ == DriveWheels::Front ? l.front : drive_ == DriveWheels::Rear ? l.rear : weight;
  return l;
}

// The driven axle passes on no more than its grip. Past it the wheels spin: without traction
// control the car loses up to a fifth of the grip, more the harder the wheels are overdriven.
float VehicleRig::LimitTraction(float driveForce, const Loads& loads) {
  float traction = def_.tyreGrip * loads.driven;
  tractionLimited_ = driveForce > traction;
  if (!tractionLimited_) return driveForce;
  float over = std::min(1.0f, (driveForce - traction) / std::max(1.0f, traction));
  return Behaviour().tractionControl ? traction : traction * (1 - 0.2f * over);
}

// The wheels turn toward the asked angle at the behaviour's rate; less angle at speed.
void VehicleRig::SteerWheels(float steer, float speed, float dt) {
  const DrivingBehaviour& behaviour = Behaviour();
  float steerLimit = 1 - behaviour.highSpeedSteerLimit * std::min(1.0f, MsToKmh(std::fabs(speed)) / 180.0f);
  float targetAngle = steer * def_.maxSteerAngle * steerLimit;
  float maxMove = behaviour.steerRate * def_.maxSteerAngle * dt;
  steerAngle_ += std::clamp(targetAngle - steerAngle_, -maxMove, maxMove);
}

void VehicleRig::DriveFlat(float driveForce, const Pedals& p, const Loads& loads, float dt, bool held, Rigidbody* body,
                           bool) {
  GameObject& obj = gameObject();
  const float m = std::max(1.0f, def_.mass);
  const float weight = m * kGravity;
  // Resistances, all against the motion: air, rolling, brakes, and the body scraping the road at
  // corners whose ride height is below scrapeHeight.
  float v = speed_;
  float resist = def_.dragCoefficient * v * v + def_.rollingResistance * weight;
  for (int i = 0; i < kWheelCount; ++i) {
    auto& w = wheels_[i];
    float cornerLoad = (i < 2 ? loads.front : loads.rear) / 2;
    w.scraping = w.suspensionDistance < def_.scrapeHeight;
    if (w.scraping)
      resist += def_.scrapeFriction * cornerLoad * (def_.scrapeHeight - w.suspensionDistance) / def_.scrapeHeight;
    w.localCenter = WheelAnchor(i) - Vec3{0, w.suspensionDistance, 0};
    w.compression = 0;
    w.grounded = true;
    // On a flat road the spring stays at rest: only a tyre that touches at rest rubs.
    w.rubbing = w.rubCompression <= 0;
    w.scraping = w.scraping || w.rubbing;
  }
  float brakeForce = (p.braking * def_.brakeDeceleration + p.handbrake * def_.handbrakeDeceleration) * m;
  resist += std::min(brakeForce, def_.tyreGrip * weight);

  float newSpeed = v + (gear_ > 0 ? driveForce : -driveForce) / m * dt;
  float resistDv = resist / m * dt;
  // Resistances stop the car; they never push it the other way.
  if (newSpeed > 0) newSpeed = std::max(0.0f, newSpeed - resistDv);
  else if (newSpeed < 0) newSpeed = std::min(0.0f, newSpeed + resistDv);
  if (held) newSpeed = 0;

  SteerWheels(p.steer, newSpeed, dt);
  // Kinematic turning, capped by the tyres' lateral grip.
  float yawRate = newSpeed * std::tan(steerAngle_ * kDegToRad) / std::max(0.1f, def_.wheelbase);
  float lateralLimit = def_.tyreGrip * Behaviour().lateralGrip * kGravity;
  if (std::fabs(newSpeed) > 0.1f) {
    float maxYaw = lateralLimit / std::fabs(newSpeed);
    yawRate = std::clamp(yawRate, -maxYaw, maxYaw);
  }
  accel_ = (newSpeed - v) / dt;
  speed_ = newSpeed;
  if (held) return;

  float newHeading = heading_ + yawRate * kRadToDeg * dt;
  Vec3 newFwd{std::sin(newHeading * kDegToRad), 0, std::cos(newHeading * kDegToRad)};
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

void VehicleRig::TurnWheels(float dt) {
  for (auto& w : wheels_) {
    w.steerAngle = w.steered ? steerAngle_ : 0;
    w.rpm = speed_ / (2 * kPi * w.radius) * 60;
    w.spinAngle = std::fmod(w.spinAngle + w.rpm * 6 * dt, 360.0f);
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
