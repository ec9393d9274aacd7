// The physics step on a Bullet dynamics world: scene components in and out, layers as collision
// filters, trigger contacts from the broadphase pairs, and ray and overlap queries.
#include "platform/physics/physics_system.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "platform/engine/game_object.h"
#include "platform/physics/bullet_convert.h"
#include "platform/physics/bullet_memory.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/shapes.h"

namespace slammed {

namespace {

// One Bullet object: a rigid body with its solid colliders, or one collider on its own (a static
// piece, a trigger, or a collider whose body takes no part).
struct Body {
  // Kept equal to the entry's place in the list, so DeleteBody finds it without a search.
  std::size_t index = 0;      // in Impl::bodies
  Rigidbody* rb = nullptr;    // a body entry
  Collider* lone = nullptr;   // a collider entry
  // Not owned: the colliders belong to their game objects, and Remove takes one off this list when
  // it leaves.
  std::vector<Collider*> parts;  // a body entry's solid colliders
  GameObject* owner = nullptr;
  std::unique_ptr<btCollisionShape> shape;
  // A btCompoundShape doesn't own its children, so they are held here. Members are destroyed in
  // reverse order, so the Bullet object goes before the shapes it points to.
  std::vector<std::unique_ptr<btCollisionShape>> childShapes;
  std::unique_ptr<btRigidBody> object;
  std::unique_ptr<btActionInterface> action;
  // What was last exchanged with the scene.
  Vec3 pos;
  // The pose last agreed by both sides. SyncIn compares the scene with it, so an object that
  // nobody moved keeps Bullet's own transform untouched.
  Quat rot;
  Vec3 scale;
  std::string layer;
  bool kinematic = false;
  bool trigger = false;
  bool rides = false;  // a collider entry below a rigid body: counts as moving for contacts
  bool shapeDirty = true;
  float mass = 0;
  // NaN is unequal to every number, itself included, so the first SyncIn of a non-kinematic body
  // is certain to set the damping.
  float drag = NAN, angularDrag = NAN;  // as last given to Bullet (NaN: not yet)
  bool inWorld = false;
};

// A trigger pair overlapping now: the colliders by the order they joined, first the earlier.
struct FoundContact {
  // The two joining numbers, oa below ob. They give the reports an order that doesn't depend on
  // addresses or on Bullet's pair order.
  std::uint64_t oa, ob;
  std::pair<const Collider*, const Collider*> key;
};

// Where an enabled collider lives: its own entry or the rigid body entry it is part of, with the
// number it got on joining.
struct Slot {
  Body* holder = nullptr;
  std::uint64_t order = 0;
};

// The user pointer is set to the Body when Add or AddBody creates the object. It is null for an
// object that never had one set, so callers that can meet such objects test the result.
Body* BodyOf(const btCollisionObject* o) { return static_cast<Body*>(o->getUserPointer()); }
Body* BodyOf(const btBroadphaseProxy* p) { return BodyOf(static_cast<const btCollisionObject*>(p->m_clientObject)); }

// Layers, then static pieces: two objects that never move never meet (a trigger among them only
// when the settings allow it).
struct Filter : btOverlapFilterCallback {
  const PhysicsSettings* settings = nullptr;
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    // Both sides must accept the other: a mask that clears the other's layer on one side alone is
    // enough to drop the pair.
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) || !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
      return false;
    Body* a = BodyOf(p0);
    Body* b = BodyOf(p1);
    if (!a || !b) return true;  // an object of a kit (none today)
    // A trigger below a rigid body has no Rigidbody in its own entry, so rides makes it count as
    // moving; otherwise it would be treated as a static piece.
    bool aMoves = a->rb || a->rides, bMoves = b->rb || b->rides;
    if (!aMoves && !bMoves) return (a->trigger || b->trigger) && !settings->triggersNeedRigidbody;
    return true;
  }
};

// Triggers block nothing, so their pairs skip the narrow phase (contacts are decided on the
// exact shapes instead).
struct Dispatcher : btCollisionDispatcher {
  using btCollisionDispatcher::btCollisionDispatcher;
  bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
    // Contact response is off for triggers and for bodies without solid colliders. Returning false
    // here spares the contact-point work while the pair stays in the broadphase cache, where
    // ReportContacts reads it.
    if (!a->hasContactResponse() || !b->hasContactResponse()) return false;
    return btCollisionDispatcher::needsCollision(a, b);
  }
};

// Bullet's per-step damping factor giving v / (1 + d h) at the fixed step h.
btScalar BulletDamping(float perSecond) {
  double h = PhysicsSystem::kFixedStep;
  // Bullet multiplies velocity by (1 - damping)^h in a step, so the wanted factor is raised to 1/h
  // first. With h = 0.02 and d = 1, keep is 1/1.02 = 0.980, the result is 1 - 0.980^50 = 0.63, and
  // Bullet's 0.37^0.02 gives 0.980 again. Negative drag counts as 0.
  double keep = 1.0 / (1.0 + std::max(0.0f, perSecond) * h);
  return static_cast<btScalar>(std::clamp(1.0 - std::pow(keep, 1.0 / h), 0.0, 1.0));
}

std::unique_ptr<btCollisionShape> MakeShape(const physics_detail::Shape& s) {
  std::unique_ptr<btCollisionShape> shape;
  if (s.kind == physics_detail::Shape::Box) {
    btVector3 half = ToBt(s.half);
    // A flat or empty box still gets a little thickness on each axis, so Bullet isn't handed a
    // zero extent; the sphere below has the same floor.
    half.setMax(btVector3(1e-3f, 1e-3f, 1e-3f));
    shape = std::make_unique<btBoxShape>(half);
    // Thin pieces keep a margin no larger than themselves.
    shape->setMargin(std::min<btScalar>(0.04f, half.minAxis()));
  } else {
    shape = std::make_unique<btSphereShape>(std::max(s.radius, 1e-3f));
  }
  return shape;
}

}  // namespace

