// Fitment: whether each wheel fits its arch, tucks into it, rubs it under compression or pokes past the body line.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/world.h"
#include "workshop/workshop_controls.h"

namespace slammed {

class Carro;
class VehicleRig;

enum class Fit { Fits, Tucks, Rubs, Pokes };
std::string_view FitName(Fit f);  // "fits", "tucks", "rubs", "pokes"

// A wheel's stance as the workshop sets it.
struct WheelSetup {
  int tyreCode = 4;     // tamanhoPneu, 0..12
  float rim = 0;        // rim size slider (aro), 0..1
  float rimWidth = 0;   // rim width slider (tala), 0..1
  float offset = 0;     // wheel offset slider (fora), 0..1
  float rideHeight = 0.4f;  // suspension distance
  float camber = 0;     // degrees; negative tilts the top inward
};

// A wheel's arch, in the car's own frame (metres): the wheel centre at the stock ride height,
// the fender lip's height, the wheel well's roof, and the body line the tyre must stay inside.
struct Arch {
  float holderX = 0;  // lateral distance of the wheel holder from the centre line
  float holderY = 0;  // height of the wheel centre at stock ride height
  float lipY = 0;
  float roofY = 0;
  float bodyX = 0;
};

// The judgement of one axle (both wheels share their settings and mirror each other).
struct AxleFitment {
  Fit fit = Fit::Fits;
  float gapMm = 0;   // fender lip above the tyre at rest (negative: tucked by that much)
  float pokeMm = 0;  // tyre's top shoulder past the body line (negative: inside it)
  float rubMm = 0;   // how far the compressed tyre goes into the arch (positive: it touches)
  std::string note;  // one line: "front tyres rub the arch under compression: raise 10 mm or reduce the offset"
};

struct CarFitment {
  AxleFitment front, rear;
  bool fromMesh = false;  // the arches came from the body's mesh recipe, not its collider
};

// A car body's lines as its mesh recipe draws them, in the body mesh's own frame (metres, y up,
// front at +z): the wheel arches, half circles cut into the sides over the axles, and the body's
// cross-sections along its length.
struct BodyLines {
  struct ArchCut {
    float z = 0;
    float radius = 0;
    float height = 0;  // centre above the mesh's floor
  };
  struct Section {
    float z = 0;
    float halfWidth = 0;  // the body line: the side's distance from the centre line
  };
  std::vector<ArchCut> arches;
  std::vector<Section> sections;  // front (largest z) to back
};

// The body lines of the mesh recipes, by mesh name: lent to the world by the front end that
// reads the recipes. A car whose body mesh is listed is judged from its lines.
struct BodyLineLibrary {
  std::map<std::string, BodyLines, std::less<>> bodies;
};

// The workshop's geometry, until the body's mesh recipe gives the real arch lines. The tyre's
// radius is its physics radius; the slider values map to lengths as follows.
struct FitmentModel {
  float tyreWidthBase = 0.145f;   // tread width at rim width 0 (m)
  float tyreWidthRange = 0.07f;   // added at rim width 1
  float sidewallBulge = 0.01f;    // each side at rim size 0, none at rim size 1 (a lower profile)
  float offsetRange = 0.025f;     // how far offset 1 moves the wheel out
  float dropPerRideHeight = 0.25f;  // body drop per unit of ride height below stock
  float stockRideHeight = 0.4f;
  float stockGap = 0.04f;         // fender lip above the stock tyre at rest
  float wellDepth = 0.06f;        // wheel well roof above the fender lip
  float lipDepth = 0.02f;         // how far in from the body line the lip's edge reaches
  float bump = 0.035f;            // how far the wheel rises under compression
};

// Each arch of a car from its collider (body line) and wheel holders, sized for its stock tyre.
// Throws GameError when the car has no box collider or wheel holders.
std::array<Arch, 2> ArchesOf(const Carro& carro, const FitmentModel& m = {});
// Each arch from the body's mesh lines: the arch cut nearest each axle's holder gives the fender
// lip (the top of its half circle), the body section there the body line. Nothing when the world lends no body
// lines, or none for the car's body mesh, or they hold no arch. Throws GameError when the car has
// no wheel holders.
std::optional<std::array<Arch, 2>> MeshArchesOf(const Carro& carro, const FitmentModel& m = {});
// One axle's judgement.
AxleFitment JudgeAxle(const Arch& arch, const WheelSetup& setup, float tyreRadius, bool front,
                      const FitmentModel& m = {});
// The physics radius of a tyre code (the car's tyre table; codes outside 0..12 clamp).
float TyreRadius(const Carro& carro, int code);
// Both axles of the workshop's car as stored now, or with the setups given: from the body's mesh
// lines when the world has them, else from its collider.
CarFitment JudgeCar(const Carro& carro, const WheelSetup& front, const WheelSetup& rear, const FitmentModel& m = {});
CarFitment CurrentFitment(const WorkshopContext& w);

// How far past rest a spring of this axle may compress before its tyres touch the arch: the
// distance left under compression for an axle that rubs, infinity for any other.
float RubCompression(const AxleFitment& axle, const FitmentModel& m = {});

// Keeps the current car's rig rubbing as its fitment says, wherever it drives: once a frame it
// looks at the rig's wheels (radius, ride height, camber) and, when they changed, judges the car
// as stored and gives each wheel its axle's RubCompression. A car without arches to judge gets
// none.
class FitmentRubs : public FrameService {
 public:
  explicit FitmentRubs(World& world);
  ~FitmentRubs() override;
  FitmentRubs(const FitmentRubs&) = delete;
  FitmentRubs& operator=(const FitmentRubs&) = delete;

  void Tick(double) override { Apply(); }
  void Apply();

 private:
  World* world_;
  const VehicleRig* rig_ = nullptr;
  std::array<float, 12> seen_{};
};

}  // namespace slammed
