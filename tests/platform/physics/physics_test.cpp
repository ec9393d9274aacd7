// Rigid-body integration, trigger contacts once per entering, shape overlaps and ray queries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/engine/registry.h"
#include "platform/engine/world.h"
#include "platform/physics/bullet_memory.h"
#include "platform/physics/physics_system.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/types.h"
#include "platform/prefs/memory_pref_store.h"

namespace slammed {
namespace {

// Records each trigger contact as "own object<-other collider's object".
class TriggerProbe : public Component {
 public:
  explicit TriggerProbe(std::vector<std::string>* journal) : journal_(journal) {}
  void OnTriggerEnter(Collider& other) override {
    journal_->push_back(gameObject().Name() + "<-" + other.gameObject().Name());
    if (onEnter) onEnter(other);
  }
  std::function<void(Collider&)> onEnter;

 private:
  std::vector<std::string>* journal_;
};

class PhysicsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterPhysicsTypes();
    scene = &world.CreateScene("Pista");
  }
  // A car: rigid body on the root, its box collider on a child, a probe on both.
  GameObject& Car(Vec3 at) {
    GameObject& car = scene->CreateObject("Carro");
    car.SetPosition(at);
    auto& rb = car.AddComponent<Rigidbody>();
    rb.SetUseGravity(false);
    GameObject& body = scene->CreateObject("Colisor", &car);
    body.AddComponent<BoxCollider>().SetSize({2, 1, 4});
    car.AddComponent<TriggerProbe>(&journal);
    body.AddComponent<TriggerProbe>(&journal);
    return car;
  }
  GameObject& Checkpoint(Vec3 at) {
    GameObject& cp = scene->CreateObject("Checkpoint");
    cp.SetPosition(at);
    auto& box = cp.AddComponent<BoxCollider>();
    box.SetSize({10, 4, 1});
    box.SetIsTrigger(true);
    cp.AddComponent<TriggerProbe>(&journal);
    return cp;
  }
  World world{std::make_unique<MemoryPrefStore>()};
  PhysicsSystem physics{world};
  Scene* scene = nullptr;
  std::vector<std::string> journal;
};

TEST_F(PhysicsTest, TriggerContactIsReportedOnceWhenItBeginsToBothSidesAndAgainAfterLeaving) {
  GameObject& car = Car({0, 0, -5});
  Checkpoint({0, 0, 0});
  car.GetComponent<Rigidbody>()->SetVelocity({0, 0, 10});
  world.Run(0.2, 10);  // front at z = -3 + 2 = -1: not yet touching (checkpoint spans -0.5..0.5)
  EXPECT_TRUE(journal.empty());
  world.Run(0.5, 10);  // z = 2: inside it over four frames
  const std::vector<std::string> entered{"Colisor<-Checkpoint", "Carro<-Checkpoint", "Checkpoint<-Colisor"};
  EXPECT_EQ(journal, entered);
  EXPECT_EQ(physics.ContactCount(), 1u);
  world.Run(0.2, 10);  // z = 4, the back at 2: clear of it
  EXPECT_EQ(physics.ContactCount(), 0u);
  car.SetPosition({0, 0, 0});
  world.Step(0.1);
  EXPECT_EQ(journal.size(), 6u) << "entering again reports again";

  // Switching the trigger off and on while overlapping counts as entering again.
  car.GetComponent<Rigidbody>()->SetVelocity({});
  scene->Find("Checkpoint")->GetComponent<BoxCollider>()->SetEnabled(false);
  world.Step(0.1);
  scene->Find("Checkpoint")->GetComponent<BoxCollider>()->SetEnabled(true);
  world.Step(0.1);
  EXPECT_EQ(journal.size(), 9u);
}

