// VehicleRig: the per-car driving controller: four physics wheels, drivetrain, boost, engine, inputs, AI.
#pragma once

#include <array>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/math.h"
#include "platform/engine/component.h"
#include "platform/engine/ref.h"

namespace slammed {

class Rigidbody;

// Which wheels the engine drives. The car's drive-type codes 1, 2, 3 map to Front, Rear, All.
enum class DriveWheels { Front, Rear, All };

// Wheel order everywhere in the kit.
inline constexpr int kFrontLeft = 0;
inline constexpr int kFrontRight = 1;
inline constexpr int kRearLeft = 2;
inline constexpr int kRearRight = 3;
inline constexpr int kWheelCount = 4;

// What the driver (a player's controls or the AI) asks for this frame. Out-of-range values are
// clamped when the rig reads them (throttle, brake, handbrake, boost, clutch 0..1; steer -1..1);
// a value that is not a number reads as 0. `gear` is what the rig's gearbox chose (read back).
struct VehicleInputs {
  float throttle = 0;
  float brake = 0;
  float steer = 0;
  float clutch = 0;  // 1 = fully disengaged; the gearbox is automatic, so drivers leave it at 0
  float handbrake = 0;
  float boost = 0;
  int gear = 1;  // -1 reverse, 1.. forward gears (state the rig writes, not an input)
};

// Settings of one physics wheel.
struct WheelDef {
  float radius = 0.4015893f;          // metres
  float suspensionDistance = 0.4f;    // ride height: the suspension's rest length, metres
  float camber = 0;                   // degrees
};

// Live state of one physics wheel (settings, plus what the rig computes each step).
struct PhysicsWheel {
  float radius = 0.4015893f;
  float suspensionDistance = 0.4f;
  float camber = 0;
  bool driven = false;     // follows the rig's driven-wheels setting
  bool steered = false;    // the front pair steers
  float steerAngle = 0;    // degrees, positive to the right
  float spinAngle = 0;     // degrees, wraps at 360
  float rpm = 0;           // wheel revolutions per minute, signed like the car's speed
  bool scraping = false;   // the body touches the road at this corner, or the tyre rubs its arch
  // How far the spring may be pushed in past its rest under the car's weight before the tyre
  // touches its arch (m; the car's fitment sets it), and whether it touches now: a rubbing tyre
  // scrapes.
  float rubCompression = std::numeric_limits<float>::infinity();
  bool rubbing = false;
  // Where the suspension holds the wheel now: its centre in the car's local space, how far the
  // spring is pushed in from its rest length (m), and whether the tyre touches anything.
  Vec3 localCenter{};
  float compression = 0;
  bool grounded = true;
};

// How forgiving a car drives. Each rig has its own; a preset selected through the VehicleRegistry
// replaces it on every rig.
struct DrivingBehaviour {
  std::string name = "Standard";
  float lateralGrip = 1;             // multiplies the tyres' cornering grip
  float steerRate = 4;               // full steering-lock sweeps per second
  float highSpeedSteerLimit = 0.6f;  // share of the steering angle taken away at 180 km/h and above
  bool tractionControl = false;      // on: drive force never exceeds grip; off: spinning wheels lose up to 20 %
};

// One point of an AI path: the rig steers toward it and aims for its speed until it is reached.
struct Waypoint {
  Vec3 position{};
  float targetSpeed = 100;  // km/h
};

// A zone the AI must cross no faster than its speed: a disc (radius, metres) around its centre
// on the ground plane. The AI starts braking early enough to enter it at that speed.
struct BrakeZone {
  Vec3 center{};
  float radius = 10;
  float targetSpeed = 50;  // km/h
};

struct AiPath {
  std::vector<Waypoint> waypoints;
  std::vector<BrakeZone> brakeZones;
  bool loop = true;  // after the last waypoint go on with the first; otherwise stop there
};

// Everything that makes one car drive the way it does. Defaults give a 1200 kg rear-driven coupe
// that tops out near 235 km/h on the neutral tyre size.
struct VehicleRigDef {
  // Chassis.
  float mass = 1200;                  // kg
  float wheelbase = 2.5f;             // m, front axle to rear axle
  float centerOfMassHeight = 0.5f;    // m; with the wheelbase sets how much load moves back under acceleration
  float frontWeightShare = 0.55f;     // static share of the weight on the front axle
  float tyreGrip = 1.0f;              // tyre friction coefficient (longitudinal and lateral)
  float dragCoefficient = 0.39f;      // N per (m/s)^2: 0.5 * air density * drag area
  float rollingResistance = 0.015f;   // share of the weight
  // Below this ride height (m) the body touches the road. On the physics step the body's lowest
  // point is placed so (it then scrapes on its collider); without one, drag grows as the height
  // falls to 0.
  float scrapeHeight = 0.12f;
  float scrapeFriction = 0.35f;       // share of an axle's weight lost to scraping at height 0
  float trackWidth = 1.56f;           // m, between the left and right wheels
  // Suspension springs (on the physics step): stiffness per kilogram of car (N/m per kg), damping
  // per kilogram while compressing and while extending (N s/m per kg), and the travel either way
  // from the rest length (m; never more than the rest length, so a lowered car bottoms out sooner).
  float suspensionStiffness = 49;
  float suspensionCompressionDamping = 7;
  float suspensionReboundDamping = 4;
  float suspensionTravel = 0.3f;
  float rollInfluence = 0.1f;         // share of the tyres' side force that rolls the body
  float bodyFriction = 0.3f;          // the body scraping on the road, or against a barrier or a car
  std::array<WheelDef, kWheelCount> wheels{};
  DriveWheels driveWheels = DriveWheels::Rear;

