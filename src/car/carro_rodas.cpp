// The car's wheels: wheel models, tyre size (visual scale and physics radius) and the wheel controllers' stance values.
#include <array>
#include <string>

#include "car/carro.h"
#include "persistence/save_controller.h"
#include "platform/engine/game_object.h"

namespace slammed {

namespace {

// Changes the wheels along two paths. Tyre size and wheel model act on the holder under each wheel
// object: a size scales the holder and sets the rig's physics radius, a model shows one of the
// holder's children. Rim size, width and offset go to the wheel animators as float parameters
// instead. The methods that take a tyre code or model store it and then call their Aplicar
// partner, which works from the record alone. Wheel order is FL, FR, RL, RR throughout, and these
// names must match it.
constexpr std::array<const char*, 4> kWheelNames = {"rodas.FL", "rodas.FR", "rodas.RL", "rodas.RR"};

// The wheel holder (first child) of each wheel, order FL, FR, RL, RR.
std::array<GameObject*, 4> Holders(const Carro& car) {
  // Same order as kWheelNames, since one index picks both the wheel and its name in the error.
  const std::array<const Ref<GameObject>*, 4> wheels = {&car.rodas.FL, &car.rodas.FR, &car.rodas.RL, &car.rodas.RR};
  std::array<GameObject*, 4> out{};
  for (std::size_t i = 0; i < 4; ++i) {
    GameObject* w = wheels[i]->get();
    if (!w) throw MissingPartError("Carro on \"" + car.gameObject().Path() + "\": no wheel " + kWheelNames[i]);
    if (w->ChildCount() == 0)
      throw MissingPartError("Carro on \"" + car.gameObject().Path() + "\": wheel \"" + w->Path() +
                             "\" has no wheel holder (first child)");
    out[i] = &w->Child(0);
  }
  return out;
}

}  // namespace

// Makes the same checks as Holders for a single wheel, then also requires an Animator on the
// holder itself; `which` serves the error text alone.
Ref<Animator> Carro::HolderAnimator(const Ref<GameObject>& wheel, const char* which) const {
  if (!wheel) throw MissingPartError("Carro on \"" + gameObject().Path() + "\": no wheel " + which);
  if (wheel->ChildCount() == 0)
    throw MissingPartError("Carro on \"" + gameObject().Path() + "\": wheel \"" + wheel->Path() +
                           "\" has no wheel holder (first child)");
  GameObject& holder = wheel->Child(0);
  Animator* a = holder.GetComponent<Animator>();
  if (!a)
    throw MissingPartError("Carro on \"" + gameObject().Path() + "\": wheel holder \"" + holder.Path() +
                           "\" has no Animator");
  return a;
}

// Follows the animator references without a null test, so they must be filled first. The flags
// pick the axles, which lets both offset methods share the parameter "fora" with separate values.
void Carro::SetWheelFloat(const std::string& param, float value, bool front, bool rear) {
  if (front) {
    rodas.flAnimator->SetFloat(param, value);
    rodas.frAnimator->SetFloat(param, value);
  }
  if (rear) {
    rodas.rlAnimator->SetFloat(param, value);
    rodas.rrAnimator->SetFloat(param, value);
  }
}

void Carro::TamanhoAro(float tamanho) { SetWheelFloat("aro", tamanho, true, true); }
void Carro::TalaRoda(float value) { SetWheelFloat("tala", value, true, true); }
void Carro::PosicaoRodaCarroFrente(float posRoda) { SetWheelFloat("fora", posRoda, true, false); }
void Carro::PosicaoRodaCarroTras(float posRoda) { SetWheelFloat("fora", posRoda, false, true); }

void Carro::MudarTamanhoRoda(int tamanho) {
  rodas.tamanhoPneu = tamanho;
  saveController->SetPeca(carro.idCarro, saveController->pecaCarro.tamanhoRoda, tamanho);
  MudarTamanhoRodaAplicar();
}

void Carro::MudarTamanhoRodaAplicar() {
  const TamanhoRodas& t = tamanhoRodas;
  // Each row pairs visual scale with physics radius, so code 3 gives tamPneu_3 and tamCollPneu_3.
  // Building it per call picks up values a resource replaced.
  const std::array<std::array<float, 2>, 13> tabela = {{
      {t.tamPneu_0, t.tamCollPneu_0},   {t.tamPneu_1, t.tamCollPneu_1},   {t.tamPneu_2, t.tamCollPneu_2},
      {t.tamPneu_3, t.tamCollPneu_3},   {t.tamPneu_4, t.tamCollPneu_4},   {t.tamPneu_5, t.tamCollPneu_5},
      {t.tamPneu_6, t.tamCollPneu_6},   {t.tamPneu_7, t.tamCollPneu_7},   {t.tamPneu_8, t.tamCollPneu_8},
      {t.tamPneu_9, t.tamCollPneu_9},   {t.tamPneu_10, t.tamCollPneu_10}, {t.tamPneu_11, t.tamCollPneu_11},
      {t.tamPneu_12, t.tamCollPneu_12},
  }};
  const int k = rodas.tamanhoPneu;
  // Valid codes are 0 to 12. Code 13 after an earlier size falls through and applies that size
  // again.
  if (k >= 0 && k < static_cast<int>(tabela.size())) {
    rodas.tamanhoRoda = tabela[static_cast<std::size_t>(k)][0];
    rodas.tamanhoRodaColl = tabela[static_cast<std::size_t>(k)][1];
  } else if (rodas.tamanhoRodaColl <= 0) {
    // An unknown code keeps the size shown before; when no size was ever applied, that is the
    // authored one, so the wheels are left alone rather than shrunk to nothing.
    return;
  }
  const float s = rodas.tamanhoRoda;
  for (GameObject* holder : Holders(*this)) holder->SetLocalScale({s, s, s});
  VehicleRig& rig = *carro.rigCarScript;
  for (int i = 0; i < kWheelCount; ++i) rig.SetWheelRadius(i, rodas.tamanhoRodaColl);
}

void Carro::MudarRodaCarro(int roda) {
  saveController->SetPeca(carro.idCarro, saveController->pecaCarro.roda, roda);
  rodas.rodaSelecionada = roda;
  MudarRodaCarroAplicar();
}

void Carro::MudarRodaCarroAplicar() {
  const std::array<GameObject*, 4> holders = Holders(*this);
  const int roda = rodas.rodaSelecionada;
  // This is the last model's index, not a count: with 5, models 0 to 5 are hidden and a holder
  // needs at least six children.
  const int ultimo = rodas.qtdRodasCarro;
  // Checked on every holder before anything is hidden, so a bad index never leaves a car without
  // wheels. The holder's last child is not a wheel model and is never picked.
  for (GameObject* h : holders) {
    if (roda < 0 || roda > ultimo || ultimo >= h->ChildCount())
      throw IndexOutOfRangeError("Carro on \"" + gameObject().Path() + "\": wheel model " + std::to_string(roda) +
                                 " is not one of the models 0.." + std::to_string(ultimo) + " of \"" + h->Path() +
                                 "\" (" + std::to_string(h->ChildCount()) + " children)");
  }
  for (int i = 0; i <= ultimo; ++i)
    for (GameObject* h : holders) h->Child(i).SetActive(false);
  for (std::size_t w = 0; w < holders.size(); ++w) {
    GameObject& modelo = holders[w]->Child(roda);
    modelo.SetActive(true);
    // MudarCorRodaAplicar paints through these references, so it must run after a model change to
    // reach the new model. A model without such a renderer leaves the slot empty, which the paint
    // skips.
    rodas.skineedMeshRendererRodas[w] = modelo.GetComponentInChildren<SkinnedMeshRenderer>(true);
  }
}

void Carro::AtivarAnimatorRodas() {
  rodas.flAnimator->SetEnabled(true);
  rodas.frAnimator->SetEnabled(true);
  rodas.rlAnimator->SetEnabled(true);
  rodas.rrAnimator->SetEnabled(true);
}

void Carro::DesativarAnimatorRodas() {
  rodas.flAnimator->SetEnabled(false);
  rodas.frAnimator->SetEnabled(false);
  rodas.rlAnimator->SetEnabled(false);
  rodas.rrAnimator->SetEnabled(false);
}

}  // namespace slammed
