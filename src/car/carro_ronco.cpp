// The car's engine note, drive type, neon underglow with its pulse, and the light-bar trigger.
#include <cmath>
#include <string>

#include "car/carro.h"
#include "car/limites.h"
#include "platform/core/stored_value.h"
#include "persistence/save_controller.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/vehicle/engine_sound.h"

namespace slammed {

void Carro::MudarRonco(int value) {
  ronco.roncoSelecionado = value;
  MudarRoncoAplicar();
}

void Carro::MudarRoncoAplicar() {
  GameObject& roncos = *ronco.roncos;
  const int escolhido = ronco.roncoSelecionado;
  // Checked before any note is hidden, so a bad index leaves the notes as they were.
  if (escolhido < 0 || escolhido >= roncos.ChildCount())
    throw IndexOutOfRangeError("Carro on \"" + gameObject().Path() + "\": engine note " + std::to_string(escolhido) +
                               " is past the " + std::to_string(roncos.ChildCount()) + " notes of \"" + roncos.Path() +
                               "\"");
  for (int i = 0; i <= ronco.qtdRoncos && i < roncos.ChildCount(); ++i) roncos.Child(i).SetActive(false);
  GameObject& nota = roncos.Child(escolhido);
  nota.SetActive(true);

  EngineSynth* synth = nota.GetComponent<EngineSynth>();
  if (!synth) throw MissingPartError("engine note \"" + nota.Path() + "\" has no EngineSynth");
  if (nota.ChildCount() == 0) throw MissingPartError("engine note \"" + nota.Path() + "\" has no turbo whistle (first child)");
  GameObject& turbo = nota.Child(0);
  TurboSound* whistle = turbo.GetComponent<TurboSound>();
  if (!whistle) throw MissingPartError("turbo whistle \"" + turbo.Path() + "\" has no TurboSound");

  const float volume = StoredInRange(saveController->GetVolumeRoncoCarro(), limites::kVolumeMin, limites::kVolumeMax,
                                     0.405f, std::string_view("engine volume"));
  synth->SetMasterVolume(volume);
  whistle->SetMasterVolume(volume);
  turbo.SetActive(saveController->GetPecaBool(carro.idCarro, saveController->pecaCarro.turbo));
}

void Carro::MudarTracao(int numTracao) {
  carro.numTracao = numTracao;
  saveController->SetPeca(carro.idCarro, saveController->pecaCarro.tracao, numTracao);
  MudarTracaoAplicar();
}

void Carro::MudarTracaoAplicar() {
  switch (carro.numTracao) {
    case 1: carro.rigCarScript->SetDriveWheels(DriveWheels::Front); break;
    case 2: carro.rigCarScript->SetDriveWheels(DriveWheels::Rear); break;
    case 3: carro.rigCarScript->SetDriveWheels(DriveWheels::All); break;
    default: break;  // an unknown code keeps the rig's own drive type
  }
}

void Carro::NeonCarro(bool ligado) {
  neonCarro.neonCarroLigado = ligado;
  NeonCarroAplicar();
}

void Carro::NeonCarroAplicar() {
  Light& neon = *neonCarro.neon;
  Projector& sombra = *this->sombra.projetorSombra;
  // The blob shadow would darken the glow, so only one of the two shows.
  if (neonCarro.neonCarroLigado) {
    neon.SetEnabled(true);
    neon.SetColor(neonCarro.corNeon);
    sombra.SetEnabled(false);
  } else {
    neon.SetEnabled(false);
    sombra.SetEnabled(true);
  }
}

void Carro::ChangerColorNeonCarro(Color neon) {
  neonCarro.corNeon = neon;
  neonCarro.neon->SetColor(neon);
  neonCarro.vectorCorNeon = ConvertColorToVector3(neon);
}

void Carro::OscilarNeonCarro() { neonCarro.oscNeonCarro = !neonCarro.oscNeonCarro; }

void Carro::LigarGiroFlex() {
  // Only skin items carry the light bar's controller; other cars ignore the trigger.
  if (carroSkin.animatorSkinItem) carroSkin.animatorSkinItem->SetTrigger("giroflex");
}

void Carro::Update() {
  if (!neonCarro.oscNeonCarro) return;
  // Triangle wave of period 2 s: 20 at even seconds, 100 at odd ones.
  const double m = std::fmod(world().Time(), 2.0);
  const double p = m <= 1.0 ? m : 2.0 - m;
  neonCarro.neon->SetIntensity(static_cast<float>(20.0 + 80.0 * p));
}

}  // namespace slammed