TEST_F(PhysicsTest, APackInOneTriggerReportsEachCarOnceAndOnlyTheOneThatLeftAgain) {
  // 40 cars side by side in a wide zone: every car once, whatever the pack's size.
  GameObject& zone = Checkpoint({0, 0, 0});
  zone.GetComponent<BoxCollider>()->SetSize({200, 4, 10});
  std::vector<GameObject*> cars;
  for (int i = 0; i < 40; ++i) cars.push_back(&Car({-98 + 5.0f * static_cast<float>(i), 0, 0}));
  world.Run(0.3, 10);
  EXPECT_EQ(physics.ContactCount(), 40u);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "Checkpoint<-Colisor"), 40);
  EXPECT_EQ(journal.size(), 120u);

  // One car leaves and comes back; only it reports again.
  cars[17]->SetPosition({0, 0, 50});
  world.Step(0.1);
  EXPECT_EQ(physics.ContactCount(), 39u);
  cars[17]->SetPosition({-98 + 5.0f * 17, 0, 0});
  world.Step(0.1);
  EXPECT_EQ(physics.ContactCount(), 40u);
  EXPECT_EQ(journal.size(), 123u);
}

TEST_F(PhysicsTest, PairsThatDoNotQualifyReportNothing) {
  struct Case {
    const char* name;
    bool carHasBody, checkpointIsTrigger;
    std::string carLayer;
  } cases[] = {{"two static colliders", false, true, "Default"},
               {"two solid colliders", true, false, "Default"},
               {"ignored layers", true, true, "Carro"}};
  for (auto& c : cases) {
    World w{std::make_unique<MemoryPrefStore>()};
    PhysicsSystem p{w};
    p.IgnoreLayerCollision("IgnoreCollision", "Carro");
    Scene& s = w.CreateScene("Pista");
    std::vector<std::string> j;
    GameObject& car = s.CreateObject("Carro");
    car.SetLayer(c.carLayer);
    if (c.carHasBody) car.AddComponent<Rigidbody>().SetKinematic(true);
    car.AddComponent<SphereCollider>();
    car.AddComponent<TriggerProbe>(&j);
    GameObject& zone = s.CreateObject("Zona");
    zone.SetLayer("IgnoreCollision");
    zone.AddComponent<BoxCollider>().SetIsTrigger(c.checkpointIsTrigger);
    zone.AddComponent<TriggerProbe>(&j);
    w.Step(0.1);
    EXPECT_TRUE(j.empty()) << c.name;
    p.IgnoreLayerCollision("Carro", "IgnoreCollision", false);
    w.Step(0.1);
    EXPECT_EQ(!j.empty(), c.carLayer == "Carro") << c.name << ": only the layer rule lifts";
  }
}

TEST_F(PhysicsTest, HandlerThatDestroysOrHidesDuringAContactIsSafe) {
  GameObject& car = Car({0, 0, 0});
  GameObject& cp = Checkpoint({0, 0, 0});
  GameObject& cp2 = Checkpoint({0, 0, 1});
  cp2.SetName("Checkpoint2");
  car.GetComponent<TriggerProbe>()->onEnter = [&](Collider& other) {
    if (&other.gameObject() == &cp) world.Destroy(cp);
    else other.gameObject().SetActive(false);
  };
  world.Step(0.1);
  EXPECT_EQ(scene->Find("Checkpoint"), nullptr);
  EXPECT_FALSE(cp2.ActiveSelf());
  // cp: both sides still hear the contact (its destroy waits for the frame's end); cp2 was hidden
  // by the car's handler, so its own side hears nothing.
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "Checkpoint<-Colisor"), 1);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "Checkpoint2<-Colisor"), 0);
  world.Step(0.1);
  EXPECT_EQ(physics.ContactCount(), 0u);
}

