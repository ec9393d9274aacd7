// The car's operations for play on a map: pointing the chase camera, the race respawn, and the opponents' start-up.
#include <string>
#include <vector>

#include "car/carro.h"
#include "persistence/save_controller.h"
#include "platform/core/log.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/race/race_tracker.h"
#include "platform/vehicle/chase_camera.h"
#include "platform/vehicle/vehicle_tuner.h"

namespace slammed {

namespace {

// Uniform pick from a palette that never gives its last entry (a one-entry palette gives entry 0).
// An empty palette draws nothing and leaves `out` as the resource authored it.
void SortearCor(Random& rng, const std::vector<Color>* paleta, Color& out, const Carro& car, const char* which) {
  if (!paleta || paleta->empty()) {
    Log::Warning("Carro.InitIA on \"" + car.gameObject().Path() + "\": no " + which +
                 " palette on this map; the car keeps its own colour");
    return;
  }
  const int ultimo = static_cast<int>(paleta->size()) - 2;
  out = (*paleta)[static_cast<std::size_t>(rng.Range(0, ultimo))];
}

}  // namespace

void Carro::SetTargetCamera() {
  ChaseCamera* camera = world().FindObjectOfType<ChaseCamera>();
  if (!camera) return;
  camera->SetTarget(carro.carroGameObject ? carro.carroGameObject : Ref<GameObject>(&gameObject()));
}

void Carro::Respawn() {
  // The race manager checks the race is running and finds the car's last node in its statistics.
  if (RaceTracker* race = RaceTracker::Instance()) race->Respawn(gameObject(), kRespawnTempoSemColisao);
}

void Carro::InitIA() {
  Random& rng = world().Rng();

  // 1-3. As for any driving car: own object and rig, engine notes shown and the wheels frozen
  // once settled, the holders' controllers.
  LigarPecasDeArranque();

  // 4. Rim size and width drawn; the offsets are the resource's.
  TamanhoAro(rng.Range(0.0f, 1.0f));
  PosicaoRodaCarroFrente(rodas.posRodaFrenteInit);
  PosicaoRodaCarroTras(rodas.posRodaTrasInit);
  TalaRoda(rng.Range(0.0f, 1.0f));

  // 5. A fixed ride height.
  rodas.valorSuspensaoFrente = 0.4f;
  rodas.valorSupensaoTras = 0.4f;
  VehicleTuner::SetFrontSuspensionsDistances(carro.rigCarScript, rodas.valorSuspensaoFrente);
  VehicleTuner::SetRearSuspensionsDistances(carro.rigCarScript, rodas.valorSupensaoTras);

  const PaletasCarrosIA* paletas = world().FindObjectOfType<PaletasCarrosIA>();

  // 6. Body paint and finish.
  SortearCor(rng, paletas ? &paletas->CoresCarrosIA() : nullptr, carro.corCarro, *this, "body colour (colorsCars)");
  carro.corCarro_Glossiness = rng.Range(0.3f, 1.0f);
  carro.corCarro_Metallic = rng.Range(0.0f, 1.0f);

  // 7. Highest wheel-model index (the holder's last child is not a model).
  if (!rodas.FL || rodas.FL->ChildCount() == 0)
    throw MissingPartError("Carro on \"" + gameObject().Path() + "\": wheel rodas.FL has no wheel holder");
  rodas.qtdRodasCarro = rodas.FL->Child(0).ChildCount() - 2;

  // 8. Wheel paint and finish.
  SortearCor(rng, paletas ? &paletas->CoresRodasIA() : nullptr, rodas.corRoda, *this, "wheel colour (colorsWhells)");
  rodas.corRoda_Glossiness = rng.Range(0.3f, 1.0f);
  rodas.corRoda_Metallic = rng.Range(0.0f, 1.0f);

  // 9. Wheel model: the highest one is never drawn.
  rodas.rodaSelecionada = rng.Range(0, rodas.qtdRodasCarro - 1);

  // 10. Engine note: the highest one is never drawn.
  ronco.qtdRoncos = ronco.roncos->ChildCount() - 1;
  ronco.roncoSelecionado = rng.Range(0, ronco.qtdRoncos - 1);

  // 11. The neon is on exactly when the resource installs it, in the resource's colour.
  neonCarro.vectorCorNeon = ConvertColorToVector3(neonCarro.corNeon);
  neonCarro.neonCarroLigado = neonCarro.neonCarroInstalado;
  NeonCarro(neonCarro.neonCarroLigado);

  // 12. Apply. Tyre size, wheel model and drive type are stored under the opponent's own number.
  MudarCorCarroAplicar();
  MudarCorVidroAplicar();
  MudarTamanhoRoda(rodas.tamanhoPneu);
  MudarRodaCarro(rodas.rodaSelecionada);
  MudarCorRodaAplicar();
  MudarRoncoAplicar();
  MudarTracao(carro.numTracao);
}

}  // namespace slammed