  // Engine (a torque curve through three points, no torque above the redline).
  float idleRpm = 800;
  float peakTorqueRpm = 4500;
  float redlineRpm = 7000;
  float maxTorque = 320;              // N m at peakTorqueRpm
  float idleTorqueShare = 0.7f;       // torque at idle as a share of maxTorque
  float redlineTorqueShare = 0.8f;    // torque at the redline as a share of maxTorque
  float clutchSlipRpm = 2500;         // engine speed the clutch lets the engine reach at a standstill
  bool engineRunningAtStart = true;

  // Automatic gearbox.
  std::vector<float> gearRatios{3.3f, 2.2f, 1.6f, 1.25f, 1.05f};
  float reverseRatio = 3.0f;
  float finalDrive = 4.2f;
  float upshiftRpm = 6800;
  float downshiftRpm = 3200;
  float frontDriveEfficiency = 0.92f;  // share of engine force that reaches the road, per drive type
  float rearDriveEfficiency = 0.90f;
  float allDriveEfficiency = 0.85f;

  // Brakes and steering.
  float brakeDeceleration = 9.0f;     // m/s^2 at full brake, before the grip limit
  float handbrakeDeceleration = 4.0f; // m/s^2 at full handbrake
  float maxSteerAngle = 35;           // degrees at standstill

  // Boost (nitrous): an amount 0..boostCapacity spent at boostConsumption per second of full use.
  float boostCapacity = 100;
  float boostConsumption = 25;
  float boostForceShare = 0.5f;       // extra engine force while boosting, as a share of the engine's
  float boostRegenerateTime = 10;     // seconds to refill an empty tank, after boostRegenerateDelay unused
  float boostRegenerateDelay = 2;

  // AI.
  bool aiControlled = false;
  float aiReachDistance = 8;          // m: a waypoint this close counts as reached
  float aiBrakeDeceleration = 6.5f;   // m/s^2 the AI plans its braking with
  float aiBoostMargin = 40;           // km/h below target speed at which the AI uses boost on straights

  Color headlightColor = Color::White();
  DrivingBehaviour behaviour{};
};

// The driving model. Each step turns the inputs into a drive force (torque curve, automatic
// gearbox, driven-wheel radius, drive efficiency, boost) and caps it by the grip of the driven
// axle (load moves rearward under acceleration). Then:
//  - with a Rigidbody and the world's PhysicsSystem, the car is a raycast vehicle on the physics
//    step: four sprung wheels cast down from the body (rest length = suspension distance),
//    driven, braked and steered by the rig; air drag and rolling resistance push on the body; the
//    body collides with the world and the other cars, and scrapes when it touches the road. The
//    rig reads the body's motion back each step, so a respawn or a hit is picked up;
//  - without them, a car on a flat road: air drag, rolling resistance, brakes and scraping slow
//    it, kinematic steering capped by lateral grip turns it, and the rig moves the transform.
// A kinematic body holds the car still (the engine still revs).
class VehicleRig final : public Component {
 public:
  explicit VehicleRig(VehicleRigDef def = {});

