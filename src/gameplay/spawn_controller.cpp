// SpawnController: the saved car created at the map's spawn point, linked to the save store before it starts.
#include "gameplay/spawn_controller.h"

#include "car/carro.h"
#include "persistence/save_controller.h"
#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/engine/game_object.h"
#include "platform/engine/singleton.h"
#include "platform/engine/world.h"
#include "platform/vehicle/chase_camera.h"
#include "platform/vehicle/vehicle_registry.h"

namespace slammed {

const std::string* CarNameOrFirst(const std::vector<std::string>& nomeCarros, int numCarro, const char* who) {
  if (numCarro >= 0 && static_cast<std::size_t>(numCarro) < nomeCarros.size())
    return &nomeCarros[static_cast<std::size_t>(numCarro)];
  if (nomeCarros.empty()) {
    Log::Error(std::string(who) + ": car " + std::to_string(numCarro) + " asked for, but nomeCarros is empty");
    return nullptr;
  }
  Log::Error(std::string(who) + ": car " + std::to_string(numCarro) + " has no entry in nomeCarros (" +
             std::to_string(nomeCarros.size()) + " cars); car 0 is used");
  return &nomeCarros[0];
}

void SpawnController::Start() {
  index = SceneSingleton<SaveController>::Require("SpawnController").GetCarroEscolhido();
  // A car the scene placed itself (or a race's) is the current car; a stale one from the previous
  // scene reads as none.
  if (!Carro::Instance()) SpawnNovo();
}

void SpawnController::SpawnNovo() {
  Vec3 p{};
  Quat q{};
  if (GameObject* ponto = SpawnPoint.get()) {
    p = ponto->Position();
    q = ponto->Rotation();
  }
  Criar(index, p, q);
}

void SpawnController::PontoComCamera(Vec3& p, Quat& q) const {
  p = {};
  q = {0, 0, 0, 0};
  if (VehicleRegistry* registry = VehicleRegistry::Existing())
    if (ChaseCamera* camera = registry->ActivePlayerCamera()) {
      if (SpawnPoint) p = SpawnPoint->Position();
      q = camera->gameObject().Rotation();
    }
}

void SpawnController::SpawnTorviVeiculos(int slot, int numCarro) {
  Vec3 p;
  Quat q;
  PontoComCamera(p, q);
  GameObject* ponto = slot == 2 ? SpawnPointTorviVeiculos2.get() : slot == 1 ? SpawnPointTorviVeiculos1.get() : nullptr;
  if (ponto) {
    p = ponto->Position();
    q = ponto->Rotation();
  }
  Criar(numCarro, p, q);
}

void SpawnController::SpawnMenu(int numCarro) {
  Vec3 p;
  Quat q;
  PontoComCamera(p, q);
  Criar(numCarro, p, q);
}

void SpawnController::Spawn() { VehicleRegistry::Instance(); }

Carro* SpawnController::Criar(int numCarro, Vec3 p, Quat q) {
  const std::string* nome = CarNameOrFirst(nomeCarros, numCarro, "SpawnController");
  if (!nome) return nullptr;
  GameObject& copia = world().Instantiate(std::string(kPastaCarros) + *nome);
  copia.SetPosition(p);
  Quat r = RotacaoSpawn(q);
  // Without a camera or slot point there is no heading to keep; the all-zero quaternion would
  // collapse the car, so it faces the map's forward instead.
  if (r.y == 0 && r.w == 0) r = Quat::Identity();
  copia.SetRotation(r);
  Carro* car = copia.GetComponent<Carro>();
  if (!car) {
    Log::Error("SpawnController: resource \"" + std::string(kPastaCarros) + *nome + "\" has no Carro");
    return nullptr;
  }
  // The car's start-up runs before its first frame and reads the store through this link, for
  // the player's last chosen unlocked skin.
  if (SaveController* save = SaveController::Instance()) save->carro = car;
  car->carroSkin.numSkin = car->SkinEscolhida();
  return car;
}

}  // namespace slammed
