// The car's start step and its start-up Init(): every stored setting of the car and shown skin, loaded and applied.
#include <string>
#include <string_view>

#include "car/carro.h"
#include "persistence/save_controller.h"
#include "platform/core/log.h"
#include "platform/engine/game_object.h"
#include "platform/vehicle/vehicle_tuner.h"

namespace slammed {

namespace {

// A stored wheel-model or engine-note index past the children ends that one apply step with a
// logged error; the rest of the start-up still runs, so the car never keeps every engine note on.
template <class Fn>
void ApplyStoredIndex(const Carro& car, std::string_view step, Fn&& fn) {
  try {
    fn();
  } catch (const IndexOutOfRangeError& e) {
    Log::Error("Carro." + std::string(step) + " on \"" + car.gameObject().Path() + "\": " + e.what());
  }
}

}  // namespace

void Carro::Start() {
  carro.rigCarScript->SetBoostConsumption(NoSConsumption);
  if (carro.carroIA) {
    // Opponents dress themselves with their own start-up (carro_gameplay.cpp).
    InitIA();
    carro.rigCarScript->SetBoostConsumption(kNoSConsumptionIA);
    return;
  }
  Init();
  carro.rigCarScript->SetBoostConsumption(NoSConsumption);
}

int Carro::SkinEscolhida() {
  if (!saveController) saveController = SaveController::Instance();
  SaveController* s = saveController.get();
  if (!s) return 0;
  const int id = carro.idCarro;
  const int skin = s->GetSkinCarro(id);
  // Entry 0 of the skin textures stands for the car's own paint.
  const bool existe = skin == 0 || (skin > 0 && static_cast<std::size_t>(skin) < carroSkin.skinsTextura.size());
  return existe && s->GetPrecoSkinCarro(id, skin) == 0 ? skin : 0;
}

// The opening every start-up shares, the player's and the opponent's.
void Carro::LigarPecasDeArranque() {
  // The car's own object and rig.
  carro.carroGameObject = &gameObject();
  carro.rigCarScript = GetComponent<VehicleRig>();
  if (!carro.rigCarScript)
    throw MissingPartError("Carro on \"" + gameObject().Path() + "\": the car's object has no VehicleRig");

  // A display car keeps its wheel controllers running and stays silent; a driving car freezes
  // its wheels once their stance has settled; a workshop car keeps them live for the sliders.
  if (!carro.carroMenu) {
    if (!carro.carroDentroOficina) Invoke("DesativarAnimatorRodas", 10);
    if (!ronco.roncos)
      throw MissingPartError("Carro on \"" + gameObject().Path() + "\": no engine-note parent (ronco.roncos)");
    ronco.roncos->SetActive(true);
  }

  // The wheel holders' controllers.
  rodas.flAnimator = HolderAnimator(rodas.FL, "rodas.FL");
  rodas.frAnimator = HolderAnimator(rodas.FR, "rodas.FR");
  rodas.rlAnimator = HolderAnimator(rodas.RL, "rodas.RL");
  rodas.rrAnimator = HolderAnimator(rodas.RR, "rodas.RR");
}

void Carro::Init() {
  if (!padraoGuardado_) {
    padraoGuardado_ = true;
    tamanhoPneuPadrao_ = rodas.tamanhoPneu;
    numTracaoPadrao_ = carro.numTracao;
  }

  // 1-4. Own object and rig, engine notes and wheel-controller shutdown, holder controllers.
  LigarPecasDeArranque();

  if (!saveController) saveController = SaveController::Instance();
  SaveController& s = *saveController;
  const Peca& p = s.pecaCarro;
  const CoresPeca& c = s.coresPeca;
  const int id = carro.idCarro;

  // 5-8. Stance values of the wheel controllers.
  TamanhoAro(s.GetPecaFloat(id, p.tamanhoAro));
  PosicaoRodaCarroFrente(s.GetPecaFloat(id, p.offSetRoda_Dianteira));
  PosicaoRodaCarroTras(s.GetPecaFloat(id, p.offSetRoda_Traseira));
  TalaRoda(s.GetPecaFloat(id, p.talaRoda));

  // 9-10. Ride height and camber, on the rig.
  rodas.valorSuspensaoFrente = s.GetPecaFloat(id, p.suspensaoFrente);
  rodas.valorSupensaoTras = s.GetPecaFloat(id, p.suspensaoTras);
  VehicleTuner::SetFrontSuspensionsDistances(carro.rigCarScript, rodas.valorSuspensaoFrente);
  VehicleTuner::SetRearSuspensionsDistances(carro.rigCarScript, rodas.valorSupensaoTras);
  rodas.valorCambagemFrente = s.GetPecaFloat(id, p.cambagemFrente);
  rodas.valorCambagemTras = s.GetPecaFloat(id, p.cambagemTras);
  VehicleTuner::SetFrontCambers(carro.rigCarScript, rodas.valorCambagemFrente);
  VehicleTuner::SetRearCambers(carro.rigCarScript, rodas.valorCambagemTras);

  // 11-12. Body and wheel paint with their finish.
  carro.corCarro = s.GetCor(id, c.carro);
  carro.vectorCorCarro = ConvertColorToVector3(carro.corCarro);
  carro.corCarro_Glossiness = s.GetSmoothnes(id, c.carro);
  carro.corCarro_Metallic = s.GetMetalic(id, c.carro);
  rodas.corRoda = s.GetCor(id, c.roda);
  rodas.vectorCorRoda = ConvertColorToVector3(rodas.corRoda);
  rodas.corRoda_Glossiness = s.GetSmoothnes(id, c.roda);
  rodas.corRoda_Metallic = s.GetMetalic(id, c.roda);

  // 13-15. Wheel model and tyre size. The tyre code's default is the resource's, not the value
  // another skin loaded into the same field.
  rodas.rodaSelecionada = s.GetPeca(id, p.roda);
  rodas.qtdRodasCarro = rodas.FL->Child(0).ChildCount() - 2;
  rodas.tamanhoPneu = tamanhoPneuPadrao_;
  rodas.tamanhoPneu = s.GetPeca(id, p.tamanhoRoda);

  // 16. Glass: the tint strength always comes from its own entry, never from the colour's alpha.
  carro.corVidro = s.GetCor(id, c.vidro);
  carro.corVidro.a = s.GetAlfaVidro(id);
  carro.vectorCorVidro = ConvertColorToVector3(carro.corVidro);
  carro.alfaVidro = carro.corVidro.a;

  // 17. Headlights.
  sinalizadores.corFarolCarro = s.GetCor(id, c.farol);
  sinalizadores.vectorCorFarol = ConvertColorToVector3(sinalizadores.corFarolCarro);
  VehicleTuner::SetHeadlightsColor(carro.rigCarScript, sinalizadores.corFarolCarro);

  // 18. Engine note.
  ronco.roncoSelecionado = s.GetPeca(id, p.ronco);
  if (!ronco.roncos)
    throw MissingPartError("Carro on \"" + gameObject().Path() + "\": no engine-note parent (ronco.roncos)");
  ronco.qtdRoncos = ronco.roncos->ChildCount() - 1;

  // 19. An installed neon is switched on at every start-up.
  neonCarro.neonCarroInstalado = s.GetPecaBool(id, p.neon);
  neonCarro.corNeon = s.GetCor(id, c.neon);
  neonCarro.vectorCorNeon = ConvertColorToVector3(neonCarro.corNeon);
  neonCarro.neonCarroLigado = neonCarro.neonCarroInstalado;
  NeonCarro(neonCarro.neonCarroLigado);

  // 20. Drive type, with the resource's as the default.
  carro.numTracao = numTracaoPadrao_;
  carro.numTracao = s.GetPeca(id, p.tracao);

  // 21. Apply. The wheel paint goes on the renderers the wheel-model step has just stored.
  MudarCorCarroAplicar();
  MudarCorVidroAplicar();
  MudarTamanhoRoda(rodas.tamanhoPneu);
  ApplyStoredIndex(*this, "MudarRodaCarro", [&] { MudarRodaCarro(rodas.rodaSelecionada); });
  MudarCorRodaAplicar();
  ApplyStoredIndex(*this, "MudarRonco", [&] { MudarRonco(ronco.roncoSelecionado); });
  MudarTracao(carro.numTracao);
}

}  // namespace slammed
