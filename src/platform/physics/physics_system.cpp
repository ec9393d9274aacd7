// The physics step: rigid-body integration and trigger contacts, plus ray and overlap queries.
#include "platform/physics/physics_system.h"

#include <algorithm>

#include "platform/physics/rigidbody.h"
#include "platform/physics/shapes.h"

namespace slammed {

namespace {
std::vector<PhysicsSystem*>& LiveSystems() {
  static std::vector<PhysicsSystem*> live;
  return live;
}
}  // namespace

PhysicsSystem::PhysicsSystem(World& world, PhysicsSettings settings) : world_(&world), settings_(settings) {
  world_->AddFrameService(this);
  LiveSystems().push_back(this);
}

PhysicsSystem::~PhysicsSystem() {
  world_->RemoveFrameService(this);
  auto& live = LiveSystems();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

PhysicsSystem* PhysicsSystem::Current() { return LiveSystems().empty() ? nullptr : LiveSystems().back(); }

void PhysicsSystem::Tick(double) {
  double dt = world_->DeltaTime();
  if (dt > 0) Step(dt);
}

void PhysicsSystem::IgnoreLayerCollision(const std::string& a, const std::string& b, bool ignore) {
  auto key = std::minmax(a, b);
  std::pair<std::string, std::string> k{key.first, key.second};
  if (ignore) ignored_.insert(k);
  else ignored_.erase(k);
}

bool PhysicsSystem::LayersIgnored(const std::string& a, const std::string& b) const {
  auto key = std::minmax(a, b);
  return ignored_.count({key.first, key.second}) > 0;
}

std::vector<Collider*> PhysicsSystem::LiveColliders() const {
  std::vector<Collider*> out;
  world_->ForEachActiveComponent([&](Component& c) {
    if (auto* col = dynamic_cast<Collider*>(&c))
      if (col->IsActiveAndEnabled()) out.push_back(col);
    return true;
  });
  return out;
}

bool PhysicsSystem::Qualifies(const Collider& a, const Collider& b) const {
  if (!a.IsTrigger() && !b.IsTrigger()) return false;
  if (&a.gameObject() == &b.gameObject()) return false;
  Rigidbody* ra = a.AttachedRigidbody();
  Rigidbody* rb = b.AttachedRigidbody();
  if (ra && ra == rb) return false;  // parts of one body never touch each other
  if (settings_.triggersNeedRigidbody && !ra && !rb) return false;
  if (LayersIgnored(a.gameObject().Layer(), b.gameObject().Layer())) return false;
  return CollidersOverlap(a, b);
}

void PhysicsSystem::Report(Collider& self, Collider& other) {
  std::vector<GameObject*> objects{&self.gameObject()};
  if (Rigidbody* rb = self.AttachedRigidbody())
    if (&rb->gameObject() != &self.gameObject()) objects.push_back(&rb->gameObject());
  Ref<Collider> selfRef(self), otherRef(other);
  for (GameObject* o : objects) {
    std::vector<Ref<Component>> receivers;
    for (auto& c : o->Components()) receivers.emplace_back(c.get());
    for (auto& r : receivers) {
      // A handler may hide or destroy either side; then the contact's remaining calls are dropped.
      if (!selfRef || !otherRef || !self.gameObject().ActiveInHierarchy() || !other.gameObject().ActiveInHierarchy())
        return;
      Component* c = r.get();
      if (!c) continue;
      world_->Guard(std::string(c->TypeName()) + ".OnTriggerEnter on \"" + c->gameObject().Path() + "\"",
                    [&] { c->OnTriggerEnter(other); });
    }
  }
}

void PhysicsSystem::Step(double dt) {
  if (dt > 0)
    for (Rigidbody* rb : world_->FindObjectsOfType<Rigidbody>())
      if (rb->IsActiveAndEnabled()) rb->Integrate(dt, settings_.gravity);

  // Contacts that ended (or lost a collider) are dropped; pairs touching now and not before begin.
  std::vector<Collider*> colliders = LiveColliders();
  std::vector<Pair> now;
  for (std::size_t i = 0; i < colliders.size(); ++i)
    for (std::size_t j = i + 1; j < colliders.size(); ++j)
      if (Qualifies(*colliders[i], *colliders[j])) now.emplace_back(colliders[i], colliders[j]);

  auto touching = [&](const Contact& c) {
    if (!c.a || !c.b) return false;
    return std::find(now.begin(), now.end(), c.key) != now.end();
  };
  contacts_.erase(std::remove_if(contacts_.begin(), contacts_.end(), [&](const Contact& c) { return !touching(c); }),
                  contacts_.end());

  std::vector<Contact> begun;
  for (const Pair& p : now) {
    bool known = std::any_of(contacts_.begin(), contacts_.end(), [&](const Contact& c) { return c.key == p; });
    if (!known)
      begun.push_back({p, Ref<Collider>(const_cast<Collider*>(p.first)), Ref<Collider>(const_cast<Collider*>(p.second))});
  }
  for (auto& c : begun) contacts_.push_back(c);
  for (auto& c : begun) {
    if (!c.a || !c.b) continue;
    Report(*c.a, *c.b);
    if (!c.a || !c.b) continue;
    Report(*c.b, *c.a);
  }
}

std::optional<RaycastHit> PhysicsSystem::Raycast(Vec3 origin, Vec3 direction, float maxDistance, bool hitTriggers) const {
  Vec3 dir = direction.Normalized();
  if (dir.SqrMagnitude() == 0 || !(maxDistance >= 0)) return std::nullopt;
  std::optional<RaycastHit> best;
  for (Collider* c : LiveColliders()) {
    if (c->IsTrigger() && !hitTriggers) continue;
    auto shape = physics_detail::ShapeOf(*c);
    if (!shape) continue;
    auto hit = physics_detail::Ray(*shape, origin, dir, maxDistance);
    if (hit && (!best || hit->distance < best->distance)) best = RaycastHit{c, hit->point, hit->normal, hit->distance};
  }
  return best;
}

std::vector<Collider*> PhysicsSystem::OverlapSphere(Vec3 center, float radius, bool hitTriggers) const {
  std::vector<Collider*> out;
  physics_detail::Shape probe;
  probe.kind = physics_detail::Shape::Sphere;
  probe.center = center;
  probe.radius = std::max(radius, 0.0f);
  for (Collider* c : LiveColliders()) {
    if (c->IsTrigger() && !hitTriggers) continue;
    auto shape = physics_detail::ShapeOf(*c);
    if (shape && physics_detail::Overlap(probe, *shape)) out.push_back(c);
  }
  return out;
}

}  // namespace slammed
