// The car record: what a car does when its component is created, and the record's content fields.
#include <string>

#include "car/carro.h"
#include "car/types.h"
#include "persistence/save_controller.h"
#include "platform/engine/registry.h"
#include "platform/engine/world.h"

namespace slammed {

Ref<Carro> Carro::instance;

void Carro::Awake() {
  // Opponents are not the player's cars: they take a number outside the player's range, so
  // whatever they store never lands on a player car's entries.
  if (carro.carroIA) carro.idCarro = world().Rng().Range(1000, 1999);
  instance = this;
  saveController = SaveController::Instance();
  carro.rigCarScript = GetComponent<VehicleRig>();
  if (!carro.rigCarScript)
    throw MissingPartError("Carro on \"" + gameObject().Path() + "\": the car's object has no VehicleRig");
  if (!ronco.roncos)
    throw MissingPartError("Carro on \"" + gameObject().Path() + "\": no engine-note parent (ronco.roncos)");
  // No engine note plays until start-up shows the selected one.
  ronco.roncos->SetActive(false);
}

void RegisterCarRecordTypes() {
  Registry::Global()
      .Type<Carro>("Carro")
      .Field("NoS", &Carro::NoS)
      .Field("NoSConsumption", &Carro::NoSConsumption)
      .Field("NoSRegenerateTime", &Carro::NoSRegenerateTime)
      .Field("carro.carroIA", &Carro::carro, &CarroConfig::carroIA)
      .Field("carro.carroMenu", &Carro::carro, &CarroConfig::carroMenu)
      .Field("carro.idCarro", &Carro::carro, &CarroConfig::idCarro)
      .Field("carro.numTracao", &Carro::carro, &CarroConfig::numTracao)
      // The glass tint and neon an opponent wears (a player's car loads its own from the store).
      .Field("carro.corVidro", &Carro::carro, &CarroConfig::corVidro)
      .Field("carro.meshRendererCarro", &Carro::carro, &CarroConfig::meshRendererCarro)
      .Field("carro.rigidCarro", &Carro::carro, &CarroConfig::rigidCarro)
      .Field("carro.massRigid", &Carro::carro, &CarroConfig::massRigid)
      .Field("carro.colisorCarro", &Carro::carro, &CarroConfig::colisorCarro)
      .Field("rodas.FL", &Carro::rodas, &Rodas::FL)
      .Field("rodas.FR", &Carro::rodas, &Rodas::FR)
      .Field("rodas.RL", &Carro::rodas, &Rodas::RL)
      .Field("rodas.RR", &Carro::rodas, &Rodas::RR)
      .Field("rodas.tamanhoPneu", &Carro::rodas, &Rodas::tamanhoPneu)
      .Field("rodas.rodaPadrao", &Carro::rodas, &Rodas::rodaPadrao)
      .Field("rodas.posRodaFrenteInit", &Carro::rodas, &Rodas::posRodaFrenteInit)
      .Field("rodas.posRodaTrasInit", &Carro::rodas, &Rodas::posRodaTrasInit)
      .Field("neonCarro.neon", &Carro::neonCarro, &Neon::neon)
      .Field("neonCarro.neonCarroInstalado", &Carro::neonCarro, &Neon::neonCarroInstalado)
      .Field("neonCarro.corNeon", &Carro::neonCarro, &Neon::corNeon)
      .Field("initCarro.corCarro", &Carro::initCarro, &InitCarro::corCarro)
      .Field("initCarro.corRoda", &Carro::initCarro, &InitCarro::corRoda)
      .Field("initCarro.corNeon", &Carro::initCarro, &InitCarro::corNeon)
      .Field("initCarro.corFarol", &Carro::initCarro, &InitCarro::corFarol)
      .Field("ronco.roncos", &Carro::ronco, &Ronco::roncos)
      .Field("ronco.roncoInicial", &Carro::ronco, &Ronco::roncoInicial)
      .Field("carroSkin.skinsTextura", &Carro::carroSkin, &CarroSkin::skinsTextura)
      .Field("carroSkin.skinItem", &Carro::carroSkin, &CarroSkin::skinItem)
      .Field("carroSkin.animatorSkinItem", &Carro::carroSkin, &CarroSkin::animatorSkinItem)
      .Field("sombra.projetorSombra", &Carro::sombra, &Sombra::projetorSombra)
      .Field("tpsDistanceCam", &Carro::tpsDistanceCam)
      .Field("tpsHeightCam", &Carro::tpsHeightCam);
}

}  // namespace slammed
