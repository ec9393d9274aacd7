// Quality levels, the resolution share, the speed blur and the rear view, read from the world.
#include "frontend/render_settings.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/world.h"
#include "platform/race/race_tracker.h"
#include "platform/render/post_process.h"
#include "platform/vehicle/chase_camera.h"
#include "platform/vehicle/vehicle_rig.h"

namespace slammed::frontend {

RenderSettings QualityLevelSettings(int level) {
  RenderSettings s;
  switch (std::clamp(level, 0, 3)) {
    case 0:
      s.samples = 0, s.shadows = false, s.flares = false, s.reflections = false, s.renderScale = 0.6f;
      break;
    case 1:
      s.samples = 0, s.renderScale = 0.8f;
      break;
    case 2:
      s.samples = 2;
      break;
    default:
      s.samples = 4;
      break;
  }
  return s;
}

float ResolutionShare(const DisplaySettings& d) {
  if (d.nativeWidth <= 0 || d.nativeHeight <= 0 || d.screenWidth <= 0 || d.screenHeight <= 0) return 1;
  const double area = (static_cast<double>(d.screenWidth) * d.screenHeight) / (static_cast<double>(d.nativeWidth) * d.nativeHeight);
  return static_cast<float>(std::clamp(std::sqrt(area), 0.05, 1.0));
}

CameraView RearView(const GameObject& car) {
  const Quat r = car.Rotation();
  CameraView v;
  v.eye = car.Position() + r.Rotate({0, 1.55f, -0.6f});
  v.target = car.Position() + r.Rotate({0, 0.6f, -20});
  v.fieldOfView = 22;
  v.nearClip = 0.2f;
  v.farClip = 400;
  return v;
}

namespace {

// Below this speed nothing streaks; the blur is full from kFullBlurKmh on.
constexpr float kBlurFromKmh = 30, kFullBlurKmh = 160;

float MotionBlurAmount(const World& world, const GameObject* car, int& samples) {
  const PostProcessVolume* volume = world.FindObjectOfType<PostProcessVolume>();
  if (!volume || !volume->IsActiveAndEnabled() || !volume->Profile().motionBlur || !volume->Profile().motionBlur->enabled) return 0;
  const MotionBlur& blur = *volume->Profile().motionBlur;
  const VehicleRig* rig = car ? car->GetComponent<VehicleRig>() : nullptr;
  if (!rig) return 0;
  samples = std::clamp(blur.sampleCount, 2, 32);
  const float speed = std::clamp((rig->SpeedKmh() - kBlurFromKmh) / (kFullBlurKmh - kBlurFromKmh), 0.0f, 1.0f);
  const float shutter = std::isfinite(blur.shutterAngle) ? std::clamp(blur.shutterAngle / 270, 0.0f, 1.33f) : 1;
  return std::clamp(volume->Weight(), 0.0f, 1.0f) * shutter * speed;
}

}  // namespace

RenderSettings ReadRenderSettings(const World& world, const CameraState& camera, bool mirrors) {
  RenderSettings s = QualityLevelSettings(world.Display().qualityLevel);
  s.renderScale *= ResolutionShare(world.Display());
  if (camera.mode != CameraMode::Scene) return s;
  // The scene's camera with a car in view is the chase camera of a map: the car it follows (the
  // player's, also while the autopilot drives it).
  const ChaseCamera* chase = world.FindObjectOfType<ChaseCamera>();
  const GameObject* car = chase ? chase->FollowedObject() : nullptr;
  if (!car) car = FocusCar(world);
  if (!car) return s;
  s.motionBlur = MotionBlurAmount(world, car, s.blurSamples);
  // No mirror over the results: the player's race is over.
  const RaceTracker* race = RaceTracker::Instance();
  const bool raceOver = race && race->Player() && race->Player()->Finished();
  if (mirrors && !raceOver) s.mirror = RearView(*car);
  return s;
}

}  // namespace slammed::frontend
