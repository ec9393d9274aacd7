// Fitment: arches from the car's collider and wheel holders, and each axle judged against them.
#include "workshop/fitment.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "car/carro.h"
#include "platform/core/errors.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/physics/collider.h"
#include "platform/render/renderer.h"
#include "platform/vehicle/vehicle_rig.h"

namespace slammed {

namespace {

// Works out where each axle's tyre sits against its arch and reports the result in whole
// millimetres. JudgeCar takes the arches from the body's mesh lines when there are any, otherwise
// from the box collider, and has JudgeAxle compare them with the wheel setups. CurrentFitment
// feeds it the stored workshop values. FitmentRubs watches the current car's rig from frame to
// frame and turns the verdict into a compression limit for its wheels. Positions and lengths stay
// in metres until the results are rounded.
int Mm(float metres) { return static_cast<int>(std::lround(metres * 1000)); }

// The holder's position in the car's own frame.
Vec3 InCarFrame(const Carro& carro, const Ref<GameObject>& wheel, const char* which) {
  if (!wheel) throw GameError(std::string("fitment: the car has no ") + which + " wheel");
  return carro.gameObject().InverseTransformPoint(wheel->Position());
}

// The collider assigned to the car wins; the search through its children is the fallback when that
// object is unset or has no box. Returns nullptr when both fail.
const BoxCollider* BodyOf(const Carro& carro) {
  if (const GameObject* col = carro.carro.colisorCarro.get())
    if (auto* box = col->GetComponent<BoxCollider>()) return box;
  return carro.gameObject().GetComponentInChildren<BoxCollider>(true);
}

}  // namespace

std::string_view FitName(Fit f) {
  switch (f) {
    case Fit::Fits: return "fits";
    case Fit::Tucks: return "tucks";
    case Fit::Rubs: return "rubs";
    case Fit::Pokes: return "pokes";
  }
  return "fits";
}

float TyreRadius(const Carro& carro, int code) {
  const TamanhoRodas& t = carro.tamanhoRodas;
  const std::array<float, 13> radii = {t.tamCollPneu_0, t.tamCollPneu_1, t.tamCollPneu_2,  t.tamCollPneu_3,
                                       t.tamCollPneu_4, t.tamCollPneu_5, t.tamCollPneu_6,  t.tamCollPneu_7,
                                       t.tamCollPneu_8, t.tamCollPneu_9, t.tamCollPneu_10, t.tamCollPneu_11,
                                       t.tamCollPneu_12};
  // Clamping keeps the index inside the table: code 15 gives the radius of 12, and -1 that of 0.
  return radii[static_cast<std::size_t>(std::clamp(code, 0, 12))];
}

std::array<Arch, 2> ArchesOf(const Carro& carro, const FitmentModel& m) {
  const BoxCollider* body = BodyOf(carro);
  if (!body) throw GameError("fitment: the car has no box collider to take its body line from");
  // The body line: the collider's side, in the car's frame.
  const GameObject& colObj = body->gameObject();
  // The middle of the box's side face, taken through world space into the car's frame, so the
  // collider object's own placement and scale count.
  const Vec3 side = carro.gameObject().InverseTransformPoint(
      colObj.TransformPoint({body->Center().x + body->Size().x / 2, body->Center().y, body->Center().z}));
  // The arches are cut for the car's stock tyre: its radius plus the stock gap.
  const float stockRadius = TyreRadius(carro, carro.TamanhoPneuPadrao());
  std::array<Arch, 2> arches;
  // Only the left wheels are read; the absolute values below make the result hold for either side.
  const Ref<GameObject>* wheels[2] = {&carro.rodas.FL, &carro.rodas.RL};
  for (int axle = 0; axle < 2; ++axle) {
    const Vec3 p = InCarFrame(carro, *wheels[axle], axle == 0 ? "front-left" : "rear-left");
    Arch& a = arches[axle];
    a.holderX = std::abs(p.x);
    a.holderY = p.y;
    // With the holder at 0.30, a stock radius of 0.32 and a gap of 0.04, the lip is at 0.66 and
    // the roof, 0.06 higher, at 0.72.
    a.lipY = p.y + stockRadius + m.stockGap;
    a.roofY = a.lipY + m.wellDepth;
    a.bodyX = std::abs(side.x);
  }
  return arches;
}

namespace {

// The section of the body at `z`, between the two recipe sections around it (the mesh lofts
// straight between them); the end section past either end.
BodyLines::Section SectionAt(const std::vector<BodyLines::Section>& sections, float z) {
  // Relies on a non-empty list sorted from front to back, that is, by falling z.
  for (std::size_t i = 0; i + 1 < sections.size(); ++i) {
    const BodyLines::Section &a = sections[i], &b = sections[i + 1];
    if (z <= a.z && z >= b.z) {
      // Two sections at the same z would divide by zero, so the first is taken as it is. Between
      // half-widths 0.8 at z 2 and 0.9 at z 1, z 1.75 gives t 0.25 and 0.825.
      const float t = a.z > b.z ? (a.z - z) / (a.z - b.z) : 0;
      return {z, a.halfWidth + (b.halfWidth - a.halfWidth) * t};
    }
  }
  return z > sections.front().z ? sections.front() : sections.back();
}

}  // namespace

std::optional<std::array<Arch, 2>> MeshArchesOf(const Carro& carro, const FitmentModel& m) {
  const auto* library = carro.world().FindService<BodyLineLibrary>();
  const MeshRenderer* body = carro.carro.meshRendererCarro.get();
  if (!library || !body) return std::nullopt;
  auto it = library->bodies.find(body->Mesh());
  // Both lists must hold something: the code below takes the front of each without asking again.
  if (it == library->bodies.end() || it->second.arches.empty() || it->second.sections.empty()) return std::nullopt;
  const BodyLines& lines = it->second;
  const GameObject& car = carro.gameObject();
  const GameObject& mesh = body->gameObject();
  std::array<Arch, 2> arches;
  const Ref<GameObject>* wheels[2] = {&carro.rodas.FL, &carro.rodas.RL};
  for (int axle = 0; axle < 2; ++axle) {
    const Vec3 p = InCarFrame(carro, *wheels[axle], axle == 0 ? "front-left" : "rear-left");
    // The cuts are listed in the mesh's frame, so the holder is brought there before distances are
    // compared.
    const float z = mesh.InverseTransformPoint(car.TransformPoint(p)).z;
    // The nearest cut wins at any distance, so a body with a single cut uses it for both axles.
    const BodyLines::ArchCut* cut = &lines.arches.front();
    for (const BodyLines::ArchCut& a : lines.arches)
      if (std::abs(a.z - z) < std::abs(cut->z - z)) cut = &a;
    const BodyLines::Section section = SectionAt(lines.sections, cut->z);
    const float lip = cut->height + cut->radius;
    const Vec3 lipInCar = car.InverseTransformPoint(mesh.TransformPoint({0, lip, cut->z}));
    const Vec3 sideInCar = car.InverseTransformPoint(mesh.TransformPoint({section.halfWidth, lip, cut->z}));
    Arch& a = arches[axle];
    a.holderX = std::abs(p.x);
    a.holderY = p.y;
    a.lipY = lipInCar.y;
    a.roofY = a.lipY + m.wellDepth;
    // Measured from the mesh's centre line, so a mesh set sideways in the car does not change the
    // width.
    a.bodyX = std::abs(sideInCar.x - lipInCar.x);
  }
  return arches;
}

// Four verdicts are tried from worst to mildest and the first that holds wins: rubbing, poking,
// tucking, then the default fit. A tyre that both rubs and pokes is therefore reported as rubbing.
AxleFitment JudgeAxle(const Arch& arch, const WheelSetup& s, float radius, bool front, const FitmentModel& m) {
  // Degrees to radians; the clamp keeps the cosine above zero.
  const float theta = std::clamp(s.camber, -89.0f, 89.0f) * std::numbers::pi_v<float> / 180;
  // Rim width 0.5 and rim size 0.5 give (0.145 + 0.035) / 2 + 0.005, a half-width of 0.095 m.
  const float halfWidth = (m.tyreWidthBase + m.tyreWidthRange * std::clamp(s.rimWidth, 0.0f, 1.0f)) / 2 +
                          m.sidewallBulge * (1 - std::clamp(s.rim, 0.0f, 1.0f));
  const float centreX = arch.holderX + m.offsetRange * std::clamp(s.offset, 0.0f, 1.0f);
  // Lowering puts the body down around the wheel: in the car's frame the wheel rises.
  const float centreY = arch.holderY + (m.stockRideHeight - s.rideHeight) * m.dropPerRideHeight;
  // The tilted tyre's highest point, and its outer shoulder up there where the fender is.
  const float top = centreY + radius * std::cos(theta) + halfWidth * std::abs(std::sin(theta));
  // The sine keeps its sign here, so negative camber draws the shoulder in: -5 degrees at radius
  // 0.32 moves it about 28 mm. The height above uses the absolute value, as a tilt either way
  // lifts one shoulder.
  const float shoulderX = centreX + halfWidth * std::cos(theta) + radius * std::sin(theta);
  const float compressed = top + m.bump;

  AxleFitment f;
  f.gapMm = static_cast<float>(Mm(arch.lipY - top));
  f.pokeMm = static_cast<float>(Mm(shoulderX - arch.bodyX));
  const bool underLip = shoulderX > arch.bodyX - m.lipDepth;
  const float roofRub = compressed - arch.roofY;
  // A tyre further in than the lip's edge passes behind it and can touch only the roof; -1 m
  // stands for no contact with the lip.
  const float lipRub = underLip ? compressed - arch.lipY : -1;
  // Raising the body by the larger of the two clears both.
  const float rub = std::max(roofRub, lipRub);
  f.rubMm = static_cast<float>(Mm(rub));
  const std::string axle = front ? "front" : "rear";
  // Tested whether or not the tyre is under the lip. The advice uses the larger overlap, and at
  // least 1 mm, since a contact under half a millimetre rounds to 0.
  if (roofRub > 0) {
    f.fit = Fit::Rubs;
    f.note = axle + " tyres rub the wheel well under compression: raise " + std::to_string(std::max(1, Mm(rub))) +
             " mm or fit a smaller tyre";
  } else if (lipRub > 0) {
    f.fit = Fit::Rubs;
    f.note = axle + " tyres rub the arch under compression: raise " + std::to_string(std::max(1, Mm(lipRub))) +
             " mm or reduce the offset";
  } else if (shoulderX > arch.bodyX) {
    f.fit = Fit::Pokes;
    f.note = axle + " tyres poke " + std::to_string(std::max(1, Mm(shoulderX - arch.bodyX))) +
             " mm past the body line: reduce the offset or the rim width, or add negative camber";
  } else if (top > arch.lipY) {
    f.fit = Fit::Tucks;
    f.note = axle + " tyres tuck " + std::to_string(std::max(1, Mm(top - arch.lipY))) + " mm into the arch";
  } else {
    f.note = axle + " tyres fit with " + std::to_string(Mm(arch.lipY - top)) + " mm to the arch";
  }
  return f;
}

CarFitment JudgeCar(const Carro& carro, const WheelSetup& front, const WheelSetup& rear, const FitmentModel& m) {
  const auto fromMesh = MeshArchesOf(carro, m);
  const auto arches = fromMesh ? *fromMesh : ArchesOf(carro, m);
  return {JudgeAxle(arches[0], front, TyreRadius(carro, front.tyreCode), true, m),
          JudgeAxle(arches[1], rear, TyreRadius(carro, rear.tyreCode), false, m), fromMesh.has_value()};
}

CarFitment CurrentFitment(const WorkshopContext& w) {
  // The id must name a control that stores a float, or std::get throws.
  auto f = [&](std::string_view id) { return std::get<float>(StoredValue(w, *FindControl(id))); };
  WheelSetup front{.tyreCode = std::get<int>(StoredValue(w, *FindControl("pneu"))),
                   .rim = f("aro"),
                   .rimWidth = f("tala"),
                   .offset = f("foraFrente"),
                   .rideHeight = f("suspFrente"),
                   .camber = f("cambFrente")};
  // Tyre, rim size and rim width are shared by both axles; only the three settings below differ at
  // the rear.
  WheelSetup rear = front;
  rear.offset = f("foraTras");
  rear.rideHeight = f("suspTras");
  rear.camber = f("cambTras");
  return JudgeCar(w.carro, front, rear);
}

}  // namespace slammed

