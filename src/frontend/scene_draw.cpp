// World to drawing: every visible renderer with its material copies, cars posed from their rigs
// (ride height, camber, steering, spin, wheel stance), lights, shadows, flares and the camera.
#include "frontend/scene_draw.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/anim/animator.h"
#include "platform/engine/world.h"
#include "platform/physics/collider.h"
#include "platform/render/lens_flare.h"
#include "platform/render/light.h"
#include "platform/render/projector.h"
#include "platform/render/renderer.h"
#include "platform/vehicle/vehicle_rig.h"

namespace slammed::frontend {

namespace {

glm::vec3 G(Vec3 v) { return {v.x, v.y, v.z}; }
Vec3 V(glm::vec3 v) { return {v.x, v.y, v.z}; }

// Ride height as the game sets it (suspension travel, metres) moves the body by half as much:
// 0.4 is the template's stance, 0.05 sits the body 17.5 cm lower.
constexpr float kNeutralSuspension = 0.4f;
constexpr float kBodyPerSuspension = 0.5f;

struct CarPose {
  const GameObject* root = nullptr;
  const VehicleRig* rig = nullptr;
  glm::mat4 world{1}, inverse{1};
  glm::mat4 body{1};  // car space: ride height and pitch
  float frontZ = 1.2f, rearZ = -1.2f;
};

const VehicleRig* RigOf(const GameObject& o) { return o.GetComponent<VehicleRig>(); }

// The car an object belongs to and the wheel holder above it (an object whose animator has the
// "aro" parameter), if any.
const GameObject* CarRoot(const GameObject& o, const GameObject** holder) {
  *holder = nullptr;
  for (const GameObject* p = &o; p; p = p->Parent()) {
    if (!*holder)
      if (auto* a = p->GetComponent<Animator>(); a && a->HasParameter("aro")) *holder = p;
    if (RigOf(*p)) return p;
  }
  return nullptr;
}

CarPose PoseCar(const GameObject& root) {
  CarPose pose;
  pose.root = &root;
  pose.rig = RigOf(root);
  pose.world = WorldMatrix(root);
  pose.inverse = glm::inverse(pose.world);
  // Axle positions from the wheel objects (the holders' parents), else the wheelbase.
  const float half = pose.rig ? pose.rig->Def().wheelbase / 2 : 1.25f;
  pose.frontZ = half;
  pose.rearZ = -half;
  if (const GameObject* rodas = root.Find("Rodas"); rodas && rodas->ChildCount() >= 4) {
    float f = -1e9f, r = 1e9f;
    for (auto& w : rodas->Children()) f = std::max(f, w->LocalPosition().z), r = std::min(r, w->LocalPosition().z);
    if (f > r) pose.frontZ = f, pose.rearZ = r;
  }
  if (pose.rig) {
    const auto& w = pose.rig->Wheels();
    const float sf = (w[kFrontLeft].suspensionDistance + w[kFrontRight].suspensionDistance) / 2;
    const float sr = (w[kRearLeft].suspensionDistance + w[kRearRight].suspensionDistance) / 2;
    const float of = (sf - kNeutralSuspension) * kBodyPerSuspension, orr = (sr - kNeutralSuspension) * kBodyPerSuspension;
    const float slope = (of - orr) / (pose.frontZ - pose.rearZ);
    // y' = y + offset(z): a shear along z, exact for the heights and small enough not to skew.
    pose.body = glm::mat4(1);
    pose.body[2][1] = slope;
    pose.body[3][1] = orr - slope * pose.rearZ;
  }
  return pose;
}

int WheelIndex(const GameObject& wheel, const CarPose& pose) {
  glm::vec3 p = glm::vec3(pose.inverse * WorldMatrix(wheel)[3]);
  const bool left = p.x < 0, front = p.z > (pose.frontZ + pose.rearZ) / 2;
  return front ? (left ? kFrontLeft : kFrontRight) : (left ? kRearLeft : kRearRight);
}

// A wheel model (or brake) under `holder`: placed at its axle with the rig's radius so the tyre
// stands on the ground, tilted by camber, turned by steering, spun by the wheel's rotation.
glm::mat4 WheelMatrix(const GameObject& o, const GameObject& holder, const CarPose& pose, bool spins) {
  const GameObject& wheel = holder.Parent() ? *holder.Parent() : holder;
  glm::mat4 inCar = pose.inverse * WorldMatrix(wheel);
  glm::vec3 axle = glm::vec3(inCar[3]);
  float camber = 0, steer = 0, spin = 0;
  if (pose.rig) {
    const PhysicsWheel& pw = pose.rig->Wheel(WheelIndex(wheel, pose));
    axle.y = pw.radius;
    camber = pw.camber;
    steer = pw.steerAngle;
    spin = pw.spinAngle;
  }
  // Negative camber leans the top of the wheel in, toward the car's centre line.
  const float side = axle.x < 0 ? -1.0f : 1.0f;
  const float c = glm::radians(camber);
  glm::mat4 tilt(1);
  tilt[0] = glm::vec4(std::cos(c), -side * std::sin(c), 0, 0);
  tilt[1] = glm::vec4(side * std::sin(c), std::cos(c), 0, 0);
  glm::mat4 turn = RotationMatrix(Quat::Yaw(steer));
  glm::mat4 wheelRot = inCar;
  wheelRot[3] = glm::vec4(0, 0, 0, 1);
  glm::mat4 below = glm::inverse(WorldMatrix(wheel)) * WorldMatrix(o);  // holder scale, model offsets
  glm::mat4 roll = spins ? RotationMatrix(Quat::AxisAngle({1, 0, 0}, spin)) : glm::mat4(1);
  glm::mat4 t = glm::translate(glm::mat4(1), axle);
  return pose.world * t * tilt * turn * wheelRot * below * roll;
}

// What a head lamp shows: its colour when lit (the engine running), else the dim glass of it.
Color LampColor(const VehicleRig& rig) {
  const Color c = rig.HeadlightColor();
  if (rig.EngineRunning()) return c;
  return {0.12f + 0.18f * c.r, 0.12f + 0.18f * c.g, 0.12f + 0.18f * c.b, c.a};
}

std::string Stripped(const std::string& name) {
  constexpr std::string_view suffix = " (Instance)";
  if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
    return name.substr(0, name.size() - suffix.size());
  return name;
}

DrawMaterial ReadMaterial(const Material* m, SceneCache& cache) {
  DrawMaterial d;
  if (!m) return d;
  if (m->HasColor(Material::kMainColor)) d.color = m->GetColor();
  if (m->HasFloat("_Glossiness")) d.gloss = m->GetFloat("_Glossiness");
  if (m->HasFloat("_Metallic")) d.metal = m->GetFloat("_Metallic");
  if (m->HasColor("_GlassColor")) d.glass = m->GetColor("_GlassColor");
  const Texture t = m->MainTexture();
  if (!t.Empty()) {
    d.textureName = t.name;
    d.texture = cache.Meshes().GetTexture(t.name);
  }
  return d;
}

}  // namespace

glm::mat4 RotationMatrix(Quat q) {
  glm::mat4 m(1);
  m[0] = glm::vec4(G(q.Rotate({1, 0, 0})), 0);
  m[1] = glm::vec4(G(q.Rotate({0, 1, 0})), 0);
  m[2] = glm::vec4(G(q.Rotate({0, 0, 1})), 0);
  return m;
}

glm::mat4 LocalMatrix(const GameObject& o) {
  glm::mat4 m = RotationMatrix(o.LocalRotation());
  const Vec3 s = o.LocalScale(), p = o.LocalPosition();
  m[0] *= s.x;
  m[1] *= s.y;
  m[2] *= s.z;
  m[3] = glm::vec4(p.x, p.y, p.z, 1);
  return m;
}

glm::mat4 WorldMatrix(const GameObject& o) {
  glm::mat4 m = LocalMatrix(o);
  for (const GameObject* p = o.Parent(); p; p = p->Parent()) m = LocalMatrix(*p) * m;
  return m;
}

const TrackModel* SceneCache::Track(const World& world) {
  const Scene* scene = world.ActiveScene();
  if (!scene) return nullptr;
  if (!track_ || trackScene_ != scene || track_->scene != scene->Name()) {
    track_ = std::make_unique<TrackModel>(BuildTrack(world));
    trackScene_ = scene;
  }
  return track_.get();
}

void BuildDrawing(const World& world, const CameraState& camera, SceneCache& cache, Drawing& out) {
  out.items.clear();
  out.marks.clear();
  out.lights.clear();
  out.flares.clear();
  out.view = camera.view;
  out.track = cache.Track(world);
  out.hasCar = FocusCar(world) != nullptr;

  std::vector<CarPose> cars;
  auto poseOf = [&](const GameObject& root) -> const CarPose& {
    for (auto& c : cars)
      if (c.root == &root) return c;
    cars.push_back(PoseCar(root));
    return cars.back();
  };

  std::map<std::string, int> slots;
  world.ForEachActiveComponent([&](Component& c) {
    if (!c.Enabled()) return true;
    const GameObject& o = c.gameObject();
    if (auto* r = dynamic_cast<const Renderer*>(&c)) {
      if (r->Mesh().empty()) return true;
      const auto& mats = r->DrawnMaterials();
      slots.clear();
      for (std::size_t i = 0; i < mats.size(); ++i)
        if (mats[i]) slots.emplace(Stripped(mats[i]->Name()), static_cast<int>(i));
      const GameObject* holder = nullptr;
      const GameObject* car = CarRoot(o, &holder);
      WheelStance stance;
      if (holder)
        if (auto* a = holder->GetComponent<Animator>()) stance = {a->GetFloat("aro"), a->GetFloat("tala"), a->GetFloat("fora")};
      const Mesh* mesh = cache.Meshes().Get(r->Mesh(), slots, stance);
      if (!mesh) return true;
      glm::mat4 model;
      Color lamp = Color::White();
      if (car) {
        const CarPose& pose = poseOf(*car);
        if (holder) model = WheelMatrix(o, *holder, pose, dynamic_cast<const SkinnedMeshRenderer*>(r) != nullptr);
        else model = pose.world * pose.body * pose.inverse * WorldMatrix(o);
        if (pose.rig) lamp = LampColor(*pose.rig);
      } else {
        model = WorldMatrix(o);
      }
      for (const SubMesh& sm : mesh->subMeshes) {
        DrawItem item;
        item.mesh = mesh;
        item.sub = sm;
        item.model = model;
        const Material* m = sm.slot >= 0 && sm.slot < static_cast<int>(mats.size()) ? mats[sm.slot].get() : nullptr;
        item.material = ReadMaterial(m, cache);
        item.material.lamp = lamp;
        out.items.push_back(std::move(item));
      }
      return true;
    }
    if (auto* l = dynamic_cast<const Light*>(&c)) {
      if (l->Type() == LightType::Directional) {
        out.sunDirection = o.Forward();
        out.sunColor = l->GetColor();
        return true;
      }
      const GameObject* holder = nullptr;
      const GameObject* car = CarRoot(o, &holder);
      glm::vec3 pos = G(o.Position());
      if (car) {
        const CarPose& pose = poseOf(*car);
        pos = glm::vec3(pose.world * pose.body * pose.inverse * glm::vec4(pos, 1));
        if (!o.GetComponent<LensFlare>()) {
          // The underglow: coloured light on the ground under the body, brightest at 100.
          Vec2 half{1.1f, 2.5f};
          if (auto* box = car->GetComponentInChildren<BoxCollider>(true)) half = {box->Size().x / 2 + 0.9f, box->Size().z / 2 + 0.8f};
          GroundMark g;
          g.kind = GroundMark::Kind::Glow;
          g.center = car->Position() + Vec3{0, 0.02f, 0};
          g.halfSize = half;
          g.yaw = car->Rotation().YawDegrees();
          g.color = l->GetColor();
          g.strength = std::clamp(l->Intensity() / 30.0f, 0.3f, 2.5f);
          out.marks.push_back(g);
          return true;
        }
      }
      out.lights.push_back({V(pos), l->GetColor(), l->Intensity(), l->Range()});
      return true;
    }
    if (auto* f = dynamic_cast<const LensFlare*>(&c)) {
      const GameObject* holder = nullptr;
      glm::vec3 pos = G(o.Position());
      if (const GameObject* car = CarRoot(o, &holder)) {
        const CarPose& pose = poseOf(*car);
        pos = glm::vec3(pose.world * pose.body * pose.inverse * glm::vec4(pos, 1));
      }
      // The game's brightness falls with camera distance (1.98 / d); a flare keeps a readable size.
      out.flares.push_back({V(pos), f->GetColor(), 0.35f + 0.25f * std::clamp(f->Brightness(), 0.0f, 3.0f)});
      return true;
    }
    if (auto* p = dynamic_cast<const Projector*>(&c)) {
      const GameObject* holder = nullptr;
      const GameObject* car = CarRoot(o, &holder);
      GroundMark g;
      g.kind = GroundMark::Kind::Shadow;
      const GameObject& at = car ? *car : o;
      g.center = at.Position() + Vec3{0, 0.015f, 0};
      g.yaw = at.Rotation().YawDegrees();
      g.halfSize = {p->OrthographicSize() * 0.42f, p->OrthographicSize() * 0.95f};
      if (car)
        if (auto* box = car->GetComponentInChildren<BoxCollider>(true)) g.halfSize = {box->Size().x / 2 + 0.15f, box->Size().z / 2 + 0.2f};
      g.color = {0, 0, 0, 1};
      g.strength = 0.65f;
      out.marks.push_back(g);
      return true;
    }
    return true;
  });

  // Lit head lamps (the engine running) light the ground ahead of their car in their colour.
  for (const CarPose& pose : cars) {
    if (!pose.rig || !pose.rig->EngineRunning()) continue;
    GroundMark g;
    g.kind = GroundMark::Kind::Glow;
    g.center = pose.root->Position() + pose.root->Forward() * (pose.frontZ + 3.2f) + Vec3{0, 0.02f, 0};
    g.halfSize = {1.8f, 2.6f};
    g.yaw = pose.root->Rotation().YawDegrees();
    g.color = pose.rig->HeadlightColor();
    g.strength = 0.22f;
    out.marks.push_back(g);
  }
}

}  // namespace slammed::frontend