// Bullet's objects take pointers to one another, so the members are declared in dependency order:
// the world comes after the dispatcher, broadphase, solver and configuration it uses, and is
// destroyed before them.
struct PhysicsSystem::Impl {
  btDefaultCollisionConfiguration config;
  Dispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld dynamics{&dispatcher, &broadphase, &solver, &config};
  Filter filter;
  btSphereShape emptyShape{0.01f};  // a body without colliders: it moves, touches nothing

  std::vector<std::unique_ptr<Body>> bodies;
  // Holds just the rigid bodies taking part now. A Rigidbody missing here leaves its solid
  // colliders with entries of their own.
  std::unordered_map<const Rigidbody*, Body*> byBody;
  std::unordered_map<const Collider*, Slot> slots;
  // Grows with each joining and isn't reset, so no two colliders share a number and a collider
  // that rejoins counts as the latest.
  std::uint64_t nextOrder = 0;
  std::vector<std::string> layerNames;  // bit i is layerNames[i]; the last bit is shared
  std::vector<btCollisionObject*> castScratch;  // CastSegment's candidates, kept between calls
  // ReportContacts' lists, kept between frames.
  std::vector<FoundContact> found;
  // Collider addresses as integers, sorted for binary search: the pairs touching now, and those
  // already reported earlier.
  std::vector<std::pair<std::uintptr_t, std::uintptr_t>> nowKeys, knownKeys;
  // The contacts begun this frame and one object's receivers while they are told (reused).
  std::vector<Contact> begun;
  // Weak references rather than plain pointers, because a handler can destroy a component that is
  // still waiting for its call.
  std::vector<Ref<Component>> receivers;
  btNodeStack treeStack;                         // CollectSolids' walk

  PhysicsSystem* owner = nullptr;

  // Bits are given out in the order the layer names are first seen. The first thirty names get
  // bits 0 to 29 and later ones get bit 30, which keeps the shift in Group clear of the sign bit.
  int LayerBit(const std::string& layer) {
    for (std::size_t i = 0; i < layerNames.size(); ++i)
      if (layerNames[i] == layer) return static_cast<int>(i);
    if (layerNames.size() < 30) {
      layerNames.push_back(layer);
      return static_cast<int>(layerNames.size()) - 1;
    }
    return 30;
  }
  int Group(const std::string& layer) { return 1 << LayerBit(layer); }
  int Mask(const std::string& layer) {
    // Starts with every bit set and clears the ignored partners. A pair is stored once, in sorted
    // order, so both of its ends are compared; a layer ignored against itself just clears the same
    // bit twice.
    int mask = ~0;
    for (auto& [a, b] : owner->ignored_) {
      if (a == layer) mask &= ~Group(b);
      if (b == layer) mask &= ~Group(a);
    }
    return mask;
  }

  // Bullet reads the group and mask when an object is added, so a changed layer or filter needs
  // removal and a fresh add. The collision shape and transform must be set beforehand, since the
  // new broadphase box is computed from them.
  void AddToWorld(Body& b) {
    if (b.inWorld) RemoveFromWorld(b);
    b.layer = b.owner->Layer();
    dynamics.addRigidBody(b.object.get(), Group(b.layer), Mask(b.layer));
    b.inWorld = true;
  }
  void RemoveFromWorld(Body& b) {
    if (!b.inWorld) return;
    dynamics.removeRigidBody(b.object.get());
    b.inWorld = false;
  }

  // Entries are allocated one by one, so their addresses hold while the list grows or is
  // reordered; the maps and Bullet's user pointers rely on that.
  Body& NewBody() {
    auto b = std::make_unique<Body>();
    b->index = bodies.size();
    bodies.push_back(std::move(b));
    return *bodies.back();
  }
  // Removes in constant time by moving the last entry into the gap: deleting index 1 of 4 puts
  // entry 3 at index 1 and corrects its index. Entry order therefore isn't stable. Callers drop
  // the references in slots and byBody themselves, beforehand.
  void DeleteBody(Body& b) {
    if (b.action) dynamics.removeAction(b.action.get());
    RemoveFromWorld(b);
    std::size_t i = b.index;
    if (i + 1 != bodies.size()) {
      std::swap(bodies[i], bodies.back());
      bodies[i]->index = i;
    }
    bodies.pop_back();
  }

