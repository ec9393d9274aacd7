// Camera choice and motion: turntable in the menu, orbit in the workshop, the scene's camera on
// maps and a free camera in photo mode.
#include "frontend/scene_camera.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/world.h"
#include "platform/physics/collider.h"
#include "platform/render/camera.h"
#include "platform/vehicle/chase_camera.h"
#include "platform/vehicle/vehicle_rig.h"

namespace slammed::frontend {

namespace {
constexpr float kDeg = 3.14159265358979323846f / 180;

const Camera* MainCamera(const World& world) {
  const Camera* found = nullptr;
  world.ForEachActiveComponent([&](Component& c) {
    if (auto* cam = dynamic_cast<Camera*>(&c))
      if (cam->Enabled() && cam->gameObject().Tag() == "MainCamera") found = cam;
    return found == nullptr;
  });
  return found;
}

Vec3 Orbit(Vec3 target, float yaw, float pitch, float distance) {
  // yaw 0 looks at the car's front from ahead of it; positive yaw moves round to its left.
  const float cy = std::cos(yaw * kDeg), sy = std::sin(yaw * kDeg), cp = std::cos(pitch * kDeg), sp = std::sin(pitch * kDeg);
  return target + Vec3{-sy * cp, sp, cy * cp} * distance;
}

float Approach(float from, float to, float rate, double dt) {
  const float k = 1 - std::exp(-rate * static_cast<float>(dt));
  return from + (to - from) * k;
}

Vec3 Approach(Vec3 from, Vec3 to, float rate, double dt) {
  return {Approach(from.x, to.x, rate, dt), Approach(from.y, to.y, rate, dt), Approach(from.z, to.z, rate, dt)};
}

constexpr float kPi = 3.14159265358979323846f;
constexpr double kSwingSeconds = 24;
constexpr float kSwingDegrees = 55;

// Where on screen (-1..1 across, -1..1 up) the menu shows its car, and how far back the camera
// stands (times the car's length): in the main menu the space between the buttons on the left
// and the track panel on the right, above the row of games; in the garage the band between the
// car list and the skin buttons.
struct MenuShot {
  Vec2 at;
  float distance;
};
MenuShot MenuFraming(const World& world) {
  const Scene* scene = world.ActiveScene();
  const GameObject* menu = scene ? scene->Find("Canvas/MenuPrincipal") : nullptr;
  if (menu && menu->ActiveInHierarchy()) return {{-0.16f, 0.15f}, 1.6f};
  const GameObject* garage = scene ? scene->Find("Canvas/PainelGaragem") : nullptr;
  if (garage && garage->ActiveInHierarchy()) return {{0, -0.08f}, 2.1f};
  return {{0, 0}, 1.6f};
}

// The point to look at from `eye` so that `centre` shows at `at` on a 16:9 screen.
Vec3 Framed(Vec3 centre, Vec3 eye, Vec2 at, float fieldOfView) {
  const Vec3 toward = centre - eye;
  const float dist = toward.Magnitude();
  if (dist < 1e-3f) return centre;
  const Vec3 f = toward * (1 / dist);
  Vec3 right = Vec3{0, 1, 0}.Cross(f);
  if (right.SqrMagnitude() < 1e-6f) return centre;
  right = right.Normalized();
  const Vec3 up = f.Cross(right);
  const float tanV = std::tan(fieldOfView * kDeg / 2), tanH = tanV * 16 / 9;
  return centre - right * (at.x * tanH * dist) - up * (at.y * tanV * dist);
}

}  // namespace

const GameObject* FocusCar(const World& world) {
  const GameObject* car = nullptr;
  world.ForEachActiveComponent([&](Component& c) {
    if (dynamic_cast<VehicleRig*>(&c) && !static_cast<VehicleRig&>(c).AiControlled()) car = &c.gameObject();
    return car == nullptr;
  });
  if (!car)
    world.ForEachActiveComponent([&](Component& c) {
      if (dynamic_cast<VehicleRig*>(&c)) car = &c.gameObject();
      return car == nullptr;
    });
  return car;
}

bool WorkshopOpen(const World& world, WorkshopShot* shot) {
  const Scene* scene = world.ActiveScene();
  if (!scene) return false;
  const GameObject* panel = scene->Find("Canvas/Oficina");
  if (!panel || !panel->ActiveInHierarchy()) return false;
  WorkshopShot s = WorkshopShot::ThreeQuarters;
  if (const GameObject* p = panel->Find("PainelRodas"); p && p->ActiveInHierarchy()) s = WorkshopShot::Wheel;
  if (const GameObject* p = panel->Find("PainelSuspensao"); p && p->ActiveInHierarchy()) s = WorkshopShot::Side;
  if (shot) *shot = s;
  return true;
}

void UpdateCamera(const World& world, const CameraContext& ctx, const CameraInput& input, double dt, CameraState& st) {
  const Camera* main = MainCamera(world);
  const GameObject* car = FocusCar(world);
  CameraView target = st.view;
  if (main) {
    target.fieldOfView = main->FieldOfView();
    target.nearClip = std::max(0.05f, main->NearClip());
    target.farClip = main->FarClip();
  }
  const bool chase = main && main->gameObject().GetComponent<ChaseCamera>();
  WorkshopShot shot{};
  CameraMode mode = CameraMode::Scene;
  if (ctx.photoMode) mode = CameraMode::Photo;
  else if (car && WorkshopOpen(world, &shot)) mode = CameraMode::Workshop;
  else if (car && !chase) mode = CameraMode::Turntable;

  if (mode != st.mode || (mode == CameraMode::Workshop && shot != st.shot)) {
    // A new shot starts from its own framing; what the player turned is forgotten.
    st.userYaw = st.userPitch = 0;
    st.zoom = 1;
  }
  const bool snap = mode != st.mode && (mode == CameraMode::Scene || st.mode == CameraMode::Scene);
  if (mode == CameraMode::Photo && !st.photoStarted) {
    st.freeEye = st.view.eye;
    Vec3 d = (st.view.target - st.view.eye).Normalized();
    st.freeYaw = std::atan2(d.x, d.z) / kDeg;
    st.freePitch = std::asin(std::clamp(d.y, -1.0f, 1.0f)) / kDeg;
  }
  st.photoStarted = mode == CameraMode::Photo;
  st.mode = mode;
  st.shot = shot;

  Vec3 carPos{}, carFwd{0, 0, 1};
  float carYaw = 0, carLength = 4.2f;
  if (car) {
    carPos = car->Position();
    carFwd = car->Forward();
    carYaw = car->Rotation().YawDegrees();
    if (auto* box = car->GetComponentInChildren<BoxCollider>(true)) carLength = std::max(3.0f, box->Size().z);
  }
  switch (mode) {
    case CameraMode::Scene:
      if (main) {
        target.eye = main->gameObject().Position();
        target.target = target.eye + main->gameObject().Forward() * 10;
      }
      break;
    case CameraMode::Turntable: {
      // The table swings the car from one front three-quarter view to the other and back, once in
      // 24 s, starting from its front left.
      st.turntable = std::fmod(st.turntable + dt, kSwingSeconds);
      st.userYaw -= input.dragX * 0.3f;
      st.zoom = std::clamp(st.zoom * std::pow(0.9f, input.wheel), 0.5f, 2.5f);
      const float phase = static_cast<float>(st.turntable / kSwingSeconds) * 2 * kPi + std::asin(35.0f / kSwingDegrees);
      const float yaw = carYaw + kSwingDegrees * std::sin(phase) + st.userYaw;
      const Vec3 centre = carPos + Vec3{0, 0.6f, 0};
      const MenuShot shot = MenuFraming(world);
      target.eye = Orbit(centre, yaw, 10, carLength * shot.distance * st.zoom);
      target.target = Framed(centre, target.eye, shot.at, target.fieldOfView);
      break;
    }
    case CameraMode::Workshop: {
      st.userYaw -= input.dragX * 0.3f;
      st.userPitch = std::clamp(st.userPitch + input.dragY * 0.2f, -20.0f, 60.0f);
      st.zoom = std::clamp(st.zoom * std::pow(0.9f, input.wheel), 0.35f, 2.5f);
      Vec3 look = carPos + Vec3{0, 0.6f, 0};
      float yaw = 35, pitch = 12, dist = carLength * 1.2f;
      if (shot == WorkshopShot::Wheel) {
        // The front-left wheel, nearly side on.
        look = carPos + carFwd * (carLength * 0.3f) + Vec3{0, 0.35f, 0} +
               Vec3{-carFwd.z, 0, carFwd.x} * 0.85f;
        yaw = 80, pitch = 5, dist = 2.4f;
      } else if (shot == WorkshopShot::Side) {
        look = carPos + Vec3{0, 0.5f, 0};
        yaw = 90, pitch = 2, dist = carLength * 1.35f;
      }
      const float p = std::clamp(pitch + st.userPitch, -5.0f, 80.0f);
      target.target = look;
      target.eye = Orbit(look, carYaw + yaw + st.userYaw, p, dist * st.zoom);
      if (target.eye.y < 0.15f) target.eye.y = 0.15f;
      break;
    }
    case CameraMode::Photo: {
      st.freeYaw += input.dragX * 0.25f;
      st.freePitch = std::clamp(st.freePitch - input.dragY * 0.25f, -85.0f, 85.0f);
      const float cy = std::cos(st.freeYaw * kDeg), sy = std::sin(st.freeYaw * kDeg);
      const float cp = std::cos(st.freePitch * kDeg), sp = std::sin(st.freePitch * kDeg);
      Vec3 dir{sy * cp, sp, cy * cp};
      st.freeEye = st.freeEye + dir * (input.wheel * 0.5f);
      if (st.freeEye.y < 0.1f) st.freeEye.y = 0.1f;
      target.eye = st.freeEye;
      target.target = st.freeEye + dir * 10;
      st.view = target;
      return;
    }
  }
  if (snap || ctx.snap || mode == CameraMode::Scene || dt <= 0) {
    st.view = target;
  } else {
    // Between shots the camera glides; the player's own drags move it at once.
    st.view.eye = Approach(st.view.eye, target.eye, 7, dt);
    st.view.target = Approach(st.view.target, target.target, 7, dt);
    st.view.fieldOfView = target.fieldOfView;
    st.view.nearClip = target.nearClip;
    st.view.farClip = target.farClip;
  }
}

}  // namespace slammed::frontend
