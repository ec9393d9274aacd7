// The window's cameras: the menu turntable, the workshop orbit framing the open section, the
// scene's own camera (the chase camera on maps) and the photo mode's free camera.
#pragma once

#include <string>

#include "platform/core/math.h"

namespace slammed {
class World;
class GameObject;
}

namespace slammed::frontend {

struct CameraView {
  Vec3 eye{0, 1.6f, -6};
  Vec3 target{0, 0.6f, 0};
  float fieldOfView = 60;  // vertical, degrees
  float nearClip = 0.1f;
  float farClip = 1000;
};

enum class CameraMode { Scene, Turntable, Workshop, Photo };

// What the workshop frames for the open section.
enum class WorkshopShot { ThreeQuarters, Wheel, Side };

// Mouse input for the cameras this frame (pixels; wheel in notches).
struct CameraInput {
  float dragX = 0, dragY = 0;
  float wheel = 0;
};

// Front-end state of the cameras, kept between frames (never in the world).
struct CameraState {
  CameraMode mode = CameraMode::Scene;
  WorkshopShot shot = WorkshopShot::ThreeQuarters;
  CameraView view;
  // Orbit (workshop) and turntable: angles in degrees about the car, distance in metres.
  float yaw = 35, pitch = 12, distance = 6;
  float userYaw = 0, userPitch = 0, zoom = 1;
  double turntable = 0;  // seconds into the menu turntable's swing
  // Photo mode's free camera.
  Vec3 freeEye{};
  float freeYaw = 0, freePitch = 0;
  bool photoStarted = false;
};

// What the front end knows beyond the world: whether photo mode is on (told by the binary).
struct CameraContext {
  bool photoMode = false;
  // Jump to each shot instead of gliding (scripted runs, so a picture taken right after a tap
  // shows the new shot).
  bool snap = false;
};

// The car the cameras look at: the first active object carrying a vehicle rig; nullptr if none.
const GameObject* FocusCar(const World& world);
// Which section of the workshop is open, from the scene's panels; false when the workshop is not.
bool WorkshopOpen(const World& world, WorkshopShot* shot);

// Advances the camera state by `dt` seconds of real time and computes this frame's view.
void UpdateCamera(const World& world, const CameraContext& ctx, const CameraInput& input, double dt, CameraState& state);

}  // namespace slammed::frontend
