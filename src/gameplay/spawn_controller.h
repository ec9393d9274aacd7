// SpawnController: creates the player's saved car on a free-driving map, and the car-name lookup race maps share.
#pragma once

#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/engine/component.h"
#include "platform/engine/ref.h"

namespace slammed {

class Carro;

// The resource name of car `numCarro` in `nomeCarros`. A number with no entry falls back to car 0
// and logs one error naming `who`; an empty list gives nullptr (also logged).
const std::string* CarNameOrFirst(const std::vector<std::string>& nomeCarros, int numCarro, const char* who);

// The placement rule of every spawn: heading kept, pitch and roll dropped (x and z of the
// quaternion set to 0), not renormalised.
inline Quat RotacaoSpawn(Quat q) { return {0, q.y, 0, q.w}; }

// On a map whose car is not part of the scene, creates the saved car ("Carros/" + its name) at the
// spawn point. Starts before the cars (125) and the in-game controller, which reads the new car.
// Each car it creates is linked as the save controller's car at once, so the car's own start-up
// (before its first frame) reads and writes that car's entries.
class SpawnController : public Component {
 public:
  static constexpr const char* kPastaCarros = "Carros/";

  int ExecutionOrder() const override { return 125; }
  // index = the saved car choice; SpawnNovo() unless the scene already has a current car.
  void Start() override;

  // Car `index` at SpawnPoint.
  void SpawnNovo();
  // Car `numCarro` at slot 1's or slot 2's point; any other slot uses SpawnPoint's position with
  // the player camera's heading (neither point nor camera: the map's origin, no turn).
  void SpawnTorviVeiculos(int slot, int numCarro);
  // Car `numCarro` at SpawnPoint with the player camera's heading.
  void SpawnMenu(int numCarro);
  // Creates no car; makes sure the vehicle registry exists.
  void Spawn();

  Ref<GameObject> SpawnPoint;
  std::vector<std::string> nomeCarros;
  int index = 0;
  Ref<GameObject> SpawnPointTorviVeiculos1;
  Ref<GameObject> SpawnPointTorviVeiculos2;

 private:
  // The map's origin and the all-zero rotation; with a player camera, SpawnPoint's position and
  // the camera's rotation.
  void PontoComCamera(Vec3& p, Quat& q) const;
  // Creates car `numCarro` at p with the placement rule applied to q; nullptr when nothing was made.
  Carro* Criar(int numCarro, Vec3 p, Quat q);
};

}  // namespace slammed
