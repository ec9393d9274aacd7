// The one pure step from a world to what the window draws this frame: meshes with their
// materials, ground lights and shadows, point lights, flares, the track and the camera view.
#pragma once

#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "frontend/scene_camera.h"
#include "frontend/scene_mesh.h"
#include "platform/core/math.h"

namespace slammed {
class World;
class Scene;
}

namespace slammed::frontend {

struct DrawMaterial {
  Color color{1, 1, 1, 1};
  float gloss = 0.5f;
  float metal = 0;
  Color glass{0, 0, 0, 0.5f};  // the body's "_GlassColor": rgb tint, alpha the tint strength
  const Image* texture = nullptr;
  std::string textureName;
  Color lamp{1, 1, 1, 1};  // what a head lamp shows (the car's headlight colour)
  bool vertexColour = false;  // track and scenery: colour from the vertices, no material
  bool matte = false;         // lit by sun and sky only, no highlights or reflection
};

struct DrawItem {
  const Mesh* mesh = nullptr;
  SubMesh sub;
  glm::mat4 model{1};
  DrawMaterial material;
};

// Light or shade laid on the ground: a car's shadow, its neon underglow, a headlight pool.
struct GroundMark {
  enum class Kind { Shadow, Glow } kind = Kind::Glow;
  Vec3 center{};
  Vec2 halfSize{1, 1};  // across and along the heading
  float yaw = 0;        // degrees
  Color color{1, 1, 1, 1};
  float strength = 1;
};

struct PointLightDraw {
  Vec3 position{};
  Color color{1, 1, 1, 1};
  float intensity = 1;
  float range = 10;
};

struct FlareDraw {
  Vec3 position{};
  Color color{1, 1, 1, 1};
  float size = 0.5f;  // world-space radius
};

// Static geometry of a map (ground, road, kerbs, lines, barriers, scenery), built once per scene.
struct TrackModel {
  std::string scene;
  Mesh mesh;
  Color groundColor{0.3f, 0.45f, 0.25f, 1};
};

struct Drawing {
  CameraView view;
  Vec3 sunDirection{0.3f, -0.8f, 0.5f};  // the way the light travels
  Color sunColor{1, 0.97f, 0.9f, 1};
  Color skyZenith{0.22f, 0.42f, 0.75f, 1};
  Color skyHorizon{0.75f, 0.82f, 0.9f, 1};
  Color groundColor{0.32f, 0.33f, 0.3f, 1};
  std::vector<DrawItem> items;
  std::vector<GroundMark> marks;
  std::vector<PointLightDraw> lights;
  std::vector<FlareDraw> flares;
  const TrackModel* track = nullptr;
  // What the camera framed (for tools and tests): the car it looked at, or none.
  bool hasCar = false;
};

// What the step keeps between frames: built tracks and meshes. Never game state.
class SceneCache {
 public:
  explicit SceneCache(MeshLibrary& meshes) : meshes_(&meshes) {}
  MeshLibrary& Meshes() { return *meshes_; }
  // The track of the active scene, built on first use.
  const TrackModel* Track(const World& world);

 private:
  MeshLibrary* meshes_;
  std::unique_ptr<TrackModel> track_;
  const Scene* trackScene_ = nullptr;
};

// Fills `out` from the world as it is now and the camera state. Reads only: no component,
// material list or object of the world changes.
void BuildDrawing(const World& world, const CameraState& camera, SceneCache& cache, Drawing& out);

// Builds the static geometry of a map from its scene: the road along the race path nodes (or a
// square around the spawn points of a free map), kerbs, lines, the finish line and grid, barriers
// and scenery placed from a seed of the scene's name.
TrackModel BuildTrack(const World& world);

// A scene object's transform as a matrix (scale, then rotation, then position, up every parent).
glm::mat4 LocalMatrix(const GameObject& o);
glm::mat4 WorldMatrix(const GameObject& o);
glm::mat4 RotationMatrix(Quat q);

}  // namespace slammed::frontend
