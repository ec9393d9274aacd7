// VehicleRig on the physics step: the car as a Bullet raycast vehicle (sprung wheels cast down
// from the body, driven, braked and steered by the rig).
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/physics/bullet_convert.h"
#include "platform/physics/physics_system.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehicle/vehicle_rig.h"

namespace slammed {

namespace {

// Wheel rays see what the body may touch (its layer's filter), never the body itself or a trigger.
// Within one vehicle update the four rays are cast against the objects found once round all of
// them (the broadphase walked once, not once a wheel).
class WheelRaycaster : public btVehicleRaycaster {
 public:
  // Room for the objects round a car in a crowded pack, so a race frame does not grow the list.
  WheelRaycaster(PhysicsSystem& physics, btRigidBody& self) : physics_(physics), self_(self) { near_.reserve(32); }

  void Gather(const btVector3& lo, const btVector3& hi) {
    auto [group, mask] = Filter();
    physics_.CollectSolids(FromBt(lo), FromBt(hi), group, mask, &self_, near_);
    gathered_ = true;
  }
  void Release() { gathered_ = false; }

  void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
    std::optional<PhysicsSystem::SegmentHit> hit;
    if (gathered_) {
      hit = physics_.CastSegmentAmong(FromBt(from), FromBt(to), near_);
    } else {
      auto [group, mask] = Filter();
      hit = physics_.CastSegment(FromBt(from), FromBt(to), group, mask, &self_);
    }
    if (!hit) return nullptr;
    btRigidBody* body = btRigidBody::upcast(hit->object);
    if (!body) return nullptr;
    result.m_hitPointInWorld = ToBt(hit->point);
    result.m_hitNormalInWorld = ToBt(hit->normal);
    result.m_distFraction = hit->fraction;
    return body;
  }

 private:
  std::pair<int, int> Filter() const {
    if (const btBroadphaseProxy* p = self_.getBroadphaseHandle())
      return {p->m_collisionFilterGroup, p->m_collisionFilterMask};
    return {btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter};
  }

  PhysicsSystem& physics_;
  btRigidBody& self_;
  std::vector<btCollisionObject*> near_;
  bool gathered_ = false;
};

class RigVehicle : public btRaycastVehicle {
 public:
  RigVehicle(const btVehicleTuning& tuning, btRigidBody* chassis, std::unique_ptr<WheelRaycaster> caster)
      : btRaycastVehicle(tuning, chassis, caster.get()), caster_(std::move(caster)) {}

  // The box round every wheel's ray (from its hard point down its rest length and radius), as the
  // base class casts them in this update.
  void updateVehicle(btScalar step) override {
    const btTransform& chassis = getChassisWorldTransform();
    btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi = -lo;
    for (int i = 0; i < getNumWheels(); ++i) {
      const btWheelInfo& w = getWheelInfo(i);
      btVector3 from = chassis(w.m_chassisConnectionPointCS);
      btVector3 to = from + chassis.getBasis() * w.m_wheelDirectionCS * (w.getSuspensionRestLength() + w.m_wheelsRadius);
      lo.setMin(from);
      lo.setMin(to);
      hi.setMax(from);
      hi.setMax(to);
    }
    const btVector3 margin(0.05f, 0.05f, 0.05f);
    caster_->Gather(lo - margin, hi + margin);
    btRaycastVehicle::updateVehicle(step);
    caster_->Release();
  }

 private:
  std::unique_ptr<WheelRaycaster> caster_;
};

// Tyres lean over with camber and lose a little of their footprint.
float CamberGrip(float camberDegrees) { return 1 - 0.004f * std::min(30.0f, std::fabs(camberDegrees)); }

}  // namespace

Vec3 VehicleRig::WheelAnchor(int index) const {
  float x = (index == kFrontLeft || index == kRearLeft ? -0.5f : 0.5f) * def_.trackWidth;
  float z = (index < 2 ? 0.5f : -0.5f) * def_.wheelbase;
  return {x, anchorHeight_, z};
}