  // ---- shapes and transforms ----
  void BuildLone(Body& b) {
    auto s = physics_detail::ShapeOf(*b.lone);
    // A collider that yields no shape gets a default one, because a Bullet object must have a
    // shape to be added to the world.
    if (!s) s = physics_detail::Shape{};
    b.shape = MakeShape(*s);
    b.object->setCollisionShape(b.shape.get());
    b.scale = b.owner->LossyScale();
    b.shapeDirty = false;
  }
  // Rebuilds the compound from the current parts, then mass, inertia and flags, and puts the body
  // into the world. The btRigidBody itself is kept, so pointers to it stay valid across rebuilds.
  void BuildBody(Body& b) {
    Rigidbody& rb = *b.rb;
    btTransform pose = ToBt(b.owner->Position(), b.owner->Rotation());
    // Part shapes come in world space while a compound wants them relative to the body. For an
    // unrotated body at x = 10, a collider centred at x = 12 becomes a child at x = 2.
    btTransform inv = pose.inverse();
    b.childShapes.clear();
    btVector3 inertia(0, 0, 0);
    // Bullet takes a mass of 0 to mean an immovable object, so a massless but moving body gets a
    // tiny mass instead.
    float mass = std::max(rb.Mass(), 1e-7f);
    if (b.parts.empty()) {
      b.shape.reset();
      b.object->setCollisionShape(&emptyShape);
      inertia = btVector3(mass, mass, mass);  // a unit inertia per kilogram
    } else {
      auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.parts.size()));
      for (Collider* c : b.parts) {
        auto s = physics_detail::ShapeOf(*c);
        if (!s) continue;
        b.childShapes.push_back(MakeShape(*s));
        compound->addChildShape(inv * ToBt(s->center, s->rotation), b.childShapes.back().get());
      }
      compound->calculateLocalInertia(mass, inertia);
      b.shape = std::move(compound);
      b.object->setCollisionShape(b.shape.get());
    }
    b.kinematic = rb.IsKinematic();
    // The component's own value is stored, not the raised one; otherwise a mass of 0 would look
    // changed in SyncIn and be rebuilt each frame.
    b.mass = rb.Mass();
    // Both flags are cleared before being set again, so a body that stopped being kinematic or
    // gained its first part loses the old state.
    int flags = b.object->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    if (b.kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    if (b.parts.empty()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    b.object->setCollisionFlags(flags);
    // A kinematic body is given zero mass and inertia, so contacts and forces can't push it.
    b.object->setMassProps(b.kinematic ? 0 : mass, b.kinematic ? btVector3(0, 0, 0) : inertia);
    b.object->updateInertiaTensor();
    b.shapeDirty = false;
    AddToWorld(b);  // re-adding refreshes the broadphase and the body's role in the solver
  }

  // Component state into Bullet, once per frame before the fixed steps.
  void SyncIn(Body& b) {
    GameObject& o = *b.owner;
    if (b.lone) {
      // Solid and trigger colliders are held differently, so a switch means leaving and joining
      // again. That destroys b, hence the immediate return; SyncAll copes with the list changing
      // under it.
      if (b.trigger != b.lone->IsTrigger()) {
        owner->Changed(*b.lone);
        return;
      }
      // The world scale is built into the shape's dimensions, so a scaled object needs a new
      // shape, not just a new transform.
      if (b.shapeDirty || !(o.LossyScale() == b.scale)) BuildLone(b);
      Vec3 p = b.lone->WorldCenter();
      Quat r = o.Rotation();
      if (!(p == b.pos) || !(r == b.rot)) {
        b.pos = p;
        b.rot = r;
        b.object->setWorldTransform(ToBt(p, r));
        if (b.inWorld) dynamics.updateSingleAabb(b.object.get());
      }
      if (o.Layer() != b.layer) AddToWorld(b);
      return;
    }
    Rigidbody& rb = *b.rb;
    // BuildBody ends by adding the body to the world again, which picks up a new layer too, so the
    // layer check is needed just when nothing is rebuilt.
    if (b.shapeDirty || rb.IsKinematic() != b.kinematic || rb.Mass() != b.mass) BuildBody(b);
    else if (o.Layer() != b.layer) AddToWorld(b);
    Vec3 p = o.Position();
    Quat r = o.Rotation();
    if (!(p == b.pos) || !(r == b.rot)) {
      b.pos = p;
      b.rot = r;
      b.object->setWorldTransform(ToBt(p, r));
      // Bullet derives a kinematic body's velocity from the gap between these two transforms.
      // Setting both makes a scene move a plain jump without any implied speed.
      b.object->setInterpolationWorldTransform(b.object->getWorldTransform());
    }
    btRigidBody& body = *b.object;
    if (b.kinematic) {
      // Kinematic bodies follow the scene alone, so gravity, damping and the component's
      // velocities are not passed on.
      body.setLinearVelocity(btVector3(0, 0, 0));
      body.setAngularVelocity(btVector3(0, 0, 0));
      return;
    }
    body.setGravity(rb.UseGravity() ? ToBt(owner->settings_.gravity) : btVector3(0, 0, 0));
    if (rb.Drag() != b.drag || rb.AngularDrag() != b.angularDrag) {
      b.drag = rb.Drag();
      b.angularDrag = rb.AngularDrag();
      body.setDamping(BulletDamping(b.drag), BulletDamping(b.angularDrag));
    }
    // The component's velocity wins over Bullet's. SyncOut wrote the last result there, so a value
    // nobody changed simply carries on, and one set by game code takes effect in the next fixed
    // step.
    body.setLinearVelocity(ToBt(rb.Velocity()));
    body.setAngularVelocity(ToBt(rb.AngularVelocity()));
  }

  // Bullet's results back into the scene, once per frame after the fixed steps.
  void SyncOut(Body& b) {
    // Lone colliders and kinematic bodies are driven by the scene, so there is nothing to bring
    // back from Bullet.
    if (!b.rb || b.kinematic || !b.inWorld) return;
    const btTransform& t = b.object->getWorldTransform();
    GameObject& o = *b.owner;
    o.SetPosition(FromBt(t.getOrigin()));
    o.SetRotation(FromBt(t.getRotation()));
    // Read back from the object instead of copied from Bullet: storing under a parent may round
    // the values, and the next SyncIn would take the difference for a move by the scene.
    b.pos = o.Position();
    b.rot = o.Rotation();
    b.rb->SetVelocity(FromBt(b.object->getLinearVelocity()));
    b.rb->SetAngularVelocity(FromBt(b.object->getAngularVelocity()));
  }

  // ---- membership ----
  void Remove(const Collider& c) {
    auto it = slots.find(&c);
    // An unknown collider is ignored, so Changed can call this for one that hasn't joined yet.
    if (it == slots.end()) return;
    Body* holder = it->second.holder;
    slots.erase(it);
    // A collider with its own entry takes the entry with it. A part just leaves the list, and the
    // compound is rebuilt at the next SyncIn or BulletBody call.
    if (holder->lone == &c) {
      DeleteBody(*holder);
    } else {
      auto& parts = holder->parts;
      parts.erase(std::remove(parts.begin(), parts.end(), &c), parts.end());
      holder->shapeDirty = true;
    }
  }

  // A solid collider joins its body's entry if that body takes part; triggers and the rest get an
  // entry of their own. The collider must not be in slots already, which is why callers run Remove
  // first.
  void Add(Collider& c) {
    Rigidbody* rb = c.AttachedRigidbody();
    std::uint64_t order = nextOrder++;
    auto found = rb ? byBody.find(rb) : byBody.end();
    if (!c.IsTrigger() && found != byBody.end()) {
      Body& b = *found->second;
      b.parts.push_back(&c);
      b.shapeDirty = true;
      slots[&c] = {&b, order};
      return;
    }
    Body& b = NewBody();
    b.lone = &c;
    b.owner = &c.gameObject();
    b.trigger = c.IsTrigger();
    // Set for a trigger on a moving body, and for a solid collider whose Rigidbody isn't taking
    // part.
    b.rides = rb != nullptr;
    // Mass 0 makes the object static for Bullet, and without a motion state its transform is
    // written directly. The empty shape stands in until BuildLone supplies the real one.
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, &emptyShape);
    b.object = std::make_unique<btRigidBody>(info);
    b.object->setUserPointer(&b);
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (b.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    b.object->setCollisionFlags(flags);
    BuildLone(b);
    b.pos = c.WorldCenter();
    b.rot = b.owner->Rotation();
    // Placed before AddToWorld, so the broadphase entry starts at the right spot instead of at the
    // origin.
    b.object->setWorldTransform(ToBt(b.pos, b.rot));
    AddToWorld(b);
    slots[&c] = {&b, order};
  }

  // The body isn't in the world yet: shapeDirty starts true, so the first SyncIn or BulletBody
  // call builds its shape from the parts collected by then and adds it.
  void AddBody(Rigidbody& rb) {
    Body& b = NewBody();
    b.rb = &rb;
    b.owner = &rb.gameObject();
    btRigidBody::btRigidBodyConstructionInfo info(std::max(rb.Mass(), 1e-7f), nullptr, &emptyShape);
    b.object = std::make_unique<btRigidBody>(info);
    b.object->setUserPointer(&b);
    // The body never falls asleep, so velocities and forces coming from the scene act without
    // having to wake it.
    b.object->setActivationState(DISABLE_DEACTIVATION);
    b.object->setFlags(b.object->getFlags() | BT_DISABLE_WORLD_GRAVITY);  // each body's own, set every frame
    b.object->setFriction(0.5f);
    b.pos = b.owner->Position();
    b.rot = b.owner->Rotation();
    b.object->setWorldTransform(ToBt(b.pos, b.rot));
    byBody[&rb] = &b;
    // The component remembers its entry, which lets EntryOf skip the map lookup. Both fields must
    // be cleared when the entry goes, or they would dangle.
    rb.simulation_ = this;
    rb.simulationEntry_ = &b;
  }

  // The stored pointer counts just when it belongs to this simulation; a Rigidbody of another
  // system falls through to the map and gives nullptr.
  Body* EntryOf(const Rigidbody& rb) const {
    if (rb.simulation_ == this) return static_cast<Body*>(rb.simulationEntry_);
    auto it = byBody.find(&rb);
    return it == byBody.end() ? nullptr : it->second;
  }

  // Solid colliders from `o` down that belong to `rb` (a lower Rigidbody takes its own).
  void CollectColliders(GameObject& o, const Rigidbody& rb, std::vector<Collider*>& out) {
    // Takes colliders that have already joined, triggers included, so that Changed can place them
    // anew. Those not yet enabled join through their own Changed call.
    for (auto& comp : o.Components())
      if (auto* c = dynamic_cast<Collider*>(comp.get()))
        if (slots.count(c)) out.push_back(c);
    for (auto& child : o.Children())
      if (!child->GetComponent<Rigidbody>()) CollectColliders(*child, rb, out);
  }
};

