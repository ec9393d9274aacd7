// The options screen: native-size capture, start-up from the saved choices, and every control.
#include "options/opceos_controller.h"

#include <cstdint>
#include <string>

#include "car/carro.h"
#include "options/screen.h"
#include "persistence/save_controller.h"
#include "persistence/saved_bool.h"
#include "persistence/stored_keys.h"
#include "platform/core/log.h"
#include "platform/core/stored_value.h"
#include "platform/audio/audio_source.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/render/post_process.h"
#include "platform/ui/widgets.h"
#include "platform/vehicle/engine_sound.h"
#include "platform/vehicle/vehicle_registry.h"

namespace slammed {

using options_detail::CodigoValido;

namespace {

// An unset widget is skipped (see the class comment).
void Olhar(const Ref<Image>& img, const Sprite& look) {
  if (Image* i = img.get()) i->sprite = look;
}

}  // namespace

SaveController& OpceosController::Save() const { return options_detail::SaveControllerFor("OpceosController"); }

bool OpceosController::TamanhoResolucao(int codigo, int largura, int altura, int& w, int& h) {
  static constexpr int kShare[] = {25, 50, 75, 100};
  if (!CodigoValido(codigo)) return false;
  // Multiply first, then truncate; done in 64 bits so no stored size can overflow, which leaves
  // every size a display can have exactly as 32-bit arithmetic gives it.
  w = static_cast<int>(static_cast<std::int64_t>(largura) * kShare[codigo] / 100);
  h = static_cast<int>(static_cast<std::int64_t>(altura) * kShare[codigo] / 100);
  return true;
}

void OpceosController::Awake() {
  PrefStore& prefs = world().Prefs();
  initResolucao = SavedBool::Read(prefs, stored_keys::kInitResolution, false);
  if (initResolucao) {
    largura = prefs.GetInt(stored_keys::kResolutionWidth, 0);
    altura = prefs.GetInt(stored_keys::kResolutionHeight, 0);
    // A captured size that no screen has (a damaged store) would shrink every resolution to
    // nothing or blow it up; capture it again instead.
    if (largura <= 0 || altura <= 0 || largura > options_detail::kLadoMaximo || altura > options_detail::kLadoMaximo) {
      Log::Warning("stored native size " + std::to_string(largura) + "x" + std::to_string(altura) +
                   " is no screen's; capturing the display's again");
      initResolucao = false;
    }
  }
  if (!initResolucao) {
    // The display's own size, not the game's current resolution, which a settings panel may
    // already have lowered this session.
    const DisplaySettings& d = world().Display();
    largura = d.nativeWidth;
    altura = d.nativeHeight;
    prefs.SetInt(stored_keys::kResolutionWidth, largura);
    prefs.SetInt(stored_keys::kResolutionHeight, altura);
    SavedBool::Write(prefs, stored_keys::kInitResolution, true);
  }
}

void OpceosController::Start() {
  SaveController& save = Save();

  if (menu) {
    const bool musica = SavedBool::Read(world().Prefs(), stored_keys::kMenuMusic, true);
    if (AudioSource* a = musicMenu.audioSource.get()) musica ? a->Play() : a->Stop();
    MostrarMusica(musica);
  }

  motionBlur = volume ? volume->TryGetMotionBlur() : nullptr;
  const bool blur = save.GetMotionBlur();
  MostrarMotionBlur(blur);
  if (gameplay) SetMotionBlur(blur);

  VehicleKitSettings::Of(world()).SelectBehaviour(1);

  // Saved codes outside what the buttons offer read as the defaults.
  index = options_detail::CodigoGuardado(save.GetControles(), 0, "control scheme");
  AplicarControles(index);

  qualidade.qualidadeSelecionado = options_detail::CodigoGuardado(save.GetQualidade(), 3, "quality");
  resolucao.resolucaoSelecionado = options_detail::CodigoGuardado(save.GetResolucao(), 3, "resolution");
  // The saved choices are put in effect too, so the game looks as the player left it after a
  // restart; nothing is stored here.
  if (CodigoValido(qualidade.qualidadeSelecionado)) {
    options_detail::DefinirQualidade(world(), qualidade.qualidadeSelecionado);
    MostrarQualidade(qualidade.qualidadeSelecionado);
  }
  if (CodigoValido(resolucao.resolucaoSelecionado)) {
    AplicarResolucao(resolucao.resolucaoSelecionado);
    MostrarResolucao(resolucao.resolucaoSelecionado);
  }

  // The remaining widgets show their saved values without firing their handlers, so starting
  // the screen stores nothing and leaves the car's sound alone.
  const bool fps = save.GetFPSShow();
  if (Toggle* t = interfaceOp.fps.get()) t->SetIsOnWithoutNotify(fps);
  MostrarFps(fps);
  if (Toggle* t = opCarro.altoFalanteRealista.get()) t->SetIsOnWithoutNotify(save.GetAltoFalanteRealista());
  if (Toggle* t = opCarro.retrovisoresRealistas.get()) t->SetIsOnWithoutNotify(save.GetRetrovisoresRealistas());
  if (Slider* s = opCarro.slideVolumeRoncoCarro.get())
    s->SetValueWithoutNotify(StoredInRange(save.GetVolumeRoncoCarro(), 0.0f, 1.0f, 0.405f, "engine volume"));
}

// ---- looks ----

void OpceosController::MostrarMusica(bool on) {
  Olhar(musicMenu.bntAtivado, on ? bntSelecionado : bntNormal);
  Olhar(musicMenu.bntDesativado, on ? bntNormal : bntSelecionado);
}

void OpceosController::MostrarMotionBlur(bool on) {
  Olhar(motionBlurOP.bntAtivado, on ? bntSelecionado : bntNormal);
  Olhar(motionBlurOP.bntDesativado, on ? bntNormal : bntSelecionado);
}

void OpceosController::MostrarFps(bool on) {
  if (Text* t = interfaceOp.fpsText.get()) t->SetEnabled(on);
  // A driving scene shows the counter without its background.
  if (!gameplay)
    if (Image* f = interfaceOp.fundoFps.get()) f->SetEnabled(on);
}

void OpceosController::MostrarQualidade(int value) {
  const Ref<Image>* botoes[] = {&qualidade.baixa, &qualidade.media, &qualidade.alta, &qualidade.ultra};
  for (auto* b : botoes) Olhar(*b, bntNormal);
  Olhar(*botoes[value], bntSelecionado);
}

void OpceosController::MostrarResolucao(int value) {
  const Ref<Image>* botoes[] = {&resolucao.resolucao360, &resolucao.resolucao480, &resolucao.resolucao720,
                                &resolucao.resolucao1080};
  for (auto* b : botoes) Olhar(*b, bntNormal);
  Olhar(*botoes[value], bntSelecionado);
}

bool OpceosController::AplicarControles(int value) {
  if (!CodigoValido(value)) return false;
  // By catalog code: seta, volante, acelerometro, joystick.
  const Ref<GameObject>* destaques[] = {&controles.setas, &controles.volante, &controles.acelerometro,
                                        &controles.joystick};
  static constexpr ControlMode kModo[] = {ControlMode::TouchButtons, ControlMode::SteeringWheel, ControlMode::Tilt,
                                          ControlMode::Joystick};
  for (auto* d : destaques) SetActiveIfPresent(*d, false);
  SetActiveIfPresent(*destaques[value], true);
  VehicleKitSettings::Of(world()).controlMode = kModo[value];
  return true;
}

void OpceosController::AplicarResolucao(int value) {
  int w = 0, h = 0;
  if (TamanhoResolucao(value, largura, altura, w, h)) options_detail::DefinirResolucao(world(), w, h);
}

void OpceosController::Update() {
  // Follows the saved codes, so a choice made on the quick quality and resolution panel shows on
  // these buttons too.
  SaveController* save = SaveController::Instance();
  if (!save) return;
  // Only codes a panel can save are followed; a bad saved one was reported at start.
  if (const int q = save->GetQualidade(); q != qualidade.qualidadeSelecionado && CodigoValido(q)) {
    qualidade.qualidadeSelecionado = q;
    MostrarQualidade(q);
  }
  if (const int r = save->GetResolucao(); r != resolucao.resolucaoSelecionado && CodigoValido(r)) {
    resolucao.resolucaoSelecionado = r;
    MostrarResolucao(r);
  }
}

// ---- scene bindings ----

void OpceosController::SetQualidade(int value) {
  if (!CodigoValido(value)) return;
  SaveController& save = Save();  // before any change, so a scene without one changes nothing
  options_detail::DefinirQualidade(world(), value);
  save.SetQualidade(value);
  MostrarQualidade(value);
}

void OpceosController::SetResolucao(int value) {
  if (!CodigoValido(value)) return;
  Save().SetResolucao(value);
  AplicarResolucao(value);
  MostrarResolucao(value);
}

void OpceosController::SelecionarControles(int value) {
  if (!CodigoValido(value)) return;
  SaveController& save = Save();
  AplicarControles(value);
  save.SetControles(value);
}

void OpceosController::SetShowFPS() {
  Toggle* t = interfaceOp.fps.get();
  if (!t) return;
  const bool on = t->IsOn();
  SaveController& save = Save();
  MostrarFps(on);
  save.SetShowFPS(on);
}

void OpceosController::SetAltoFalanteRealista() {
  if (Toggle* t = opCarro.altoFalanteRealista.get()) Save().SetAltoFalanteRealista(t->IsOn());
}

void OpceosController::SetRetrovisoresRealistas() {
  if (Toggle* t = opCarro.retrovisoresRealistas.get()) Save().SetRetrovisoresRealistas(t->IsOn());
}

void OpceosController::SetMotionBlur(bool value) {
  SaveController& save = Save();
  motionBlur = volume ? volume->TryGetMotionBlur() : nullptr;
  // The menu only records the choice; the driving scene applies it when its screen starts.
  if (gameplay && motionBlur) motionBlur->enabled = value;
  save.SetMotionBlur(value);
  MostrarMotionBlur(value);
}

void OpceosController::SetMusicMenu(bool value) {
  if (AudioSource* a = musicMenu.audioSource.get()) value ? a->Play() : a->Stop();
  MostrarMusica(value);
  SavedBool::Write(world().Prefs(), stored_keys::kMenuMusic, value);
}

void OpceosController::SetVolumeRoncoCarro() {
  Slider* slider = opCarro.slideVolumeRoncoCarro.get();
  if (!slider) return;
  const float v = slider->Value();
  Save().SetVolumeRoncoCarro(v);

  Carro* car = Carro::Instance().get();
  if (!car) return;
  GameObject* roncos = car->ronco.roncos.get();
  if (!roncos)
    throw MissingPartError("OpceosController: the current car \"" + car->gameObject().Path() +
                           "\" has no engine-note parent (ronco.roncos)");
  const int escolhido = car->ronco.roncoSelecionado;
  if (escolhido < 0 || escolhido >= roncos->ChildCount())
    throw IndexOutOfRangeError("OpceosController: engine note " + std::to_string(escolhido) + " is past the " +
                               std::to_string(roncos->ChildCount()) + " notes of \"" + roncos->Path() + "\"");
  GameObject& nota = roncos->Child(escolhido);
  // Both parts are checked before either volume changes.
  EngineSynth* synth = nota.GetComponent<EngineSynth>();
  if (!synth) throw MissingPartError("engine note \"" + nota.Path() + "\" has no EngineSynth");
  if (nota.ChildCount() == 0) throw MissingPartError("engine note \"" + nota.Path() + "\" has no turbo whistle (first child)");
  TurboSound* whistle = nota.Child(0).GetComponent<TurboSound>();
  if (!whistle) throw MissingPartError("turbo whistle \"" + nota.Child(0).Path() + "\" has no TurboSound");
  synth->SetMasterVolume(v);
  whistle->SetMasterVolume(v);
}

}  // namespace slammed
