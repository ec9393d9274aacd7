// The car's start step and its start-up Init(): every stored setting of the car and shown skin, loaded and applied.
#include <string>
#include <string_view>

#include "car/carro.h"
#include "car/limites.h"
#include "persistence/save_controller.h"
#include "platform/core/stored_value.h"
#include "platform/core/log.h"
#include "platform/engine/game_object.h"
#include "platform/engine/singleton.h"
#include "platform/vehicle/vehicle_tuner.h"

namespace slammed {

namespace {

// A stored wheel-model or engine-note index past the children ends that one apply step with a
// logged error; the rest of the start-up still runs, so the car never keeps every engine note on.
template <class Fn>
void ApplyStoredIndex(std::string_view step, Fn&& fn) {
  try {
    fn();
  } catch (const IndexOutOfRangeError& e) {
    // The error names the car already.
    Log::Error(std::string(e.what()) + " (Carro." + std::string(step) + " at start-up)");
  }
}

// A stored colour is taken only when every channel is a number in 0..1.
Color CorGuardada(const Carro& car, std::string_view campo, Color cor, Color padrao) {
  using namespace limites;
  for (float ch : {cor.r, cor.g, cor.b, cor.a})
    if (!(ch >= kCanalMin && ch <= kCanalMax)) {
      Log::Warning("Carro on \"" + car.gameObject().Path() + "\": stored " + std::string(campo) +
                   " has a channel outside 0..1; using the default colour");
      return padrao;
    }
  return cor;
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

  if (!saveController) saveController = &SceneSingleton<SaveController>::Require("Carro");
  SaveController& s = *saveController;
  const Peca& p = s.pecaCarro;
  const CoresPeca& c = s.coresPeca;
  const int id = carro.idCarro;

  // Every value read is checked against what its control or list allows; outside that the
  // default is used (and written back by the apply steps that store), with one logged line.
  using namespace limites;
  const std::string quem = "Carro on \"" + gameObject().Path() + "\"";
  auto faixa = [&](float v, float lo, float hi, float padrao, const char* campo) {
    return StoredInRange(v, lo, hi, padrao, campo, quem);
  };

  // 5-8. Stance values of the wheel controllers.
  TamanhoAro(faixa(s.GetPecaFloat(id, p.tamanhoAro), kRodaMin, kRodaMax, 0, "rim size"));
  PosicaoRodaCarroFrente(
      faixa(s.GetPecaFloat(id, p.offSetRoda_Dianteira), kRodaMin, kRodaMax, rodas.posRodaFrenteInit, "front wheel offset"));
  PosicaoRodaCarroTras(
      faixa(s.GetPecaFloat(id, p.offSetRoda_Traseira), kRodaMin, kRodaMax, rodas.posRodaTrasInit, "rear wheel offset"));
  TalaRoda(faixa(s.GetPecaFloat(id, p.talaRoda), kRodaMin, kRodaMax, 0, "rim width"));

  // 9-10. Ride height and camber, on the rig.
  rodas.valorSuspensaoFrente =
      faixa(s.GetPecaFloat(id, p.suspensaoFrente), kSuspensaoMin, kSuspensaoMax, 0.4f, "rodas.valorSuspensaoFrente");
  rodas.valorSupensaoTras =
      faixa(s.GetPecaFloat(id, p.suspensaoTras), kSuspensaoMin, kSuspensaoMax, 0.4f, "rodas.valorSupensaoTras");
  VehicleTuner::SetFrontSuspensionsDistances(carro.rigCarScript, rodas.valorSuspensaoFrente);
  VehicleTuner::SetRearSuspensionsDistances(carro.rigCarScript, rodas.valorSupensaoTras);
  rodas.valorCambagemFrente =
      faixa(s.GetPecaFloat(id, p.cambagemFrente), kCambagemMin, kCambagemMax, 0, "rodas.valorCambagemFrente");
  rodas.valorCambagemTras =
      faixa(s.GetPecaFloat(id, p.cambagemTras), kCambagemMin, kCambagemMax, 0, "rodas.valorCambagemTras");
  VehicleTuner::SetFrontCambers(carro.rigCarScript, rodas.valorCambagemFrente);
  VehicleTuner::SetRearCambers(carro.rigCarScript, rodas.valorCambagemTras);

  // 11-12. Body and wheel paint with their finish.
  carro.corCarro = CorGuardada(*this, "carro.corCarro", s.GetCor(id, c.carro), s.corCarroPadrao);
  carro.vectorCorCarro = ConvertColorToVector3(carro.corCarro);
  carro.corCarro_Glossiness = faixa(s.GetSmoothnes(id, c.carro), kAcabamentoMin, kAcabamentoMax, 1, "carro.corCarro_Glossiness");
  carro.corCarro_Metallic = faixa(s.GetMetalic(id, c.carro), kAcabamentoMin, kAcabamentoMax, 0.3f, "carro.corCarro_Metallic");
  rodas.corRoda = CorGuardada(*this, "rodas.corRoda", s.GetCor(id, c.roda), s.corRodaPadrao);
  rodas.vectorCorRoda = ConvertColorToVector3(rodas.corRoda);
  rodas.corRoda_Glossiness = faixa(s.GetSmoothnes(id, c.roda), kAcabamentoMin, kAcabamentoMax, 0, "rodas.corRoda_Glossiness");
  rodas.corRoda_Metallic = faixa(s.GetMetalic(id, c.roda), kAcabamentoMin, kAcabamentoMax, 0, "rodas.corRoda_Metallic");

  // 13-15. Wheel model and tyre size. The tyre code's default is the resource's, not the value
  // another skin loaded into the same field. A wheel model past the holder's models is the
  // resource's standard one, so exactly one model shows.
  rodas.qtdRodasCarro = rodas.FL->Child(0).ChildCount() - 2;
  rodas.rodaSelecionada =
      StoredInRange(s.GetPeca(id, p.roda), 0, rodas.qtdRodasCarro, rodas.rodaPadrao, "rodas.rodaSelecionada", quem);
  rodas.tamanhoPneu = tamanhoPneuPadrao_;
  rodas.tamanhoPneu = StoredInRange(s.GetPeca(id, p.tamanhoRoda), kTamanhoPneuMin, kTamanhoPneuMax,
                                    tamanhoPneuPadrao_, "rodas.tamanhoPneu", quem);

  // 16. Glass: the tint strength always comes from its own entry, never from the colour's alpha.
  carro.corVidro = CorGuardada(*this, "carro.corVidro", s.GetCor(id, c.vidro), Color::Black());
  carro.corVidro.a = faixa(s.GetAlfaVidro(id), kAlfaVidroMin, kAlfaVidroMax, 0.5f, "carro.alfaVidro");
  carro.vectorCorVidro = ConvertColorToVector3(carro.corVidro);
  carro.alfaVidro = carro.corVidro.a;

  // 17. Headlights.
  sinalizadores.corFarolCarro =
      CorGuardada(*this, "sinalizadores.corFarolCarro", s.GetCor(id, c.farol), s.corFarolCarroPadrao);
  sinalizadores.vectorCorFarol = ConvertColorToVector3(sinalizadores.corFarolCarro);
  VehicleTuner::SetHeadlightsColor(carro.rigCarScript, sinalizadores.corFarolCarro);

  // 18. Engine note; one past the notes is the resource's standard one, so exactly one plays.
  if (!ronco.roncos)
    throw MissingPartError("Carro on \"" + gameObject().Path() + "\": no engine-note parent (ronco.roncos)");
  ronco.qtdRoncos = ronco.roncos->ChildCount() - 1;
  ronco.roncoSelecionado =
      StoredInRange(s.GetPeca(id, p.ronco), 0, ronco.qtdRoncos, ronco.roncoInicial, "ronco.roncoSelecionado", quem);

  // 19. An installed neon is switched on at every start-up.
  neonCarro.neonCarroInstalado = s.GetPecaBool(id, p.neon);
  neonCarro.corNeon = CorGuardada(*this, "neonCarro.corNeon", s.GetCor(id, c.neon), s.corLedPadrao);
  neonCarro.vectorCorNeon = ConvertColorToVector3(neonCarro.corNeon);
  neonCarro.neonCarroLigado = neonCarro.neonCarroInstalado;
  NeonCarro(neonCarro.neonCarroLigado);

  // 20. Drive type, with the resource's as the default.
  carro.numTracao = numTracaoPadrao_;
  carro.numTracao =
      StoredInRange(s.GetPeca(id, p.tracao), kTracaoMin, kTracaoMax, numTracaoPadrao_, "carro.numTracao", quem);

  // 21. Apply. The wheel paint goes on the renderers the wheel-model step has just stored.
  MudarCorCarroAplicar();
  MudarCorVidroAplicar();
  MudarTamanhoRoda(rodas.tamanhoPneu);
  ApplyStoredIndex("MudarRodaCarro", [&] { MudarRodaCarro(rodas.rodaSelecionada); });
  MudarCorRodaAplicar();
  ApplyStoredIndex("MudarRonco", [&] { MudarRonco(ronco.roncoSelecionado); });
  MudarTracao(carro.numTracao);
}

}  // namespace slammed
