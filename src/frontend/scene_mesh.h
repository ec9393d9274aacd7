// Triangle meshes the window draws, and the mesh recipes in content (car bodies, wheel designs,
// brakes, light bars) they are built from at load.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/errors.h"
#include "platform/core/math.h"
#include "platform/engine/registry.h"

namespace slammed::frontend {

// What a vertex shows: the material's paint, glass (tinted by the body's "_GlassColor"), a lit
// head lamp (the rig's headlight colour), a tail lamp, or plain unlit colour.
enum class Surface : std::uint8_t { Paint = 0, Glass = 1, HeadLamp = 2, TailLamp = 3 };

struct Vertex {
  Vec3 position;
  Vec3 normal;
  Vec2 uv;
  float surface = 0;  // a Surface, as the shader reads it
  Color tint{1, 1, 1, 1};  // multiplies the material colour (road markings, kerbs, scenery)
};

// One draw range of a mesh; `slot` is the renderer's material index it takes its material from
// (-1: the mesh's own vertex colours, unshaded by any material).
struct SubMesh {
  int slot = 0;
  std::uint32_t first = 0;  // first index
  std::uint32_t count = 0;  // index count
};

struct Bounds {
  Vec3 min{1e9f, 1e9f, 1e9f};
  Vec3 max{-1e9f, -1e9f, -1e9f};
  void Add(Vec3 p) {
    min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
    max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
  }
  bool Empty() const { return min.x > max.x; }
};

struct Mesh {
  std::string name;
  std::vector<Vertex> vertices;
  std::vector<std::uint32_t> indices;
  std::vector<SubMesh> subMeshes;
  Bounds bounds;
  // Unique per built mesh, so a back end can cache what it uploaded.
  std::uint64_t id = 0;

  int TriangleCount() const { return static_cast<int>(indices.size() / 3); }
};

// Appends geometry to a mesh, one sub-mesh per material slot, in the order slots are first used.
class MeshBuilder {
 public:
  explicit MeshBuilder(std::string name);
  // Following triangles go to `slot`.
  void Slot(int slot);
  // A flat quad a-b-c-d (counter-clockwise seen from the front, which the normal faces).
  void Quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Surface s = Surface::Paint, Color tint = {1, 1, 1, 1});
  void Triangle(Vec3 a, Vec3 b, Vec3 c, Surface s = Surface::Paint, Color tint = {1, 1, 1, 1});
  // A box centred at `c` with half extents `h`.
  void Box(Vec3 c, Vec3 h, Surface s = Surface::Paint, Color tint = {1, 1, 1, 1});
  // A box standing on the ground, turned `yaw` degrees.
  void Block(Vec3 base, Vec3 size, float yaw, Color tint);
  // UVs are planar from the side: u along z over [z0, z1], v along y over [y0, y1].
  void SideUv(float z0, float z1, float y0, float y1);
  // Where faces meet at a corner of the same slot, surface and tint, their normals are shared
  // when they bend by less than kCreaseDegrees (a smooth surface), else the edge stays hard.
  // Identical corners are then stored once.
  static constexpr float kCreaseDegrees = 40;
  Mesh Finish();

 private:
  void Emit(const Vertex& v);
  void SmoothNormals();
  void Weld();
  Mesh mesh_;
  std::vector<int> vertexSlot_;  // each emitted vertex's slot
  std::map<int, std::vector<std::uint32_t>> bySlot_;
  std::vector<int> slotOrder_;
  int slot_ = 0;
  float uz0_ = 0, uz1_ = 1, vy0_ = 0, vy1_ = 1;
};

// ---- recipes ----

// One cross-section of a car body, at `z` metres along the car (front is +z). The lower body runs
// from `bottom` to `belt` (the shoulder) at `width`; a greenhouse (cabin) stands on it where `roof`
// is above `belt`, `roofWidth` wide at the top.
struct BodyStation {
  float z = 0;
  float bottom = 0.25f;
  float belt = 0.8f;
  float width = 1.7f;
  float roof = 0;  // 0: no greenhouse here
  float roofWidth = 1.2f;
};

// A wheel arch cut into the body sides: a half circle over the axle at `z`.
struct BodyArch {
  float z = 0;
  float radius = 0.45f;
  float height = 0.33f;  // centre height above the ground
};

// A lamp on the body: a small box at `position` (x mirrored to both sides), `size` (width,
// height), facing forward for head lamps and back for tail lamps.
struct BodyLamp {
  Surface kind = Surface::HeadLamp;
  Vec3 position{};
  Vec2 size{0.3f, 0.12f};
};

struct BodyBumper {
  float z = 0;       // outer face
  float y = 0.35f;   // centre height
  float height = 0.14f;
  float depth = 0.12f;
  float width = 1.6f;
};

struct BodyRecipe {
  std::vector<BodyStation> stations;  // ordered from front (largest z) to back
  std::vector<BodyArch> arches;
  // Side windows as ranges of z (from, to); the windscreen and the rear window are the steep
  // parts of the greenhouse top. What is not glass is paint (pillars, frames, roof).
  std::vector<Vec2> sideWindows;
  bool windscreen = true;
  bool rearWindow = true;
  std::vector<BodyLamp> lamps;
  std::vector<BodyBumper> bumpers;
  float frame = 0.04f;  // paint frame around the glass, metres
};

