// The car record: what a car does when its component is created, and the record's content fields.
#include <string>

#include "car/carro.h"
#include "car/types.h"
#include "persistence/save_controller.h"
#include "platform/engine/registry.h"
#include "platform/engine/world.h"

namespace slammed {

// Readies a car when its component wakes and publishes its record by name. Awake settles the car's
// number and the links that the rest of Carro works through: the save controller, the vehicle rig
// and the engine-note parent, which must be in place before the paint, wheel, drive or sound
// methods run. The registration is separate from any one car: it ties dotted names to members, so
// a resource can set them and CarroRecordJson can dump them. The reference below is shared by all
// cars, and the colour picker and the light-bar button reach the current car through
// Carro::Instance().
Ref<Carro> Carro::instance;

// Runs the steps in a fixed order: number first, then the shared links, then the checks, and last
// the silencing of the notes. The number matters because the wheel, tyre, drive and turbo code
// passes carro.idCarro to the save controller as the key of the car's entries. For an opponent the
// random draw replaces whatever idCarro its resource gave; with carroIA false the resource's
// number stays as it is.
void Carro::Awake() {
  // Opponents are not the player's cars: they take a number outside the player's range, so
  // whatever they store never lands on a player car's entries.
  if (carro.carroIA) carro.idCarro = world().Rng().Range(1000, 1999);
  // Set without looking at carroIA or at an earlier value, so with several cars in a scene the one
  // that woke last is held here. Waking order therefore decides which car is edited by code that
  // asks for the current car, such as ColorPicker::ColorChanged.
  instance = this;
  // Kept as a member because the wheel, tyre, drive and engine-note methods use it directly,
  // without a null test. They can be called once this line has run with a save controller present,
  // not before. MudarTamanhoRoda, for one, writes the tyre code through it ahead of changing the
  // wheels.
  saveController = SaveController::Instance();
  // The rig is looked up on the car's own object, not on its children, and replaces any earlier
  // value. That is why the registry lists rigCarScript as read-only: a resource has nothing to set
  // there.
  carro.rigCarScript = GetComponent<VehicleRig>();
  // Stops here with the object's path in the message, because later users follow the reference
  // unchecked: MudarTamanhoRodaAplicar sets the wheel radii through it and MudarTracaoAplicar the
  // drive wheels.
  if (!carro.rigCarScript)
    throw MissingPartError("Carro on \"" + gameObject().Path() + "\": the car's object has no VehicleRig");
  // Unlike the rig, this parent comes from the car resource, so it may be left unset. The test has
  // to precede the SetActive call below, which follows the reference, as MudarRoncoAplicar does
  // later. That method switches the notes under the parent and leaves the parent itself alone, so
  // choosing a note does not undo the silence set here; the parent has to be activated separately.
  if (!ronco.roncos)
    throw MissingPartError("Carro on \"" + gameObject().Path() + "\": no engine-note parent (ronco.roncos)");
  // No engine note plays until start-up shows the selected one.
  ronco.roncos->SetActive(false);
}

// Every field of the record, registered once: the ones a car resource sets as fields, the
// run-time state as read-only fields. The console's readout is this list dumped.
void RegisterCarRecordTypes() {
  using C = CarroConfig;
  using R = Rodas;
  using T = TamanhoRodas;
  // A nested entry takes two member pointers, the record and then the field: "carro.idCarro" goes
  // through Carro::carro to CarroConfig::idCarro and lands inside "carro" in the dump. Fields
  // directly on Carro, such as NoS, take one. The strings are what resources and the console see,
  // so renaming one changes both even if the member keeps its name. A new member stays out of the
  // dump until it is added here. Values the code derives are read-only beside their settable
  // source: tamanhoPneu can be set, while tamanhoRoda and tamanhoRodaColl are worked out from it.
  Registry::Global()
      .Type<Carro>("Carro")
      .Field("NoS", &Carro::NoS)
      .Field("NoSConsumption", &Carro::NoSConsumption)
      .Field("NoSRegenerateTime", &Carro::NoSRegenerateTime)
      .Field("carro.carroIA", &Carro::carro, &C::carroIA)
      .Field("carro.carroMenu", &Carro::carro, &C::carroMenu)
      .ReadOnlyField("carro.carroDentroOficina", &Carro::carro, &C::carroDentroOficina)
      .ReadOnlyField("carro.numeroCarro", &Carro::carro, &C::numeroCarro)
      .Field("carro.idCarro", &Carro::carro, &C::idCarro)
      .Field("carro.numTracao", &Carro::carro, &C::numTracao)
      .ReadOnlyField("carro.rigCarScript", &Carro::carro, &C::rigCarScript)
      .ReadOnlyField("carro.carroGameObject", &Carro::carro, &C::carroGameObject)
      .ReadOnlyField("carro.corCarro", &Carro::carro, &C::corCarro)
      // The glass tint and neon an opponent wears (a player's car loads its own from the store).
      .Field("carro.corVidro", &Carro::carro, &C::corVidro)
      .ReadOnlyField("carro.corVidroTemp", &Carro::carro, &C::corVidroTemp)
      .ReadOnlyField("carro.vectorCorCarro", &Carro::carro, &C::vectorCorCarro)
      .ReadOnlyField("carro.vectorCorVidro", &Carro::carro, &C::vectorCorVidro)
      .ReadOnlyField("carro.alfaVidro", &Carro::carro, &C::alfaVidro)
      .ReadOnlyField("carro.corCarro_Glossiness", &Carro::carro, &C::corCarro_Glossiness)
      .ReadOnlyField("carro.corCarro_Metallic", &Carro::carro, &C::corCarro_Metallic)
      .Field("carro.meshRendererCarro", &Carro::carro, &C::meshRendererCarro)
      .ReadOnlyField("carro.skineedNumMatCorCarro", &Carro::carro, &C::skineedNumMatCorCarro)
      .ReadOnlyField("carro.skineedNumMatCorVidro", &Carro::carro, &C::skineedNumMatCorVidro)
      .Field("carro.rigidCarro", &Carro::carro, &C::rigidCarro)
      .Field("carro.massRigid", &Carro::carro, &C::massRigid)
      .Field("carro.colisorCarro", &Carro::carro, &C::colisorCarro)
      .Field("rodas.FL", &Carro::rodas, &R::FL)
      .Field("rodas.FR", &Carro::rodas, &R::FR)
      .Field("rodas.RL", &Carro::rodas, &R::RL)
      .Field("rodas.RR", &Carro::rodas, &R::RR)
      .Field("rodas.tamanhoPneu", &Carro::rodas, &R::tamanhoPneu)
      .ReadOnlyField("rodas.flAnimator", &Carro::rodas, &R::flAnimator)
      .ReadOnlyField("rodas.frAnimator", &Carro::rodas, &R::frAnimator)
      .ReadOnlyField("rodas.rlAnimator", &Carro::rodas, &R::rlAnimator)
      .ReadOnlyField("rodas.rrAnimator", &Carro::rodas, &R::rrAnimator)
      .ReadOnlyField("rodas.rodaSelecionada", &Carro::rodas, &R::rodaSelecionada)
      .Field("rodas.rodaPadrao", &Carro::rodas, &R::rodaPadrao)
      .ReadOnlyField("rodas.corRoda", &Carro::rodas, &R::corRoda)
      .ReadOnlyField("rodas.corRoda_Glossiness", &Carro::rodas, &R::corRoda_Glossiness)
      .ReadOnlyField("rodas.corRoda_Metallic", &Carro::rodas, &R::corRoda_Metallic)
      .ReadOnlyField("rodas.qtdRodasCarro", &Carro::rodas, &R::qtdRodasCarro)
      .ReadOnlyField("rodas.vectorCorRoda", &Carro::rodas, &R::vectorCorRoda)
      .ReadOnlyField("rodas.skineedMeshRendererRodas", &Carro::rodas, &R::skineedMeshRendererRodas)
      .ReadOnlyField("rodas.meshRenderNumMatRodas", &Carro::rodas, &R::meshRenderNumMatRodas)
      .ReadOnlyField("rodas.valorSuspensaoFrente", &Carro::rodas, &R::valorSuspensaoFrente)
      .ReadOnlyField("rodas.valorSupensaoTras", &Carro::rodas, &R::valorSupensaoTras)
      .ReadOnlyField("rodas.valorCambagemFrente", &Carro::rodas, &R::valorCambagemFrente)
      .ReadOnlyField("rodas.valorCambagemTras", &Carro::rodas, &R::valorCambagemTras)
      .Field("rodas.posRodaFrenteInit", &Carro::rodas, &R::posRodaFrenteInit)
      .Field("rodas.posRodaTrasInit", &Carro::rodas, &R::posRodaTrasInit)
      .ReadOnlyField("rodas.tamanhoRoda", &Carro::rodas, &R::tamanhoRoda)
      .ReadOnlyField("rodas.tamanhoRodaColl", &Carro::rodas, &R::tamanhoRodaColl)
      // The tyre table: the constructor's values, which a car resource may replace.
      .Field("tamanhoRodas.tamPneu_0", &Carro::tamanhoRodas, &T::tamPneu_0)
      .Field("tamanhoRodas.tamCollPneu_0", &Carro::tamanhoRodas, &T::tamCollPneu_0)
      .Field("tamanhoRodas.tamPneu_1", &Carro::tamanhoRodas, &T::tamPneu_1)
      .Field("tamanhoRodas.tamCollPneu_1", &Carro::tamanhoRodas, &T::tamCollPneu_1)
      .Field("tamanhoRodas.tamPneu_2", &Carro::tamanhoRodas, &T::tamPneu_2)
      .Field("tamanhoRodas.tamCollPneu_2", &Carro::tamanhoRodas, &T::tamCollPneu_2)
      .Field("tamanhoRodas.tamPneu_3", &Carro::tamanhoRodas, &T::tamPneu_3)
      .Field("tamanhoRodas.tamCollPneu_3", &Carro::tamanhoRodas, &T::tamCollPneu_3)
      .Field("tamanhoRodas.tamPneu_4", &Carro::tamanhoRodas, &T::tamPneu_4)
      .Field("tamanhoRodas.tamCollPneu_4", &Carro::tamanhoRodas, &T::tamCollPneu_4)
      .Field("tamanhoRodas.tamPneu_5", &Carro::tamanhoRodas, &T::tamPneu_5)
      .Field("tamanhoRodas.tamCollPneu_5", &Carro::tamanhoRodas, &T::tamCollPneu_5)
      .Field("tamanhoRodas.tamPneu_6", &Carro::tamanhoRodas, &T::tamPneu_6)
      .Field("tamanhoRodas.tamCollPneu_6", &Carro::tamanhoRodas, &T::tamCollPneu_6)
      .Field("tamanhoRodas.tamPneu_7", &Carro::tamanhoRodas, &T::tamPneu_7)
      .Field("tamanhoRodas.tamCollPneu_7", &Carro::tamanhoRodas, &T::tamCollPneu_7)
      .Field("tamanhoRodas.tamPneu_8", &Carro::tamanhoRodas, &T::tamPneu_8)
      .Field("tamanhoRodas.tamCollPneu_8", &Carro::tamanhoRodas, &T::tamCollPneu_8)
      .Field("tamanhoRodas.tamPneu_9", &Carro::tamanhoRodas, &T::tamPneu_9)
      .Field("tamanhoRodas.tamCollPneu_9", &Carro::tamanhoRodas, &T::tamCollPneu_9)
      .Field("tamanhoRodas.tamPneu_10", &Carro::tamanhoRodas, &T::tamPneu_10)
      .Field("tamanhoRodas.tamCollPneu_10", &Carro::tamanhoRodas, &T::tamCollPneu_10)
      .Field("tamanhoRodas.tamPneu_11", &Carro::tamanhoRodas, &T::tamPneu_11)
      .Field("tamanhoRodas.tamCollPneu_11", &Carro::tamanhoRodas, &T::tamCollPneu_11)
      .Field("tamanhoRodas.tamPneu_12", &Carro::tamanhoRodas, &T::tamPneu_12)
      .Field("tamanhoRodas.tamCollPneu_12", &Carro::tamanhoRodas, &T::tamCollPneu_12)
      .Field("neonCarro.neon", &Carro::neonCarro, &Neon::neon)
      .Field("neonCarro.corNeon", &Carro::neonCarro, &Neon::corNeon)
      .ReadOnlyField("neonCarro.vectorCorNeon", &Carro::neonCarro, &Neon::vectorCorNeon)
      .Field("neonCarro.neonCarroInstalado", &Carro::neonCarro, &Neon::neonCarroInstalado)
      .ReadOnlyField("neonCarro.neonCarroLigado", &Carro::neonCarro, &Neon::neonCarroLigado)
      .ReadOnlyField("neonCarro.oscNeonCarro", &Carro::neonCarro, &Neon::oscNeonCarro)
      .ReadOnlyField("sinalizadores.corFarolCarro", &Carro::sinalizadores, &Sinalizadores::corFarolCarro)
      .ReadOnlyField("sinalizadores.vectorCorFarol", &Carro::sinalizadores, &Sinalizadores::vectorCorFarol)
      .Field("initCarro.corCarro", &Carro::initCarro, &InitCarro::corCarro)
      .Field("initCarro.corRoda", &Carro::initCarro, &InitCarro::corRoda)
      .Field("initCarro.corNeon", &Carro::initCarro, &InitCarro::corNeon)
      .Field("initCarro.corFarol", &Carro::initCarro, &InitCarro::corFarol)
      .Field("ronco.roncos", &Carro::ronco, &Ronco::roncos)
      .ReadOnlyField("ronco.roncoSelecionado", &Carro::ronco, &Ronco::roncoSelecionado)
      .ReadOnlyField("ronco.qtdRoncos", &Carro::ronco, &Ronco::qtdRoncos)
      .Field("ronco.roncoInicial", &Carro::ronco, &Ronco::roncoInicial)
      .ReadOnlyField("carroSkin.skinAtiva", &Carro::carroSkin, &CarroSkin::skinAtiva)
      .ReadOnlyField("carroSkin.numSkin", &Carro::carroSkin, &CarroSkin::numSkin)
      .Field("carroSkin.skinsTextura", &Carro::carroSkin, &CarroSkin::skinsTextura)
      .Field("carroSkin.skinItem", &Carro::carroSkin, &CarroSkin::skinItem)
      .Field("carroSkin.animatorSkinItem", &Carro::carroSkin, &CarroSkin::animatorSkinItem)
      .Field("carroSkin.policia", &Carro::carroSkin, &CarroSkin::policia)
      .Field("sombra.projetorSombra", &Carro::sombra, &Sombra::projetorSombra)
      .Field("tpsDistanceCam", &Carro::tpsDistanceCam)
      .Field("tpsHeightCam", &Carro::tpsHeightCam)
      .ReadOnlyField("tpsPitchAngle", &Carro::tpsPitchAngle);
}

}  // namespace slammed
