// What the quality, resolution and effect options ask of the 3D drawing this frame: multisampling,
// shadows, flares, reflections, the scene's render scale, the motion blur and the rear-view mirror.
#pragma once

#include <optional>

#include "frontend/scene_camera.h"

namespace slammed {
class World;
class GameObject;
struct DisplaySettings;
}  // namespace slammed

namespace slammed::frontend {

struct RenderSettings {
  int samples = 0;          // multisampling of the scene; 0 is none
  bool shadows = true;      // the cars' shadows on the ground
  bool flares = true;       // lamp and light-bar flares
  bool reflections = true;  // the sky mirrored in paint and glass
  float renderScale = 1;    // the scene's size per side as a share of the window's
  float motionBlur = 0;     // strength of the speed blur, 0 (none) to 1
  int blurSamples = 10;
  std::optional<CameraView> mirror;  // the rear view, when a mirror is shown
};

// What a quality level draws; a level outside 0..3 is taken as the nearest one.
RenderSettings QualityLevelSettings(int level);

// The share of the native size the game resolution asks for (per side, 0.05 to 1).
float ResolutionShare(const DisplaySettings& display);

// The view behind the car, from above its roof, as a rear-view mirror shows it.
CameraView RearView(const GameObject& car);

// Reads the world as it is now: its quality level and resolution, its post-processing volume's
// motion blur (scaled by the car's speed) and, with `mirrors` on while the scene's camera follows
// a car, that car's rear view. Photo mode shows neither blur nor mirror. Reads only.
RenderSettings ReadRenderSettings(const World& world, const CameraState& camera, bool mirrors);

}  // namespace slammed::frontend
