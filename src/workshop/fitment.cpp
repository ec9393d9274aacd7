// Fitment: arches from the car's collider and wheel holders, and each axle judged against them.
#include "workshop/fitment.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "car/carro.h"
#include "platform/core/errors.h"
#include "platform/engine/game_object.h"
#include "platform/physics/collider.h"

namespace slammed {

namespace {

int Mm(float metres) { return static_cast<int>(std::lround(metres * 1000)); }

// The holder's position in the car's own frame.
Vec3 InCarFrame(const Carro& carro, const Ref<GameObject>& wheel, const char* which) {
  if (!wheel) throw GameError(std::string("fitment: the car has no ") + which + " wheel");
  return carro.gameObject().InverseTransformPoint(wheel->Position());
}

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
  return radii[static_cast<std::size_t>(std::clamp(code, 0, 12))];
}

std::array<Arch, 2> ArchesOf(const Carro& carro, const FitmentModel& m) {
  const BoxCollider* body = BodyOf(carro);
  if (!body) throw GameError("fitment: the car has no box collider to take its body line from");
  // The body line: the collider's side, in the car's frame.
  const GameObject& colObj = body->gameObject();
  const Vec3 side = carro.gameObject().InverseTransformPoint(
      colObj.TransformPoint({body->Center().x + body->Size().x / 2, body->Center().y, body->Center().z}));
  // The arches are cut for the car's stock tyre: its radius plus the stock gap.
  const float stockRadius = TyreRadius(carro, carro.TamanhoPneuPadrao());
  std::array<Arch, 2> arches;
  const Ref<GameObject>* wheels[2] = {&carro.rodas.FL, &carro.rodas.RL};
  for (int axle = 0; axle < 2; ++axle) {
    const Vec3 p = InCarFrame(carro, *wheels[axle], axle == 0 ? "front-left" : "rear-left");
    Arch& a = arches[axle];
    a.holderX = std::abs(p.x);
    a.holderY = p.y;
    a.lipY = p.y + stockRadius + m.stockGap;
    a.roofY = a.lipY + m.wellDepth;
    a.bodyX = std::abs(side.x);
  }
  return arches;
}

AxleFitment JudgeAxle(const Arch& arch, const WheelSetup& s, float radius, bool front, const FitmentModel& m) {
  const float theta = std::clamp(s.camber, -89.0f, 89.0f) * std::numbers::pi_v<float> / 180;
  const float halfWidth = (m.tyreWidthBase + m.tyreWidthRange * std::clamp(s.rimWidth, 0.0f, 1.0f)) / 2 +
                          m.sidewallBulge * (1 - std::clamp(s.rim, 0.0f, 1.0f));
  const float centreX = arch.holderX + m.offsetRange * std::clamp(s.offset, 0.0f, 1.0f);
  // Lowering puts the body down around the wheel: in the car's frame the wheel rises.
  const float centreY = arch.holderY + (m.stockRideHeight - s.rideHeight) * m.dropPerRideHeight;
  // The tilted tyre's highest point, and its outer shoulder up there where the fender is.
  const float top = centreY + radius * std::cos(theta) + halfWidth * std::abs(std::sin(theta));
  const float shoulderX = centreX + halfWidth * std::cos(theta) + radius * std::sin(theta);
  const float compressed = top + m.bump;

  AxleFitment f;
  f.gapMm = static_cast<float>(Mm(arch.lipY - top));
  f.pokeMm = static_cast<float>(Mm(shoulderX - arch.bodyX));
  const bool underLip = shoulderX > arch.bodyX - m.lipDepth;
  const float roofRub = compressed - arch.roofY;
  const float lipRub = underLip ? compressed - arch.lipY : -1;
  // Raising the body by the larger of the two clears both.
  const float rub = std::max(roofRub, lipRub);
  f.rubMm = static_cast<float>(Mm(rub));
  const std::string axle = front ? "front" : "rear";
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
  const auto arches = ArchesOf(carro, m);
  return {JudgeAxle(arches[0], front, TyreRadius(carro, front.tyreCode), true, m),
          JudgeAxle(arches[1], rear, TyreRadius(carro, rear.tyreCode), false, m)};
}

CarFitment CurrentFitment(const WorkshopContext& w) {
  auto f = [&](std::string_view id) { return std::get<float>(StoredValue(w, *FindControl(id))); };
  WheelSetup front{.tyreCode = std::get<int>(StoredValue(w, *FindControl("pneu"))),
                   .rim = f("aro"),
                   .rimWidth = f("tala"),
                   .offset = f("foraFrente"),
                   .rideHeight = f("suspFrente"),
                   .camber = f("cambFrente")};
  WheelSetup rear = front;
  rear.offset = f("foraTras");
  rear.rideHeight = f("suspTras");
  rear.camber = f("cambTras");
  return JudgeCar(w.carro, front, rear);
}

}  // namespace slammed