PhysicsSystem::PhysicsSystem(World& world, PhysicsSettings settings)
    : world_(&world), settings_(settings), impl_(std::make_unique<Impl>()) {
  // Naming the hooks links them in; they were installed before main.
  static_cast<void>(bullet_memory::Installed());
  // The owner and the filter are set before any component joins, because adding an object reads
  // the ignored layers through owner and pairs are tested by the filter.
  impl_->owner = this;
  impl_->filter.settings = &settings_;
  impl_->dynamics.getPairCache()->setOverlapFilterCallback(&impl_->filter);
  impl_->dynamics.setGravity(ToBt(settings_.gravity));
  // One solver pass order for one input: no randomised constraint order.
  impl_->dynamics.getSolverInfo().m_solverMode &= ~SOLVER_RANDMIZE_ORDER;
  world_->AddFrameService(this);
  world_->LendService<PhysicsSystem>(*this);
  // Components enabled before the system existed join now, in scene order.
  for (Rigidbody* rb : world_->FindObjectsOfType<Rigidbody>()) Changed(*rb);
  // Colliders come after the rigid bodies, so a solid one finds its body in byBody and becomes a
  // part at once instead of being moved later.
  for (Collider* c : world_->FindObjectsOfType<Collider>())
    if (!impl_->slots.count(c)) Changed(*c);
}

PhysicsSystem::~PhysicsSystem() {
  world_->RemoveFrameService(this);
  // Withdrawn just when this system is the one on offer; another may have taken its place.
  if (world_->FindService<PhysicsSystem>() == this) world_->WithdrawService<PhysicsSystem>();
  for (auto& b : impl_->bodies) {
    // Components can outlive the system, so their pointers into it are cleared.
    if (b->rb && b->rb->simulation_ == impl_.get()) {
      b->rb->simulation_ = nullptr;
      b->rb->simulationEntry_ = nullptr;
    }
    if (b->action) impl_->dynamics.removeAction(b->action.get());
    // The entries are destroyed before the Bullet world, so the world must let go of their objects
    // here first.
    if (b->inWorld) impl_->dynamics.removeRigidBody(b->object.get());
  }
}

// BodyOf casts the user pointer unchecked, so an object added here by a caller must leave it null
// or it will be read as a Body.
btDiscreteDynamicsWorld& PhysicsSystem::Dynamics() { return impl_->dynamics; }

btRigidBody* PhysicsSystem::BulletBody(Rigidbody& rb) {
  Body* entry = impl_->EntryOf(rb);
  if (!entry) return nullptr;
  Body& b = *entry;
  // Pending changes to shape, mass or kinematic state are applied first, so the caller gets a body
  // that is in the world and up to date. The pointer lasts until the Rigidbody leaves the
  // simulation.
  if (b.shapeDirty || rb.Mass() != b.mass || rb.IsKinematic() != b.kinematic) impl_->BuildBody(b);
  return b.object.get();
}