namespace slammed {

float RubCompression(const AxleFitment& axle, const FitmentModel& m) {
  if (axle.fit != Fit::Rubs) return std::numeric_limits<float>::infinity();
  // Takes the overlap back off the full bump: 0.035 m with a 15 mm rub leaves 0.02 m of travel
  // before contact.
  return m.bump - axle.rubMm / 1000;
}

// The world holds this object's address until the destructor takes it out, so the world must
// outlive it.
FitmentRubs::FitmentRubs(World& world) : world_(&world) { world.AddFrameService(this); }

FitmentRubs::~FitmentRubs() { world_->RemoveFrameService(this); }

void FitmentRubs::Apply() {
  auto w = CurrentCar(*world_);
  VehicleRig* rig = w ? w->carro.carro.rigCarScript.get() : nullptr;
  if (!rig) {
    // Forgetting the rig makes the next one found be judged afresh, even if it is the same one
    // with the same wheels.
    rig_ = nullptr;
    return;
  }
  std::array<float, 12> now{};
  for (int i = 0; i < kWheelCount; ++i) {
    const PhysicsWheel& wheel = rig->Wheel(i);
    // Three slots per wheel: wheel 2 fills 6 to 8.
    now[i * 3] = wheel.radius, now[i * 3 + 1] = wheel.suspensionDistance, now[i * 3 + 2] = wheel.camber;
  }
  if (rig == rig_ && now == seen_) return;
  // Remembered before judging, so a car that cannot be judged is not tried again until its rig or
  // wheels change.
  rig_ = rig;
  seen_ = now;
  // Infinity means no limit, and it stays in place for both axles if the judgement throws.
  float front = std::numeric_limits<float>::infinity(), rear = front;
  try {
    const CarFitment f = CurrentFitment(*w);
    front = RubCompression(f.front);
    rear = RubCompression(f.rear);
  } catch (const GameError&) {
    // No arches to judge against: nothing rubs.
  }
  for (int i = 0; i < kWheelCount; ++i) rig->SetRubCompression(i, i < 2 ? front : rear);
}

}  // namespace slammed
