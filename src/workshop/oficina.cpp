// Oficina: workshop handlers, skin try-on and unlock, skin buttons, engine test.
#include "workshop/oficina.h"

#include <string>

#include "ads/admob_ads.h"
#include "ads/reward_dispatch.h"
#include "car/carro.h"
#include "car/skin_buttons.h"
#include "persistence/save_controller.h"
#include "persistence/stored_keys.h"
#include "platform/core/errors.h"
#include "platform/engine/singleton.h"
#include "platform/engine/world.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehicle/engine_sound.h"
#include "platform/vehicle/vehicle_rig.h"
#include "platform/vehicle/vehicle_tuner.h"
#include "workshop/undo_history.h"

namespace slammed {

namespace {

// The pedal every engine note's pedal-driven source follows: the workshop's test button.
RevPedal* PedalDaOficina() {
  Oficina* oficina = Oficina::Instance();
  if (!oficina) return nullptr;
  GameObject* botao = oficina->bntTestarRonco.get();
  return botao ? botao->GetComponent<RevPedal>() : nullptr;
}

}  // namespace

Oficina* Oficina::Instance() { return SceneSingleton<Oficina>::Instance(); }

void Oficina::Awake() {
  // The locator is a plain function that finds the workshop anew on each call, so it holds no
  // pointer to this component.
  PedalEngineSource::SetPedalLocator(&PedalDaOficina);
  // The workshop's undo history watches from the first frame on and outlives the scene.
  WorkshopHistory::Of(world());
}

void Oficina::OnEnable() { StartRoutine(AtualizarBotoesSkin()); }

void Oficina::Start() { saveController = SaveController::Instance(); }

Routine Oficina::AtualizarBotoesSkin() {
  // The car is looked up only after this wait, since it may appear or vanish in the meantime, and
  // VerificarBotoesDisponiveis would throw without one.
  co_await WaitForSeconds{0.2};
  // A screen opened with no car on display has no skins to offer; its buttons stay as they are.
  if (Carro::Instance()) VerificarBotoesDisponiveis();
}

// Handlers that change the car call this before they change or store anything, so the GameError
// leaves car and save as they were.
Carro& Oficina::CurrentCar() const {
  Carro* c = Carro::Instance().get();
  if (!c) throw GameError("Oficina: there is no current car to tune");
  return *c;
}

SaveController& Oficina::Save() {
  // A handler may run before Start or after the cached controller is destroyed, so the lookup is
  // repeated here on demand and later calls reuse the result.
  if (!saveController) saveController = &SceneSingleton<SaveController>::Require("Oficina");
  return *saveController;
}

// ---- stance ----

void Oficina::TamanhoAroCarro(Slider& slider) {
  Carro& c = CurrentCar();
  float v = slider.Value();
  c.TamanhoAro(v);
  SaveController& s = Save();
  s.SetPecaFloat(c.carro.idCarro, s.pecaCarro.tamanhoAro, v);
}

void Oficina::TalaRodaCarro(Slider& slider) {
  Carro& c = CurrentCar();
  float v = slider.Value();
  c.TalaRoda(v);
  SaveController& s = Save();
  s.SetPecaFloat(c.carro.idCarro, s.pecaCarro.talaRoda, v);
}

void Oficina::PosicaoRodaCarroFrente(Slider& slider) {
  Carro& c = CurrentCar();
  float v = slider.Value();
  c.PosicaoRodaCarroFrente(v);
  SaveController& s = Save();
  s.SetPecaFloat(c.carro.idCarro, s.pecaCarro.offSetRoda_Dianteira, v);
}

void Oficina::PosicaoRodaCarroTras(Slider& slider) {
  Carro& c = CurrentCar();
  float v = slider.Value();
  c.PosicaoRodaCarroTras(v);
  SaveController& s = Save();
  s.SetPecaFloat(c.carro.idCarro, s.pecaCarro.offSetRoda_Traseira, v);
}

void Oficina::SetFrontSuspension(Slider& slider) {
  Carro& c = CurrentCar();
  float v = slider.Value();
  VehicleTuner::SetFrontSuspensionsDistances(c.carro.rigCarScript, v);
  SaveController& s = Save();
  s.SetPecaFloat(c.carro.idCarro, s.pecaCarro.suspensaoFrente, v);
}

void Oficina::SetRearSuspension(Slider& slider) {
  Carro& c = CurrentCar();
  float v = slider.Value();
  VehicleTuner::SetRearSuspensionsDistances(c.carro.rigCarScript, v);
  SaveController& s = Save();
  s.SetPecaFloat(c.carro.idCarro, s.pecaCarro.suspensaoTras, v);
}

void Oficina::SetFrontCambers(Slider& slider) {
  Carro& c = CurrentCar();
  float v = slider.Value();
  SaveController& s = Save();
  // The link is checked before the rig or the store is touched, so a save controller without a car
  // leaves both unchanged.
  Carro* doSave = s.carro.As<Carro>().get();
  if (!doSave) throw NoCarLinkedError("Oficina.SetFrontCambers: the save controller has no car linked");
  VehicleTuner::SetFrontCambers(doSave->carro.rigCarScript, v);
  s.SetPecaFloat(c.carro.idCarro, s.pecaCarro.cambagemFrente, v);
}

void Oficina::SetRearCambers(Slider& slider) {
  Carro& c = CurrentCar();
  float v = slider.Value();
  VehicleTuner::SetRearCambers(c.carro.rigCarScript, v);
  SaveController& s = Save();
  s.SetPecaFloat(c.carro.idCarro, s.pecaCarro.cambagemTras, v);
}

// ---- paint finish ----

void Oficina::MudarSmoothnesCorCarro(Slider& slider) {
  Carro& c = CurrentCar();
  float v = slider.Value();
  // MudarCorCarro takes no argument, so the record must hold the new gloss before the repaint. The
  // other three finish sliders keep the same order.
  c.carro.corCarro_Glossiness = v;
  c.MudarCorCarro();
  SaveController& s = Save();
  s.SetSmoothnes(c.carro.idCarro, s.coresPeca.carro, v);
}

void Oficina::MudarMetalicCorCarro(Slider& slider) {
  Carro& c = CurrentCar();
  float v = slider.Value();
  c.carro.corCarro_Metallic = v;
  c.MudarCorCarro();
  SaveController& s = Save();
  s.SetMetalic(c.carro.idCarro, s.coresPeca.carro, v);
}

void Oficina::MudarSmoothnes(Slider& slider) {
  Carro& c = CurrentCar();
  float v = slider.Value();
  // Despite its general name this slider handles the wheel paint: it writes the wheel record and
  // stores under the roda key, apart from the body's gloss.
  c.rodas.corRoda_Glossiness = v;
  c.MudarCorRoda();
  SaveController& s = Save();
  s.SetSmoothnes(c.carro.idCarro, s.coresPeca.roda, v);
}

void Oficina::MudarMetalicRoda(Slider& slider) {
  Carro& c = CurrentCar();
  float v = slider.Value();
  c.rodas.corRoda_Metallic = v;
  c.MudarCorRoda();
  SaveController& s = Save();
  s.SetMetalic(c.carro.idCarro, s.coresPeca.roda, v);
}

// ---- selections ----

void Oficina::MudarRoda(int roda) {
  Carro& c = CurrentCar();
  c.MudarRodaCarro(roda);
  // The newly shown models carry their own authored paint.
  c.MudarCorRoda();
}

void Oficina::TamanhoRodaCarro(int tamanho) { CurrentCar().MudarTamanhoRoda(tamanho); }

void Oficina::MudarRoncoCarro(int value) {
  Carro& c = CurrentCar();
  c.MudarRonco(value);
  SaveController& s = Save();
  s.SetPeca(c.carro.idCarro, s.pecaCarro.ronco, value);
}

namespace {
// Doubles as the validity test for drive types: SetTracao and EntrarOficina both leave the label
// alone on nullptr, the answer for 0, 4 or a negative number.
const char* RotuloTracao(int num) { return num == 1 ? "FWD" : num == 2 ? "RWD" : num == 3 ? "4X4" : nullptr; }
}  // namespace

void Oficina::SetTracao(int num) {
  const char* rotulo = RotuloTracao(num);
  // This return comes before the car lookup, so a number out of range neither throws nor changes
  // the drive.
  if (!rotulo) return;
  CurrentCar().MudarTracao(num);
  if (Text* t = tipoTracao.get()) t->SetText(rotulo);
}

// ---- switches ----

void Oficina::InstalarTurbo(bool value) {
  Carro& c = CurrentCar();
  SaveController& s = Save();
  s.SetPecaBoll(c.carro.idCarro, s.pecaCarro.turbo, value);
  // Only the selected note's child 0 is switched, going by roncoSelecionado at the time of the
  // call; the other notes stay as they are.
  GameObject& nota = c.ronco.roncos->Child(c.ronco.roncoSelecionado);
  nota.Child(0).SetActive(value);
}

void Oficina::InstalarNeon(bool instalar) {
  Carro& c = CurrentCar();
  SaveController& s = Save();
  s.SetPecaBoll(c.carro.idCarro, s.pecaCarro.neon, instalar);
  c.neonCarro.neonCarroInstalado = instalar;
  c.NeonCarro(instalar);
  SetActiveIfPresent(bntInstalarNeon, !instalar);
  SetActiveIfPresent(bntRemoverNeon, instalar);
}

void Oficina::TestarRoncoMoto(bool value) {
  Carro& c = CurrentCar();
  // Every note switches, so a note chosen while the test runs follows the pedal too.
  for (int i = 0; i <= c.ronco.qtdRoncos; ++i) {
    // qtdRoncos is the index of the last note, not a count, hence the inclusive loop bound: a
    // value of 3 visits children 0, 1, 2 and 3.
    GameObject& nota = c.ronco.roncos->Child(i);
    // The two kinds of source take opposite states, so a note is driven either by the rig or by
    // the pedal, not by both.
    for (RigEngineSource* rig : nota.GetComponents<RigEngineSource>()) rig->SetEnabled(!value);
    for (PedalEngineSource* pedal : nota.GetComponents<PedalEngineSource>()) pedal->SetEnabled(value);
  }
  if (value) c.carro.rigCarScript->StartEngine();
  else c.carro.rigCarScript->KillEngine();
}

// ---- skins ----

void Oficina::MostrarSkin(int skin) {
  Carro& c = CurrentCar();
  const int id = c.carro.idCarro;
  c.carroSkin.numSkin = skin;
  // Only an unlocked skin becomes the stored choice: a locked one is tried on, and the next
  // start finds the last unlocked skin even when the game ends during the try-on.
  const bool bloqueada = Save().GetPrecoSkinCarro(id, skin) != 0;
  if (!bloqueada) Save().SetSkinCarro(id, skin);
  c.Init();
  // With skin 0 shown, picking skin 2 at a non-zero price leaves auxNumSkin at 0 and shows the
  // unlock button, so VoltarSkins restores 0. At price 0, auxNumSkin becomes 2 and the button
  // hides.
  if (bloqueada) {
    SetActiveIfPresent(bntLiberarSkin, true);
  } else {
    SetActiveIfPresent(bntLiberarSkin, false);
    auxNumSkin = skin;
  }
}

void Oficina::VoltarSkins() {
  Carro& c = CurrentCar();
  c.carroSkin.numSkin = auxNumSkin;
  Save().SetSkinCarro(c.carro.idCarro, auxNumSkin);
  SetActiveIfPresent(bntLiberarSkin, false);
  c.Init();
}

void Oficina::LiberarSkinCarro() {
  // The reward kind is written before the video is requested, so it is in place whenever the
  // reward arrives. Nothing is unlocked here.
  world().Prefs().SetString(stored_keys::kRewardKind, "skinGamePlay");
  AdmobAds::Instance().ShowVideoRewarded();
}

// Finishes the unlock for the skin on display. MostrarSkin reads price 0 as unlocked, so it will
// store this skin from now on, and auxNumSkin makes VoltarSkins return to it. Init is not called,
// since the try-on has already run it.
void Oficina::LiberarSkinCarroDpsDoAds() {
  Carro& c = CurrentCar();
  SetActiveIfPresent(bntLiberarSkin, false);
  const int skin = c.carroSkin.numSkin;
  Save().SetPrecoSkinCarro(c.carro.idCarro, skin, 0);
  Save().SetSkinCarro(c.carro.idCarro, skin);
  auxNumSkin = skin;
}

void Oficina::VerificarBotoesDisponiveis() {
  // Entry 0 of the skin textures stands for the car's own paint.
  MostrarBotoesSkin(CurrentCar(), skin0, skin1, skin2);
}

// ---- entering and leaving ----

void Oficina::EntrarOficina() {
  Carro& c = CurrentCar();
  c.AtivarAnimatorRodas();
  c.carro.carroDentroOficina = true;
  // The skin worn on entry is what VoltarSkins falls back to until an unlocked one is shown:
  // entering with skin 1 and trying a locked skin 3 leads back to 1.
  auxNumSkin = c.carroSkin.numSkin;
  // The drive label shows the car's drive type from the start, not only after a change.
  if (Text* t = tipoTracao.get())
    if (const char* rotulo = RotuloTracao(c.carro.numTracao)) t->SetText(rotulo);
}

// Reverses the animator and flag changes of EntrarOficina. A skin on trial is not put back here;
// that is left to VoltarSkins.
void Oficina::SairOficina() {
  Carro& c = CurrentCar();
  c.DesativarAnimatorRodas();
  c.carro.carroDentroOficina = false;
}

// A kinematic body is not moved by forces, so clearing the flag hands the car back to the physics
// simulation. SairOficina does not do this, so it takes its own call.
void Oficina::VoltarFisicaCarro() { CurrentCar().carro.rigidCarro->SetKinematic(false); }

}  // namespace slammed