// Takes ownership and replaces an earlier action, which leaves the world before it is destroyed.
// Passing null just detaches. If the Rigidbody isn't simulated, the action is destroyed on return
// and the result is nullptr.
btActionInterface* PhysicsSystem::AttachAction(Rigidbody& rb, std::unique_ptr<btActionInterface> action) {
  Body* entry = impl_->EntryOf(rb);
  if (!entry) return nullptr;
  Body& b = *entry;
  if (b.action) impl_->dynamics.removeAction(b.action.get());
  b.action = std::move(action);
  if (b.action) impl_->dynamics.addAction(b.action.get());
  return b.action.get();
}

btActionInterface* PhysicsSystem::ActionOf(const Rigidbody& rb) const {
  Body* entry = impl_->EntryOf(rb);
  return entry ? entry->action.get() : nullptr;
}

Collider* PhysicsSystem::ColliderOf(const btCollisionObject& o) const {
  // Gives nullptr for a rigid body's object, since its compound may stand for several colliders.
  Body* b = BodyOf(&o);
  return b ? b->lone : nullptr;
}

Rigidbody* PhysicsSystem::RigidbodyOf(const btCollisionObject& o) const {
  // Gives nullptr for a collider's own entry, even when that collider sits below a Rigidbody.
  Body* b = BodyOf(&o);
  return b ? b->rb : nullptr;
}

void PhysicsSystem::Changed(Collider& c) {
  // Leaving and rejoining covers every kind of change in one path: enabling, disabling, trigger
  // switches and new shapes. The collider gets a new joining number each time.
  impl_->Remove(c);
  if (c.IsActiveAndEnabled()) impl_->Add(c);
}

void PhysicsSystem::Changed(Rigidbody& rb) {
  Impl& im = *impl_;
  auto it = im.byBody.find(&rb);
  bool want = rb.IsActiveAndEnabled();
  // Nothing to do when the body is already in the wanted state, so repeated calls are harmless.
  if (want == (it != im.byBody.end())) return;
  std::vector<Collider*> moving;
  if (want) {
    im.AddBody(rb);
    // Colliders that joined before their body have entries of their own; they are placed again
    // below, so solids become parts and triggers start to count as moving.
    im.CollectColliders(rb.gameObject(), rb, moving);
  } else {
    Body& b = *it->second;
    moving = b.parts;
    // The slots go before the entry does, so Remove in the loop below finds nothing and doesn't
    // touch the deleted Body. With byBody cleared as well, Add then gives each former part its own
    // entry.
    for (Collider* c : moving) im.slots.erase(c);
    b.parts.clear();
    im.byBody.erase(it);
    rb.simulation_ = nullptr;
    rb.simulationEntry_ = nullptr;
    im.DeleteBody(b);
  }
  for (Collider* c : moving) {
    im.Remove(*c);
    im.Add(*c);
  }
}

void PhysicsSystem::Tick(double) {
  // Uses the world's frame time rather than the argument. When it is 0, as in a paused world,
  // neither movement nor contact reports happen.
  double dt = world_->DeltaTime();
  if (dt > 0) Step(dt);
}

void PhysicsSystem::IgnoreLayerCollision(const std::string& a, const std::string& b, bool ignore) {
  // Sorting the names makes (a, b) and (b, a) one key. std::minmax returns references, so the next
  // line copies the strings into the pair.
  auto key = std::minmax(a, b);
  std::pair<std::string, std::string> k{key.first, key.second};
  bool changed = ignore ? ignored_.insert(k).second : ignored_.erase(k) > 0;
  if (!changed) return;
  // New filters take effect through fresh broadphase entries.
  for (auto& body : impl_->bodies)
    if (body->inWorld) impl_->AddToWorld(*body);
}

bool PhysicsSystem::LayersIgnored(const std::string& a, const std::string& b) const {
  auto key = std::minmax(a, b);
  return ignored_.count({key.first, key.second}) > 0;
}

// The final word on a trigger contact. The broadphase compares bounding boxes of whole entries, so
// state, layers and exact shapes are checked here per collider pair, the shape test last.
bool PhysicsSystem::Qualifies(const Collider& a, const Collider& b) const {
  if (!a.IsTrigger() && !b.IsTrigger()) return false;
  if (&a.gameObject() == &b.gameObject()) return false;
  if (!a.IsActiveAndEnabled() || !b.IsActiveAndEnabled()) return false;
  Rigidbody* ra = a.AttachedRigidbody();
  Rigidbody* rb = b.AttachedRigidbody();
  if (ra && ra == rb) return false;  // parts of one body never touch each other
  if (settings_.triggersNeedRigidbody && !ra && !rb) return false;
  if (LayersIgnored(a.gameObject().Layer(), b.gameObject().Layer())) return false;
  return CollidersOverlap(a, b);
}

void PhysicsSystem::Report(Collider& self, Collider& other) {
  // The collider's own object hears first, then the body's object if it is a different one, so no
  // component is told twice about the same side.
  GameObject* objects[2] = {&self.gameObject(), nullptr};
  if (Rigidbody* rb = self.AttachedRigidbody())
    if (&rb->gameObject() != &self.gameObject()) objects[1] = &rb->gameObject();
  Ref<Collider> selfRef(self), otherRef(other);
  std::vector<Ref<Component>>& receivers = impl_->receivers;
  for (GameObject* o : objects) {
    if (!o) continue;
    // The components are listed before the first call, because a handler may add or remove some
    // while the loop runs.
    receivers.clear();
    for (auto& c : o->Components()) receivers.emplace_back(c.get());
    for (auto& r : receivers) {
      // A handler may hide or destroy either side; then the contact's remaining calls are dropped.
      if (!selfRef || !otherRef || !self.gameObject().ActiveInHierarchy() || !other.gameObject().ActiveInHierarchy()) {
        receivers.clear();
        return;
      }
      Component* c = r.get();
      // Destroyed by an earlier handler of this same contact.
      if (!c) continue;
      world_->GuardStep(*c, "OnTriggerEnter", [&] { c->OnTriggerEnter(other); });
    }
  }
  receivers.clear();
}