enum class WheelStyle { Spokes, Disc, Mesh, Star, Cover };

// A wheel design. Sizes are the rim's at "aro" = 0 and "tala" = 0 (see WheelStance).
struct WheelRecipe {
  WheelStyle style = WheelStyle::Spokes;
  int spokes = 5;
  float spokeWidth = 0.35f;  // share of the space between spokes a spoke fills, 0.05..0.95
  float dish = 0.3f;         // how deep the face sits inside the lip, share of the rim width, 0..1
  float diameter = 15;       // rim diameter, inches
  float width = 6;           // rim width, inches
  float tyreRadius = 0.4015893f;  // tyre outer radius at the neutral tyre size, metres
};

struct BrakeRecipe {
  float discRadius = 0.15f;
  Color caliper{0.75f, 0.1f, 0.1f, 1};
};

// A police light bar: a bar with a red half (at -x) and a blue half.
struct LightBarRecipe {
  Vec3 size{1.1f, 0.12f, 0.25f};
};

// Turns the wheel holders' animation values into a real wheel: "aro" 0..1 adds up to 5 inches of
// rim diameter, "tala" 0..1 up to 4 inches of rim width (the tyre is one inch wider than the
// rim), "fora" 0..1 sets the wheel up to 75 mm further out. Values outside 0..1 are clamped.
struct WheelStance {
  static constexpr float kAroInches = 5;
  static constexpr float kTalaInches = 4;
  static constexpr float kForaMetres = 0.075f;
  static constexpr float kInch = 0.0254f;
  float aro = 0, tala = 0, fora = 0;

  float RimDiameterInches(const WheelRecipe& r) const;
  float RimWidthInches(const WheelRecipe& r) const;
  float TyreWidthMetres(const WheelRecipe& r) const { return (RimWidthInches(r) + 1) * kInch; }
  float OffsetMetres() const;
};

struct MeshRecipe {
  enum class Kind { Body, Wheel, Brake, LightBar } kind = Kind::Body;
  BodyRecipe body;
  WheelRecipe wheel;
  BrakeRecipe brake;
  LightBarRecipe lightBar;
  std::string file;  // where it was read, for messages
};

// A texture made from a recipe: a base colour with bands (across v), stripes (across u) and a
// checker, in that order; u runs along the car (front at 1), v up its side.
struct TextureRecipe {
  struct Band {
    float from = 0, to = 1;
    Color color{};
  };
  int width = 256, height = 128;
  Color base{1, 1, 1, 1};
  std::vector<Band> bands;
  std::vector<Band> stripes;
  std::optional<Band> checker;  // from..to in v, cells of (to - from) / 2
  bool blob = false;            // a round soft shadow: alpha falls from the centre to the edge
  std::string file;
};

struct Image {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
};

Mesh BuildBody(const std::string& name, const BodyRecipe& r, const std::map<std::string, int>& slots);
Mesh BuildWheel(const std::string& name, const WheelRecipe& r, const WheelStance& stance,
                const std::map<std::string, int>& slots);
Mesh BuildBrake(const std::string& name, const BrakeRecipe& r, const std::map<std::string, int>& slots);
Mesh BuildLightBar(const std::string& name, const LightBarRecipe& r);
Image BuildTexture(const TextureRecipe& r);

// Every mesh and texture recipe of a content folder (`<content>/meshes/*.json`), and the meshes
// built from them. Reading refuses a file with "file: /json/path: what".
class MeshLibrary {
 public:
  // Reads every recipe file; throws ContentError naming each problem.
  void LoadDirectory(const std::filesystem::path& contentRoot);
  // One file's text (tests, tools).
  void LoadText(const std::string& text, const std::string& file);

  const MeshRecipe* FindRecipe(const std::string& mesh) const;
  const TextureRecipe* FindTexture(const std::string& texture) const;
  const std::map<std::string, MeshRecipe>& Recipes() const { return recipes_; }
  const std::map<std::string, TextureRecipe>& Textures() const { return textures_; }

  // The mesh for a renderer: `slots` maps its material names (without " (Instance)") to
  // indices. Wheels are built per stance (rounded to 1/64). nullptr for an unknown mesh name.
  // Built meshes are kept; the cache is the library's own state, never the world's.
  const Mesh* Get(const std::string& mesh, const std::map<std::string, int>& slots, const WheelStance& stance = {});
  const Image* GetTexture(const std::string& texture);
  std::size_t CachedMeshCount() const { return meshes_.size(); }
  // Drops every built mesh when more than `maxMeshes` are kept (wheel stances change with the
  // sliders). Call between frames: pointers from Get() die.
  void TrimCache(std::size_t maxMeshes);

 private:
  std::map<std::string, MeshRecipe> recipes_;
  std::map<std::string, TextureRecipe> textures_;
  std::map<std::string, std::unique_ptr<Mesh>> meshes_;
  std::map<std::string, std::unique_ptr<Image>> images_;
};

// A new id for a built mesh.
std::uint64_t NextMeshId();

}  // namespace slammed::frontend