  const VehicleRigDef& Def() const { return def_; }

  // ---- wheels (order FL, FR, RL, RR; IndexOutOfRangeError past 3) ----
  const PhysicsWheel& Wheel(int index) const;
  const std::array<PhysicsWheel, kWheelCount>& Wheels() const { return wheels_; }
  // A radius of 0 or less (or not a number) becomes 0.05, the smallest the rig accepts.
  void SetWheelRadius(int index, float radius);
  // A distance of 0 or less (or not a number) becomes 0.05.
  void SetSuspensionDistance(int index, float distance);
  void SetCamber(int index, float degrees);
  // Infinity (or not a number) for a tyre that never reaches its arch; below 0 it rubs at rest.
  void SetRubCompression(int index, float metres);

  // ---- drivetrain ----
  DriveWheels GetDriveWheels() const { return drive_; }
  void SetDriveWheels(DriveWheels drive);

  // ---- engine ----
  bool EngineRunning() const { return engineRunning_; }
  // Does nothing while the engine runs.
  void StartEngine();
  // The engine stops and the fuel input (throttle) is set to 0.
  void KillEngine();

  // ---- boost ----
  float BoostConsumption() const { return boostConsumption_; }
  void SetBoostConsumption(float perSecond);
  float BoostAmount() const { return boostAmount_; }
  void SetBoostAmount(float amount);  // clamped to 0..capacity
  bool BoostActive() const { return boostActive_; }

  // ---- lights ----
  Color HeadlightColor() const { return headlightColor_; }
  void SetHeadlightColor(Color c) { headlightColor_ = c; }

  // ---- driving ----
  // The inputs of a player-driven rig; an AI rig overwrites them with its own every step.
  void SetInputs(const VehicleInputs& inputs);
  const VehicleInputs& Inputs() const { return inputs_; }
  void SetThrottle(float v) { inputs_.throttle = v; }
  void SetBrake(float v) { inputs_.brake = v; }
  void SetSteer(float v) { inputs_.steer = v; }
  void SetHandbrake(float v) { inputs_.handbrake = v; }
  void SetBoost(float v) { inputs_.boost = v; }

  bool AiControlled() const { return ai_; }
  void SetAiControlled(bool ai) { ai_ = ai; }
  // Replaces the path and restarts it at waypoint 0. An AI rig without waypoints brakes to a stop.
  void SetAiPath(AiPath path);
  // Hands the path over (its storage, for a caller that fills a new one) and leaves none.
  AiPath ReleaseAiPath() { return std::exchange(path_, AiPath{}); }
  const AiPath& GetAiPath() const { return path_; }
  int AiWaypointIndex() const { return waypoint_; }
  // A path that does not loop is finished once its last waypoint was reached.
  bool AiFinished() const { return aiFinished_; }
  int AiLapsCompleted() const { return laps_; }
  // The speed the AI aimed for in its last step (km/h).
  float AiTargetSpeed() const { return aiTarget_; }

  // ---- what the car does (read by the sound kit, cameras, race kit, UI) ----
  // Signed along the car's heading: negative while reversing.
  float ForwardSpeed() const { return speed_; }           // m/s
  float SpeedKmh() const;                                 // |speed| in km/h
  // The car's up points below the horizon: its wheels are off the road, so it does not drive.
  bool UpsideDown() const;
  float EngineRpm() const { return rpm_; }
  int Gear() const { return gear_; }                      // -1 reverse, 1.. forward
  int GearCount() const { return static_cast<int>(def_.gearRatios.size()); }
  float Acceleration() const { return accel_; }          // m/s^2 along the heading, last step
  float HeadingDegrees() const { return heading_; }
  float RideHeight() const;                               // mean suspension distance of the four wheels
  // How far a spring is pushed in at rest under a quarter of the car's weight (m).
  float RestCompression() const;
  // The behaviour the rig drives with now: the selected preset when presets are on, else its own.
  const DrivingBehaviour& Behaviour() const;
  // Engine speed at which the engine's torque is cut.
  float RedlineRpm() const { return def_.redlineRpm; }
  float IdleRpm() const { return def_.idleRpm; }