void PhysicsSystem::SyncAll() {
  Impl& im = *impl_;
  // A collider that turned into a trigger (or back) is rebuilt: its entry leaves the list and
  // another takes its place, which is then synced too.
  for (std::size_t i = 0; i < im.bodies.size(); ++i) {
    Body* b = im.bodies[i].get();
    im.SyncIn(*b);
    // If entry 1 of 3 is replaced, the last entry moves into index 1 and the new one goes to the
    // end. Stepping back visits index 1 again, so the moved entry isn't skipped.
    if (i < im.bodies.size() && im.bodies[i].get() != b) --i;
  }
}

void PhysicsSystem::Step(double dt) {
  Impl& im = *impl_;
  // Runs for a dt of 0 too; such a call moves nothing but still syncs the scene and reports
  // contacts.
  SyncAll();

  int steps = 0;
  if (dt > 0) {
    pending_ += dt;
    // Whole steps are taken and the remainder waits for the next frame: with a step of 0.02 and
    // 0.05 pending, 2 steps run and 0.01 stays. The small addition counts a quotient of 0.9999999
    // as 1, and the max below removes the tiny negative remainder this can leave.
    steps = static_cast<int>(std::floor(pending_ / kFixedStep + 1e-6));
    pending_ = std::max(0.0, pending_ - steps * kFixedStep);
    // The cap comes after the time was deducted, so a long frame drops its excess instead of
    // passing a growing debt to later frames.
    if (steps > settings_.maxSubSteps) steps = settings_.maxSubSteps;
  }
  for (int s = 0; s < steps; ++s) {
    for (auto& b : im.bodies) {
      if (!b->rb || b->kinematic || !b->inWorld) continue;
      // Bullet clears applied forces at the end of stepSimulation, so they are applied again for
      // each fixed step of the frame.
      b->object->applyCentralForce(ToBt(b->rb->PendingForce()));
      b->object->applyTorque(ToBt(b->rb->PendingTorque()));
    }
    // Time and step length are equal and one substep is allowed, so each call makes a single fixed
    // step and Bullet has no remainder of its own to interpolate.
    im.dynamics.stepSimulation(static_cast<btScalar>(kFixedStep), 1, static_cast<btScalar>(kFixedStep));
  }
  for (auto& b : im.bodies) {
    if (b->rb) b->rb->ClearPendingForces();
    // Without a step Bullet has no new results, and the scene keeps its values.
    if (steps > 0) im.SyncOut(*b);
  }
  ReportContacts();
}

void PhysicsSystem::ReportContacts() {
  Impl& im = *impl_;
  // The broadphase pairs as things stand now (the last step found them before it moved).
  im.dynamics.updateAabbs();
  im.dynamics.computeOverlappingPairs();

  std::vector<FoundContact>& now = im.found;
  now.clear();
  // Shows both kinds of entry as a pointer and a count, a lone collider being an array of one, so
  // the loops below needn't tell them apart or copy lists.
  auto partsOf = [](Body* b, Collider* const*& first, std::size_t& n) {
    if (b->lone) {
      first = &b->lone;
      n = 1;
    } else {
      first = b->parts.data();
      n = b->parts.size();
    }
  };
  btBroadphasePairArray& pairs = im.dynamics.getPairCache()->getOverlappingPairArray();
  // Room for a contact per broadphase pair and as many again: a frame with more contacts than
  // any before seldom grows a list.
  if (const auto room = static_cast<std::size_t>(pairs.size()); now.capacity() < room) {
    now.reserve(2 * room);
    im.nowKeys.reserve(2 * room);
    im.knownKeys.reserve(2 * room);
    im.begun.reserve(2 * room);
    contacts_.reserve(2 * room);
  }
  for (int i = 0; i < pairs.size(); ++i) {
    Body* a = BodyOf(pairs[i].m_pProxy0);
    Body* b = BodyOf(pairs[i].m_pProxy1);
    // Pairs of solids are Bullet's business; at least one side has to be a trigger for a report.
    if (!a || !b || !(a->trigger || b->trigger)) continue;
    Collider* const* ca;
    Collider* const* cb;
    std::size_t na, nb;
    partsOf(a, ca, na);
    partsOf(b, cb, nb);
    for (std::size_t x = 0; x < na; ++x)
      for (std::size_t y = 0; y < nb; ++y) {
        if (!Qualifies(*ca[x], *cb[y])) continue;
        std::uint64_t ox = im.slots[ca[x]].order, oy = im.slots[cb[y]].order;
        // Stored with the earlier collider first whichever way Bullet lists the pair: numbers 7
        // and 3 become (3, 7). The same two colliders thus give the same key from frame to frame.
        if (ox < oy) now.push_back({ox, oy, {ca[x], cb[y]}});
        else now.push_back({oy, ox, {cb[y], ca[x]}});
      }
  }
  // Sorted by joining numbers, so handlers run in the same order for the same scene history,
  // whatever the broadphase order.
  std::sort(now.begin(), now.end(),
            [](const FoundContact& l, const FoundContact& r) { return l.oa != r.oa ? l.oa < r.oa : l.ob < r.ob; });

  // Pairs looked up by their colliders in sorted lists: many racers in one trigger cost
  // N log N, not N squared.
  auto keyOf = [](const Pair& p) {
    return std::pair{reinterpret_cast<std::uintptr_t>(p.first), reinterpret_cast<std::uintptr_t>(p.second)};
  };
  im.nowKeys.clear();
  for (const FoundContact& f : now) im.nowKeys.push_back(keyOf(f.key));
  std::sort(im.nowKeys.begin(), im.nowKeys.end());
  auto touching = [&](const Contact& c) {
    // The references are tested as well as the key: a destroyed collider's address can be reused
    // by a new one, which must count as a new contact.
    return c.a && c.b && std::binary_search(im.nowKeys.begin(), im.nowKeys.end(), keyOf(c.key));
  };
  // Ended contacts are forgotten here, so the same pair is reported again when it next overlaps.
  contacts_.erase(std::remove_if(contacts_.begin(), contacts_.end(), [&](const Contact& c) { return !touching(c); }),
                  contacts_.end());
  im.knownKeys.clear();
  for (const Contact& c : contacts_) im.knownKeys.push_back(keyOf(c.key));
  std::sort(im.knownKeys.begin(), im.knownKeys.end());

  std::vector<Contact>& begun = im.begun;
  begun.clear();
  for (const FoundContact& f : now) {
    // A pair still known from an earlier frame isn't new, so the enter calls come once per
    // unbroken overlap.
    if (!std::binary_search(im.knownKeys.begin(), im.knownKeys.end(), keyOf(f.key)))
      begun.push_back({f.key, Ref<Collider>(const_cast<Collider*>(f.key.first)), Ref<Collider>(const_cast<Collider*>(f.key.second))});
  }
  // The list is complete before the first handler runs, and the calls go through the separate
  // begun list, so handlers don't run in the middle of an update of contacts_.
  for (auto& c : begun) contacts_.push_back(c);
  for (auto& c : begun) {
    if (!c.a || !c.b) continue;
    Report(*c.a, *c.b);
    // The first side's handlers may have destroyed either collider, so both are checked again
    // before the other side is told.
    if (!c.a || !c.b) continue;
    Report(*c.b, *c.a);
  }
  begun.clear();
}