void VehicleRig::DriveOnPhysics(float driveForce, const Pedals& p, const Loads& loads, float dt, Rigidbody& body) {
  PhysicsSystem& physics = *world().FindService<PhysicsSystem>();
  btRigidBody* chassis = physics.BulletBody(body);
  if (!chassis) return DriveFlat(driveForce, p, loads, dt, false, &body, true);
  auto* vehicle = static_cast<RigVehicle*>(physics.ActionOf(body));
  if (!vehicle || vehicle != vehicle_) {
    // The suspension meets the body so high that, at rest on the neutral wheel size, the body's
    // lowest point clears the road by the ride height less scrapeHeight.
    btVector3 lo, hi;
    chassis->getCollisionShape()->getAabb(btTransform::getIdentity(), lo, hi);
    float bottom = chassis->getCollisionShape()->getShapeType() == COMPOUND_SHAPE_PROXYTYPE ? lo.y() : 0.0f;
    PlaceAnchors(bottom);

    // The car weighs what its template says, whatever the body was given.
    body.SetMass(def_.mass);
    chassis = physics.BulletBody(body);
    btRaycastVehicle::btVehicleTuning tuning;
    auto caster = std::make_unique<WheelRaycaster>(physics, *chassis);
    auto made = std::make_unique<RigVehicle>(tuning, chassis, std::move(caster));
    made->setCoordinateSystem(0, 1, 2);
    for (int i = 0; i < kWheelCount; ++i)
      made->addWheel(ToBt(WheelAnchor(i)), btVector3(0, -1, 0), btVector3(-1, 0, 0), wheels_[i].suspensionDistance,
                     wheels_[i].radius, tuning, i < 2);
    vehicle = made.get();
    physics.AttachAction(body, std::move(made));
    vehicle_ = vehicle;
  }

  chassis->setFriction(def_.bodyFriction);
  const float m = std::max(1.0f, def_.mass);
  const float weight = m * kGravity;
  const float grip = def_.tyreGrip * Behaviour().lateralGrip;
  for (int i = 0; i < kWheelCount; ++i) {
    btWheelInfo& wi = vehicle->getWheelInfo(i);
    const PhysicsWheel& w = wheels_[i];
    wi.m_suspensionRestLength1 = w.suspensionDistance;
    wi.m_wheelsRadius = w.radius;
    wi.m_maxSuspensionTravelCm = std::clamp(def_.suspensionTravel, 0.0f, w.suspensionDistance) * 100;
    wi.m_suspensionStiffness = std::max(1.0f, def_.suspensionStiffness);
    wi.m_wheelsDampingCompression = std::max(0.0f, def_.suspensionCompressionDamping);
    wi.m_wheelsDampingRelaxation = std::max(0.0f, def_.suspensionReboundDamping);
    wi.m_frictionSlip = grip * CamberGrip(w.camber);
    wi.m_rollInfluence = def_.rollInfluence;
    wi.m_maxSuspensionForce = 4 * weight;
  }

  // Drive on the driven wheels, or brakes: the pedal's share of the brakes on all four (never
  // more than the tyres hold), the handbrake on the rear pair.
  int driven = 0;
  for (auto& w : wheels_) driven += w.driven ? 1 : 0;
  float perWheel = driven ? (gear_ > 0 ? driveForce : -driveForce) / static_cast<float>(driven) : 0;
  float pedalBrake = std::min(p.braking * def_.brakeDeceleration * m, def_.tyreGrip * weight) / kWheelCount;
  float handBrake = p.handbrake * def_.handbrakeDeceleration * m / 2;
  const float step = static_cast<float>(PhysicsSystem::kFixedStep);
  for (int i = 0; i < kWheelCount; ++i) {
    bool braking = pedalBrake > 0 || (handBrake > 0 && i >= 2);
    vehicle->applyEngineForce(braking || !wheels_[i].driven ? 0 : perWheel, i);
    vehicle->setBrake((pedalBrake + (i >= 2 ? handBrake : 0)) * step, i);
  }

  SteerWheels(p.steer, speed_, dt);
  vehicle->setSteeringValue(steerAngle_ * kDegToRad, kFrontLeft);
  vehicle->setSteeringValue(steerAngle_ * kDegToRad, kFrontRight);

  // Air drag and rolling resistance on the body, against its motion (fading in from a standstill
  // so a stopped car does not shake).
  Vec3 v = body.Velocity();
  float vmag = v.Magnitude();
  if (vmag > 1e-3f) {
    float rolling = def_.rollingResistance * weight * std::min(1.0f, vmag / 0.5f);
    body.AddForce(v * (-(def_.dragCoefficient * vmag * vmag + rolling) / vmag));
  }

  // What the suspension did in the last step.
  for (int i = 0; i < kWheelCount; ++i) {
    const btWheelInfo& wi = vehicle->getWheelInfo(i);
    PhysicsWheel& w = wheels_[i];
    w.grounded = wi.m_raycastInfo.m_isInContact;
    float length = w.grounded ? wi.m_raycastInfo.m_suspensionLength : w.suspensionDistance;
    w.compression = w.suspensionDistance - length;
    w.localCenter = WheelAnchor(i) - Vec3{0, length, 0};
    // The body's lowest point touches the road at this corner.
    // A wheel whose whole reach ends above the body's underside leaves the body on the road.
    float reach = w.grounded ? length + w.radius : w.suspensionDistance + w.radius;
    w.scraping = reach - (anchorHeight_ - bodyBottom_) <= 0.01f;
    // A tyre pushed up into its arch rubs it.
    w.rubbing = w.grounded && w.compression - RestCompression() >= w.rubCompression;
    w.scraping = w.scraping || w.rubbing;
  }
  accel_ = (speed_ - lastSpeed_) / dt;
  lastSpeed_ = speed_;
}

}  // namespace slammed
