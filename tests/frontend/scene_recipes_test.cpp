// Every shipped mesh and texture recipe builds and fits its car; misfits and bad recipes are refused;
// the fixed game step; drawing reads the world without changing it; smooth normals; lamps lit only
// with the engine running.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "app/game.h"
#include "frontend/scene_check.h"
#include "frontend/scene_clock.h"
#include "frontend/scene_draw.h"
#include "platform/render/renderer.h"
#include "frontend/scene_mesh.h"
#include "platform/prefs/memory_pref_store.h"
#include "platform/vehicle/vehicle_rig.h"

namespace slammed::frontend {
namespace {

namespace fs = std::filesystem;

std::unique_ptr<Game> LoadGame(const fs::path& content, const MeshLibrary& meshes) {
  GameOptions o;
  o.content = content;
  o.store = std::make_unique<MemoryPrefStore>();
  o.contentChecks = [&meshes](ContentLibrary& lib) { AddMeshChecks(lib, meshes); };
  return std::make_unique<Game>(std::move(o));
}

TEST(SceneRecipes, EveryShippedRecipeBuildsAndEveryCarFitsItsRecipes) {
  MeshLibrary meshes;
  meshes.LoadDirectory(SLAMMED_CONTENT_DIR);
  ASSERT_GT(meshes.Recipes().size(), 20u);
  for (const auto& [name, recipe] : meshes.Recipes())
    for (WheelStance s : {WheelStance{0, 0, 0}, WheelStance{1, 1, 1}}) {
      const Mesh* m = meshes.Get(name, {{"CorRoda", 0}, {"Pneu", 1}, {"CorCarro", 0}}, s);
      ASSERT_NE(m, nullptr) << name;
      EXPECT_GT(m->TriangleCount(), 10) << name;
      EXPECT_FALSE(m->bounds.Empty()) << name;
    }
  for (const auto& [name, recipe] : meshes.Textures()) {
    const Image* img = meshes.GetTexture(name);
    ASSERT_NE(img, nullptr) << name;
    EXPECT_EQ(img->rgba.size(), static_cast<std::size_t>(img->width) * img->height * 4) << name;
  }
  // The shipped cars load with the mesh checks on.
  EXPECT_NO_THROW(LoadGame(SLAMMED_CONTENT_DIR, meshes));
}

TEST(SceneRecipes, WheelStanceHasItsRealWorldMeaning) {
  WheelRecipe r;
  r.diameter = 15, r.width = 6;
  const WheelStance none{0, 0, 0}, full{1, 1, 1}, wild{7, -3, NAN};
  EXPECT_FLOAT_EQ(none.RimDiameterInches(r), 15);
  EXPECT_FLOAT_EQ(full.RimDiameterInches(r), 20);
  EXPECT_FLOAT_EQ(full.RimWidthInches(r), 10);
  EXPECT_FLOAT_EQ(full.TyreWidthMetres(r), 11 * 0.0254f);
  EXPECT_FLOAT_EQ(full.OffsetMetres(), 0.075f);
  // Values past the sliders' range are held to it.
  EXPECT_FLOAT_EQ(wild.RimDiameterInches(r), 20);
  EXPECT_FLOAT_EQ(wild.RimWidthInches(r), 6);
  EXPECT_FLOAT_EQ(wild.OffsetMetres(), 0);
  // A larger rim and a wider rim make a different wheel.
  Mesh a = BuildWheel("w", r, none, {}), b = BuildWheel("w", r, full, {});
  EXPECT_GT(b.bounds.max.x - b.bounds.min.x, a.bounds.max.x - a.bounds.min.x + 0.05f);
}

class MisfitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("slammed_misfit_" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::copy(SLAMMED_CONTENT_DIR, dir_, fs::copy_options::recursive);
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Replaces the first `from` in meshes/Brisa.json by `to`.
  void Edit(const std::string& from, const std::string& to) {
    const fs::path f = dir_ / "meshes" / "Brisa.json";
    std::ifstream in(f);
    std::string s((std::istreambuf_iterator<char>(in)), {});
    const auto at = s.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    s.replace(at, from.size(), to);
    std::ofstream(f) << s;
  }
  std::string LoadError() {
    try {
      MeshLibrary meshes;
      meshes.LoadDirectory(dir_);
      LoadGame(dir_, meshes);
    } catch (const ContentError& e) {
      return e.what();
    }
    return {};
  }
  fs::path dir_;
};

TEST_F(MisfitTest, ABodyWiderThanTheColliderIsRefused) {
  Edit("\"width\": 1.75", "\"width\": 2.4");
  const std::string e = LoadError();
  EXPECT_NE(e.find("Brisa.json"), std::string::npos) << e;
  EXPECT_NE(e.find("body \"Brisa_Carroceria\" is 2.4 m wide"), std::string::npos) << e;
}

TEST_F(MisfitTest, AWheelWhoseTyreIsNoSizeOfItsHolderIsRefused) {
  Edit("\"tyreRadius\": 0.4015893", "\"tyreRadius\": 0.2");
  const std::string e = LoadError();
  EXPECT_NE(e.find("is no tyre size of it"), std::string::npos) << e;
}

TEST_F(MisfitTest, ARecipeWithAnUnknownKeyOrABadValueIsRefusedWithItsPath) {
  Edit("\"spokes\": 12", "\"spokez\": 12");
  std::string e = LoadError();
  EXPECT_NE(e.find("/meshes/Brisa_Roda_Raiada/wheel/spokez: unknown key"), std::string::npos) << e;
  SetUp();
  Edit("\"spokes\": 12", "\"spokes\": -1");
  e = LoadError();
  EXPECT_NE(e.find("/meshes/Brisa_Roda_Raiada/wheel/spokes: expected a whole number from 1 to 40"), std::string::npos) << e;
}

TEST(FixedStepClock, SlowFramesRunSeveralStepsFastOnesCarryTheRemainder) {
  FixedStepClock clock;
  EXPECT_EQ(clock.Advance(1.0 / 30), 2);   // a 30 Hz display: two steps a frame
  EXPECT_EQ(clock.Advance(1.0 / 120), 0);  // a 120 Hz display: a step every other frame
  EXPECT_EQ(clock.Advance(1.0 / 120), 1);
  int steps = 0;
  for (int i = 0; i < 60; ++i) steps += clock.Advance(1.0 / 60);
  EXPECT_EQ(steps, 60);
  EXPECT_EQ(clock.Advance(10), 15);  // a stall catches up a quarter second only
  EXPECT_EQ(clock.Advance(-1), 0);
  EXPECT_EQ(clock.Advance(NAN), 0);
}

TEST(MeshBuilder, SmoothSurfacesShareNormalsCreasesStayHard) {
  // A box: every corner is a 90 degree crease, so each face keeps its own four corners.
  MeshBuilder box("Box");
  box.Box({0, 0, 0}, {1, 0.5f, 2});
  const Mesh b = box.Finish();
  EXPECT_EQ(b.vertices.size(), 24u);
  EXPECT_EQ(b.TriangleCount(), 12);
  for (const Vertex& v : b.vertices)
    EXPECT_NEAR(std::max({std::fabs(v.normal.x), std::fabs(v.normal.y), std::fabs(v.normal.z)}), 1, 1e-5);

  // A 16-sided tube, one side wound the other way round and two sides glass: where paint meets
  // paint the normal points out from the axis (or straight in), where glass begins the edge is hard.
  MeshBuilder tube("Tube");
  const int n = 16;
  auto at = [](int i, float z) {
    const float a = 6.2831853f * static_cast<float>(i % n) / n;
    return Vec3{std::cos(a), std::sin(a), z};
  };
  for (int i = 0; i < n; ++i) {
    const Surface s = i == 4 || i == 5 ? Surface::Glass : Surface::Paint;
    if (i == 9) tube.Quad(at(i, 0), at(i, 1), at(i + 1, 1), at(i + 1, 0), s);
    else tube.Quad(at(i, 0), at(i + 1, 0), at(i + 1, 1), at(i, 1), s);
  }
  const Mesh t = tube.Finish();
  int radial = 0, flat = 0;
  for (const Vertex& v : t.vertices) {
    const Vec3 out{v.position.x, v.position.y, 0};
    const float along = std::fabs(v.normal.Dot(out.Normalized()));
    EXPECT_NEAR(v.normal.Magnitude(), 1, 1e-4);
    if (along > 0.9999f) ++radial;
    else if (along > 0.97f) ++flat;  // a face's own normal, half a segment off the corner
  }
  // On each of the two rings: one shared corner a position; the reversed side keeps its own
  // (turned in) where it meets its neighbours; where glass meets paint both keep a flat normal.
  EXPECT_EQ(radial, 2 * (n - 2 + 2));
  EXPECT_EQ(flat, 2 * 4);
  EXPECT_EQ(t.vertices.size(), static_cast<std::size_t>(radial + flat));
}

TEST(SceneDrawing, ReadingTheWorldChangesNothing) {
  MeshLibrary meshes;
  meshes.LoadDirectory(SLAMMED_CONTENT_DIR);
  auto game = LoadGame(SLAMMED_CONTENT_DIR, meshes);
  World& world = game->GetWorld();
  std::vector<std::pair<const Renderer*, bool>> before;
  world.ForEachActiveComponent([&](Component& c) {
    if (auto* r = dynamic_cast<Renderer*>(&c)) before.emplace_back(r, r->HasInstances());
    return true;
  });
  const double time = world.Time();
  const long long frames = world.FrameCount();
  SceneCache cache(meshes);
  CameraState camera;
  Drawing drawing;
  for (int i = 0; i < 3; ++i) {
    UpdateCamera(world, {}, {.dragX = 30, .wheel = 1}, 1.0 / 60, camera);
    BuildDrawing(world, camera, cache, drawing);
  }
  EXPECT_TRUE(drawing.hasCar);
  EXPECT_GT(drawing.items.size(), 10u);
  ASSERT_NE(drawing.track, nullptr);
  EXPECT_GT(drawing.track->mesh.TriangleCount(), 100);
  for (auto& [r, instanced] : before) EXPECT_EQ(r->HasInstances(), instanced) << r->gameObject().Path();
  EXPECT_EQ(world.Time(), time);
  EXPECT_EQ(world.FrameCount(), frames);
}

TEST(SceneDrawing, HeadLampsLightTheGroundOnlyWithTheEngineRunning) {
  MeshLibrary meshes;
  meshes.LoadDirectory(SLAMMED_CONTENT_DIR);
  auto game = LoadGame(SLAMMED_CONTENT_DIR, meshes);
  World& world = game->GetWorld();
  SceneCache cache(meshes);
  CameraState camera;
  Drawing drawing;
  const GameObject* car = FocusCar(world);
  ASSERT_NE(car, nullptr);
  auto* rig = const_cast<GameObject*>(car)->GetComponent<VehicleRig>();
  ASSERT_NE(rig, nullptr);
  rig->SetHeadlightColor({1, 1, 0, 1});
  // A pool ahead of the car in the lamps' colour; the lamp faces the colour lit, dim glass unlit.
  auto pools = [&] {
    int n = 0;
    for (const GroundMark& m : drawing.marks)
      n += m.kind == GroundMark::Kind::Glow && m.color.r == 1 && m.color.g == 1 && m.color.b == 0 &&
           (m.center - car->Position()).Dot(car->Forward()) > 2;
    return n;
  };
  auto showing = [&](Color c) {
    int n = 0;
    for (const DrawItem& item : drawing.items)
      n += std::fabs(item.material.lamp.r - c.r) + std::fabs(item.material.lamp.g - c.g) + std::fabs(item.material.lamp.b - c.b) < 0.01f;
    return n;
  };
  const Color lit{1, 1, 0, 1}, unlit{0.3f, 0.3f, 0.12f, 1};
  // The menu's cars stand with the engine off.
  ASSERT_FALSE(rig->EngineRunning());
  UpdateCamera(world, {}, {}, 1.0 / 60, camera);
  BuildDrawing(world, camera, cache, drawing);
  EXPECT_EQ(pools(), 0);
  EXPECT_EQ(showing(lit), 0);
  EXPECT_GT(showing(unlit), 0);
  rig->StartEngine();
  BuildDrawing(world, camera, cache, drawing);
  EXPECT_EQ(pools(), 1);
  EXPECT_GT(showing(lit), 0);
}

}  // namespace
}  // namespace slammed::frontend