namespace {

struct ProxyCollector : btBroadphaseRayCallback {
  std::vector<Body*> found;
  // Gathers candidates by bounding box; the exact shape tests come in the caller.
  bool process(const btBroadphaseProxy* p) override {
    if (Body* b = BodyOf(p)) found.push_back(b);
    return true;
  }
};

// Solid objects that pass a filter, in the order the broadphase gives them.
struct SolidCollector : btBroadphaseRayCallback {
  int group = 0, mask = 0;
  const btCollisionObject* self = nullptr;
  std::vector<btCollisionObject*>* out = nullptr;
  bool process(const btBroadphaseProxy* p) override {
    auto* o = static_cast<btCollisionObject*>(p->m_clientObject);
    // Applies the two-way layer test to the query's own group and mask. Requiring contact response
    // leaves out triggers and bodies without parts.
    if (o != self && BodyOf(o) && o->hasContactResponse() && (p->m_collisionFilterGroup & mask) &&
        (group & p->m_collisionFilterMask))
      out->push_back(o);
    return true;
  }
};

// The leaves of a broadphase tree inside a box, walked on a stack kept between calls.
struct LeafCollector : btDbvt::ICollide {
  SolidCollector* solids = nullptr;
  void Process(const btDbvtNode* leaf) override { solids->process(static_cast<const btBroadphaseProxy*>(leaf->data)); }
};

}  // namespace

std::optional<PhysicsSystem::SegmentHit> PhysicsSystem::CastSegment(Vec3 from, Vec3 to, int group, int mask,
                                                                    const btCollisionObject* self) {
  Impl& im = *impl_;
  Vec3 d = to - from;
  float length = d.Magnitude();
  // Written as a negated comparison so that a NaN length is refused along with a too short one,
  // before the division below.
  if (!(length > 1e-6f)) return std::nullopt;
  Vec3 dir = d * (1.0f / length);
  SolidCollector cb;
  cb.group = group;
  cb.mask = mask;
  cb.self = self;
  im.castScratch.clear();
  cb.out = &im.castScratch;
  // A direction of 0 on an axis would divide by zero, so a huge value takes the place of the
  // inverse; the signs tell the tree walk which face of a box the ray meets first.
  cb.m_rayDirectionInverse = btVector3(dir.x == 0 ? BT_LARGE_FLOAT : 1 / dir.x, dir.y == 0 ? BT_LARGE_FLOAT : 1 / dir.y,
                                       dir.z == 0 ? BT_LARGE_FLOAT : 1 / dir.z);
  cb.m_signs[0] = cb.m_rayDirectionInverse[0] < 0;
  cb.m_signs[1] = cb.m_rayDirectionInverse[1] < 0;
  cb.m_signs[2] = cb.m_rayDirectionInverse[2] < 0;
  cb.m_lambda_max = length;
  // Gathers the objects whose boxes the segment may cross. Unlike Raycast, this doesn't sync the
  // scene first, so it sees the poses as last exchanged.
  im.broadphase.rayTest(ToBt(from), ToBt(to), cb);
  return CastSegmentAmong(from, to, im.castScratch);
}

void PhysicsSystem::CollectSolids(Vec3 lo, Vec3 hi, int group, int mask, const btCollisionObject* self,
                                  std::vector<btCollisionObject*>& out) {
  Impl& im = *impl_;
  // The caller's list is replaced, not added to. It holds candidates by bounding box and suits
  // CastSegmentAmong, which does the exact test.
  out.clear();
  SolidCollector solids;
  solids.group = group;
  solids.mask = mask;
  solids.self = self;
  solids.out = &out;
  LeafCollector leaves;
  leaves.solids = &solids;
  btVector3 mn = ToBt(lo), mx = ToBt(lo);
  // The two corners may come in any order: (3, 0, 0) and (1, 2, 0) give the box from (1, 0, 0) to
  // (3, 2, 0).
  mn.setMin(ToBt(hi));
  mx.setMax(ToBt(hi));
  const btDbvtVolume box = btDbvtVolume::FromMM(mn, mx);
  // Bullet's broadphase keeps two trees, one for recently moved objects and one for those at rest,
  // so both are walked.
  for (btDbvt& tree : im.broadphase.m_sets) tree.collideTVNoStackAlloc(tree.m_root, box, im.treeStack, leaves);
}