TEST_F(PhysicsTest, FixedStepsAreSemiImplicitDeterministicAndSkipKinematicBodies) {
  auto run = [](int frames, double frame) {
    World w{std::make_unique<MemoryPrefStore>()};
    PhysicsSystem p{w};
    Scene& s = w.CreateScene("Pista");
    GameObject& o = s.CreateObject("Caixa");
    auto& rb = o.AddComponent<Rigidbody>();
    rb.SetMass(2);
    rb.SetAngularDrag(0);
    rb.SetAngularVelocity({0, 3.14159265f, 0});
    for (int i = 0; i < frames; ++i) {
      rb.AddForce({4, 0, 0});  // 2 m/s² along x
      w.Step(frame);
    }
    return std::make_pair(o.Position(), o.Rotation());
  };
  // One second in frames of 1/60 s, and in frames of 1/30 s (two fixed steps each): the same 60
  // steps of h = 1/60 s, semi-implicit Euler: x = a h² n(n+1)/2.
  auto [pos, rot] = run(60, 1.0 / 60);
  const double h = 1.0 / 60, n = 60;
  EXPECT_NEAR(pos.x, 2 * h * h * n * (n + 1) / 2, 1e-4);
  EXPECT_NEAR(pos.y, -9.81 * h * h * n * (n + 1) / 2, 1e-3);
  EXPECT_NEAR(std::fabs(rot.YawDegrees()), 180, 0.01) << "half a turn per second for one second";
  auto again = run(60, 1.0 / 60);
  EXPECT_EQ(again.first, pos) << "bit for bit";
  EXPECT_EQ(again.second, rot);
  EXPECT_NEAR(run(30, 1.0 / 30).first.y, pos.y, 1e-4);
  // A frame shorter than the fixed step waits for the next one.
  EXPECT_EQ(run(1, 0.01).first, Vec3{});

  GameObject& o = scene->CreateObject("Exposicao");
  auto& rb = o.AddComponent<Rigidbody>();
  rb.SetKinematic(true);
  rb.SetVelocity({1, 0, 0});
  rb.AddForce({100, 0, 0});
  world.Run(1, 10);
  EXPECT_EQ(o.Position(), (Vec3{0, 0, 0}));
  EXPECT_EQ(rb.PendingForce(), (Vec3{}));
  rb.SetKinematic(false);  // handed back to the simulation
  rb.SetUseGravity(false);
  world.Step(0.5);
  EXPECT_NEAR(o.Position().x, 0.5f, 1e-5);
  world.SetTimeScale(0);
  world.Step(0.5);
  EXPECT_NEAR(o.Position().x, 0.5f, 1e-5) << "no step while game time stands still";
}

TEST_F(PhysicsTest, ShapeOverlapsAndRayQueries) {
  GameObject& a = scene->CreateObject("A");
  auto& boxA = a.AddComponent<BoxCollider>();
  GameObject& b = scene->CreateObject("B");
  auto& boxB = b.AddComponent<BoxCollider>();
  auto& sphere = scene->CreateObject("S").AddComponent<SphereCollider>();
  struct Case {
    Vec3 bAt;
    float bYaw;
    Vec3 sphereAt;
    bool boxes, sphereBox;
  } cases[] = {
      {{1.0f, 0, 0}, 0, {1.0f, 0, 0}, true, true},         // faces touch; sphere centre on A's face
      {{1.1f, 0, 0}, 0, {1.6f, 0, 0}, false, false},
      {{1.2f, 0, 0}, 45, {0.9f, 0.9f, 0}, true, false},  // rotated corner reaches A; sphere 0.57 off A's corner
      {{0, 0, 0}, 0, {0.8f, 0.8f, 0}, true, true},         // within 0.5 of A's corner (0.42)
  };
  for (auto& c : cases) {
    b.SetPosition(c.bAt);
    b.SetRotation(Quat::Yaw(c.bYaw));
    sphere.gameObject().SetPosition(c.sphereAt);
    EXPECT_EQ(CollidersOverlap(boxA, boxB), c.boxes) << c.bAt << " yaw " << c.bYaw;
    EXPECT_EQ(CollidersOverlap(sphere, boxA), c.sphereBox) << c.sphereAt;
  }
  // Scale reaches the shapes.
  b.SetRotation({});
  b.SetPosition({3, 0, 0});
  EXPECT_FALSE(CollidersOverlap(boxA, boxB));
  b.SetLocalScale({6, 1, 1});
  EXPECT_TRUE(CollidersOverlap(boxA, boxB));

  // The nearest solid collider along the ray; triggers only on request.
  b.SetLocalScale({1, 1, 1});
  sphere.gameObject().SetPosition({-3, 0, 0});
  sphere.SetIsTrigger(true);
  auto hit = physics.Raycast({-10, 0, 0}, {1, 0, 0}, 100);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, &boxA);
  EXPECT_NEAR(hit->distance, 9.5f, 1e-5);
  EXPECT_EQ(hit->normal, (Vec3{-1, 0, 0}));
  auto withTriggers = physics.Raycast({-10, 0, 0}, {2, 0, 0}, 100, true);
  ASSERT_TRUE(withTriggers);
  EXPECT_EQ(withTriggers->collider, &sphere);
  EXPECT_NEAR(withTriggers->distance, 6.5f, 1e-5);
  EXPECT_FALSE(physics.Raycast({-10, 0, 0}, {1, 0, 0}, 5));
  EXPECT_FALSE(physics.Raycast({-10, 0, 0}, {0, 0, 0}, 100));
  EXPECT_EQ(physics.OverlapSphere({3, 0, 0}, 0.6f).size(), 1u);
}