  // One driving step of `dt` seconds; Update calls it with the frame's duration. Public so tools
  // and tests can drive a rig without a frame loop.
  void Step(float dt);
  // Puts the car at rest (speed, engine speed to idle, gear 1), as a respawn does.
  void ResetMotion();

  void Awake() override;
  void Start() override;
  void Update() override;
  // A step reads nearly all of the rig (its definition, wheels and state).
  std::size_t UpdateFootprint() const override { return sizeof(VehicleRig); }

 private:
  friend void RegisterVehicleTypes();

  // The stages of one step, in order.
  struct Pedals {
    float throttle = 0, brake = 0, steer = 0, handbrake = 0, boost = 0, clutch = 0;
    float drive = 0;    // what pushes the car along its gear's direction
    float braking = 0;  // what brakes it
  };
  struct Loads {
    float front = 0, rear = 0, driven = 0;  // N on each axle and on the driven wheels
  };
  void Sense(bool held);
  Pedals ReadPedals() const;
  void ShiftGears(Pedals& p);
  float EngineForce(const Pedals& p, float dt, bool held);
  Loads AxleLoads() const;
  float LimitTraction(float driveForce, const Loads& loads);
  void SteerWheels(float steer, float speed, float dt);
  void DriveFlat(float driveForce, const Pedals& p, const Loads& loads, float dt, bool held, Rigidbody* body,
                 bool physicsMoves);
  void DriveOnPhysics(float driveForce, const Pedals& p, const Loads& loads, float dt, Rigidbody& body);
  void TurnWheels(float dt);

  void ApplyDef();
  void FindBody();
  void ApplyDriveWheels();
  void RunAi();
  float EngineTorqueShare(float rpm) const;
  float GearRatio(int gear) const;
  float DrivenRadius() const;
  Vec3 WheelAnchor(int index) const;  // where the suspension meets the body, car space
  // Puts the suspension's top so high that, at rest on the template's wheels, the body's lowest
  // point (`bottom`, car space) clears the road by the ride height less scrapeHeight.
  void PlaceAnchors(float bottom);

  VehicleRigDef def_;
  std::array<PhysicsWheel, kWheelCount> wheels_{};
  DriveWheels drive_ = DriveWheels::Rear;
  // The inputs and the speed lie side by side: the race kit reads both of every car each frame.
  VehicleInputs inputs_{};
  float speed_ = 0;
  bool engineRunning_ = true;
  float boostConsumption_ = 25;
  float boostAmount_ = 100;
  float boostIdle_ = 0;   // seconds since boost was last used
  bool boostActive_ = false;
  Color headlightColor_ = Color::White();

  bool ai_ = false;
  AiPath path_;
  Ref<GameObject> waypointRoot_;  // scene setting: children with VehicleWaypoint make the AI path
  int waypoint_ = 0;
  int laps_ = 0;
  bool aiFinished_ = false;
  float aiTarget_ = 0;

  float rpm_ = 0;
  int gear_ = 1;
  float accel_ = 0;
  bool tractionLimited_ = false;  // the driven wheels were asked for more than their grip
  float heading_ = 0;
  float steerAngle_ = 0;
  float wheelEngineRpm_ = 0;  // engine speed the wheels turn it at, this step
  float lastSpeed_ = 0;
  float anchorHeight_ = 0;
  float bodyBottom_ = 0;
  Ref<Rigidbody> body_;
  void* vehicle_ = nullptr;  // the raycast vehicle the physics system steps with body_ (its action)
};

// A point of an AI path placed in a scene: the rig reads its object's position. A rig with a
// waypoint root collects the root's children that carry one, in child order.
class VehicleWaypoint : public Component {
 public:
  float targetSpeed = 100;  // km/h
};

// A brake zone placed in a scene (centre = its object's position). AI rigs collect every active one
// when they collect their waypoints.
class VehicleBrakeZone : public Component {
 public:
  float targetSpeed = 50;  // km/h
  float radius = 10;       // m
};

// The path made of `root`'s children that carry a VehicleWaypoint (in child order) and every active
// VehicleBrakeZone of the loaded scenes.
AiPath CollectAiPath(const GameObject& root, bool loop = true);

}  // namespace slammed