std::optional<PhysicsSystem::SegmentHit> PhysicsSystem::CastSegmentAmong(Vec3 from, Vec3 to,
                                                                         const std::vector<btCollisionObject*>& among) const {
  Vec3 d = to - from;
  float length = d.Magnitude();
  if (!(length > 1e-6f)) return std::nullopt;
  Vec3 dir = d * (1.0f / length);
  std::optional<SegmentHit> best;
  for (btCollisionObject* o : among) {
    // The objects must have a Body, as those gathered by SolidCollector do; it isn't tested here.
    Body* b = BodyOf(o);
    if (b->lone) {
      physics_detail::Shape shape;
      // A lone collider is rebuilt as an exact shape from the cached pose and Bullet's dimensions,
      // and tested by the same ray function that Raycast uses.
      shape.center = b->pos;
      shape.rotation = b->rot;
      if (b->shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
        shape.kind = physics_detail::Shape::Box;
        shape.half = FromBt(static_cast<btBoxShape*>(b->shape.get())->getHalfExtentsWithMargin());
      } else {
        shape.radius = static_cast<btSphereShape*>(b->shape.get())->getRadius();
      }
      auto hit = physics_detail::Ray(shape, from, dir, length);
      // Distances become fractions of the segment to match Bullet's results below: a hit at 2.5 on
      // a length of 10 is 0.25. On a tie the earlier candidate stays.
      if (hit && (!best || hit->distance / length < best->fraction))
        best = SegmentHit{o, hit->point, hit->normal, hit->distance / length};
      continue;
    }
    btCollisionWorld::ClosestRayResultCallback ray(ToBt(from), ToBt(to));
    // The ray test sweeps between two transforms, but a ray has just a position, so the rotations
    // are identity.
    btTransform fromT(btQuaternion::getIdentity(), ToBt(from)), toT(btQuaternion::getIdentity(), ToBt(to));
    btCollisionWorld::rayTestSingle(fromT, toT, o, o->getCollisionShape(), o->getWorldTransform(), ray);
    if (ray.hasHit() && (!best || ray.m_closestHitFraction < best->fraction))
      best = SegmentHit{o, FromBt(ray.m_hitPointWorld), FromBt(ray.m_hitNormalWorld.normalized()), ray.m_closestHitFraction};
  }
  return best;
}

std::optional<RaycastHit> PhysicsSystem::Raycast(Vec3 origin, Vec3 direction, float maxDistance, bool hitTriggers) {
  Vec3 dir = direction.Normalized();
  // Refuses a direction without length and a negative or NaN distance. A distance of 0 is
  // accepted.
  if (dir.SqrMagnitude() == 0 || !(maxDistance >= 0)) return std::nullopt;
  Impl& im = *impl_;
  // Moves made since the last step are brought in first, and the boxes refreshed, so the query
  // answers for the scene as it stands now.
  SyncAll();
  im.dynamics.updateAabbs();

  btVector3 from = ToBt(origin), to = ToBt(origin + dir * maxDistance);
  ProxyCollector cb;
  btVector3 d = ToBt(dir);
  cb.m_rayDirectionInverse = btVector3(d.x() == 0 ? BT_LARGE_FLOAT : 1 / d.x(), d.y() == 0 ? BT_LARGE_FLOAT : 1 / d.y(),
                                       d.z() == 0 ? BT_LARGE_FLOAT : 1 / d.z());
  cb.m_signs[0] = cb.m_rayDirectionInverse[0] < 0;
  cb.m_signs[1] = cb.m_rayDirectionInverse[1] < 0;
  cb.m_signs[2] = cb.m_rayDirectionInverse[2] < 0;
  cb.m_lambda_max = d.dot(to - from);
  im.broadphase.rayTest(from, to, cb);

  std::optional<RaycastHit> best;
  std::uint64_t bestOrder = 0;
  auto consider = [&](Collider* c) {
    if (!c->IsActiveAndEnabled() || (c->IsTrigger() && !hitTriggers)) return;
    auto shape = physics_detail::ShapeOf(*c);
    if (!shape) return;
    // Parts of a body are tested one by one on their components' shapes, so the hit names the
    // collider itself and not just the body.
    auto hit = physics_detail::Ray(*shape, origin, dir, maxDistance);
    if (!hit) return;
    std::uint64_t order = im.slots[c].order;
    // At equal distance the collider that joined earlier wins, so the answer doesn't depend on the
    // broadphase order.
    if (!best || hit->distance < best->distance || (hit->distance == best->distance && order < bestOrder)) {
      best = RaycastHit{c, hit->point, hit->normal, hit->distance};
      bestOrder = order;
    }
  };
  for (Body* b : cb.found) {
    if (b->lone) consider(b->lone);
    for (Collider* c : b->parts) consider(c);
  }
  return best;
}

std::vector<Collider*> PhysicsSystem::OverlapSphere(Vec3 center, float radius, bool hitTriggers) {
  Impl& im = *impl_;
  SyncAll();
  im.dynamics.updateAabbs();
  physics_detail::Shape probe;
  probe.kind = physics_detail::Shape::Sphere;
  probe.center = center;
  // A negative radius becomes 0, which makes the probe a single point.
  probe.radius = std::max(radius, 0.0f);
  btVector3 r(probe.radius, probe.radius, probe.radius);
  ProxyCollector cb;
  // A coarse pass with the cube around the sphere; a collider near a corner of the cube can pass
  // here and still fail the exact overlap test below.
  im.broadphase.aabbTest(ToBt(center) - r, ToBt(center) + r, cb);
  std::vector<std::pair<std::uint64_t, Collider*>> out;
  auto consider = [&](Collider* c) {
    if (!c->IsActiveAndEnabled() || (c->IsTrigger() && !hitTriggers)) return;
    auto shape = physics_detail::ShapeOf(*c);
    if (shape && physics_detail::Overlap(probe, *shape)) out.emplace_back(im.slots[c].order, c);
  };
  for (Body* b : cb.found) {
    if (b->lone) consider(b->lone);
    for (Collider* c : b->parts) consider(c);
  }
  // Joining numbers are unique, so the sort is settled by them and the pointers are never
  // compared; the result comes in the order the colliders joined.
  std::sort(out.begin(), out.end());
  std::vector<Collider*> result;
  for (auto& [order, c] : out) result.push_back(c);
  return result;
}

}  // namespace slammed