TEST_F(PhysicsTest, ContentFieldsReachTheComponents) {
  GameObject& o = scene->CreateObject("Carro");
  auto& rb = o.AddComponent<Rigidbody>();
  auto& box = o.AddComponent<BoxCollider>();
  ObjectPathResolver r(o);
  Registry& reg = Registry::Global();
  reg.SetField(rb, "isKinematic", true, r);
  reg.SetField(rb, "mass", 1200, r);
  reg.SetField(box, "isTrigger", true, r);
  reg.SetField(box, "size", Json::array({2, 1, 4}), r);
  EXPECT_TRUE(rb.IsKinematic());
  EXPECT_FLOAT_EQ(rb.Mass(), 1200);
  EXPECT_TRUE(box.IsTrigger());
  EXPECT_EQ(box.Size(), (Vec3{2, 1, 4}));
  reg.Call(rb, "SetKinematic", false);
  EXPECT_FALSE(rb.IsKinematic());
}

}  // namespace
}  // namespace slammed

TEST(BulletMemory, SmallBlocksComeBackFromTheirSizeClassAndLargeOnesStillWork) {
  struct Case {
    std::size_t size, sameClassSize;
  };
  for (const Case& c : {Case{1, 64}, Case{65, 128}, Case{500, 512}, Case{4096, 4033}}) {
    SCOPED_TRACE(c.size);
    void* a = slammed::bullet_memory::Allocate(c.size);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(a) % 16, 0u);
    std::memset(a, 0xAB, c.size);
    slammed::bullet_memory::Free(a);
    // The block just freed is the next one of its class, whatever size within the class asks.
    void* b = slammed::bullet_memory::Allocate(c.sameClassSize);
    EXPECT_EQ(b, a);
    std::memset(b, 0xCD, c.sameClassSize);
    slammed::bullet_memory::Free(b);
    // Many live blocks at once, past a refill's worth: each its own, aligned and whole. Each is
    // filled with its own byte and checked after all are written, so overlapping blocks show.
    std::vector<unsigned char*> live;
    for (int i = 0; i < 100; ++i) {
      auto* p = static_cast<unsigned char*>(slammed::bullet_memory::Allocate(c.size));
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 16, 0u);
      std::memset(p, i, c.size);
      live.push_back(p);
    }
    for (int i = 0; i < 100; ++i) {
      EXPECT_EQ(live[static_cast<std::size_t>(i)][0], i);
      EXPECT_EQ(live[static_cast<std::size_t>(i)][c.size - 1], i);
    }
    for (unsigned char* p : live) slammed::bullet_memory::Free(p);
  }
  for (std::size_t size : {slammed::bullet_memory::kLargestRecycled + 1, std::size_t{1} << 20}) {
    void* big = slammed::bullet_memory::Allocate(size);
    ASSERT_NE(big, nullptr);
    std::memset(big, 0x5A, size);
    slammed::bullet_memory::Free(big);
  }
  slammed::bullet_memory::Free(nullptr);
#if !defined(__SANITIZE_ADDRESS__)
  EXPECT_TRUE(slammed::bullet_memory::Installed());
#endif
}
