// OpceosController: the options screen of the menu and the driving scenes (quality, resolution,
// controls, frame-rate display, engine volume, motion blur, menu music).
#pragma once

#include <cstdint>

#include "platform/engine/component.h"
#include "platform/engine/ref.h"
#include "platform/ui/sprite.h"

namespace slammed {

class AudioSource;
class GameObject;
class Image;
class PostProcessVolume;
class SaveController;
class Slider;
class Text;
class Toggle;
struct MotionBlur;

// Every operation saves at once. A widget the scene leaves unset is skipped, so one component
// serves screens that carry only some of the controls.
class OpceosController : public Component {
 public:
  struct MotionBlurOP {
    Ref<Image> bntAtivado;
    Ref<Image> bntDesativado;
  };
  struct InterfaceOp {
    Ref<Text> fpsText;
    Ref<Toggle> fps;
    Ref<Image> fundoFps;
  };
  struct Controles {
    Ref<GameObject> acelerometro;
    Ref<GameObject> joystick;
    Ref<GameObject> setas;
    Ref<GameObject> volante;
  };
  struct ResolucaoGame {
    std::int32_t resolucaoSelecionado = 0;
    Ref<Image> resolucao360;
    Ref<Image> resolucao480;
    Ref<Image> resolucao720;
    Ref<Image> resolucao1080;
  };
  struct QualidadeGame {
    std::int32_t qualidadeSelecionado = 0;
    Ref<Image> baixa;
    Ref<Image> media;
    Ref<Image> alta;
    Ref<Image> ultra;
  };
  struct OpCarro {
    Ref<Toggle> altoFalanteRealista;
    Ref<Toggle> retrovisoresRealistas;
    Ref<Slider> slideVolumeRoncoCarro;
  };
  struct MusicMenu {
    Ref<AudioSource> audioSource;
    Ref<Image> bntAtivado;
    Ref<Image> bntDesativado;
  };

  int ExecutionOrder() const override { return 500; }

  // Captures the display's size once per installation, or reads the captured one back.
  void Awake() override;
  // Shows the saved choices, applies the saved quality and resolution, selects driving preset 1
  // and the saved control mode.
  void Start() override;
  // Keeps the quality and resolution looks on the saved codes, whichever panel chose them.
  void Update() override;

  // ---- scene bindings ----
  // Codes outside 0..3 are ignored.
  void SetQualidade(int value);
  void SetResolucao(int value);
  void SelecionarControles(int value);
  // Read their widget (the frame-rate toggle, the car toggles, the engine-volume slider).
  void SetShowFPS();
  void SetVolumeRoncoCarro();
  void SetAltoFalanteRealista();
  void SetRetrovisoresRealistas();
  void SetMotionBlur(bool value);
  void SetMusicMenu(bool value);

  // The size a resolution code gives on a display of largura x altura: 25, 50, 75 or 100 % of
  // each side, multiplied first and truncated. False for a code outside 0..3.
  static bool TamanhoResolucao(int codigo, int largura, int altura, int& w, int& h);

  // ---- fields ----
  Sprite bntNormal;
  Sprite bntSelecionado;
  Ref<PostProcessVolume> volume;
  // The profile's effect as found at start (nullptr without one); looked up again before each use,
  // since the profile may drop it.
  MotionBlur* motionBlur = nullptr;
  bool gameplay = false;
  bool menu = false;
  MotionBlurOP motionBlurOP;
  InterfaceOp interfaceOp;
  Controles controles;
  ResolucaoGame resolucao;
  QualidadeGame qualidade;
  OpCarro opCarro;
  MusicMenu musicMenu;
  std::int32_t index = 0;        // saved control code copied at start; nothing reads it
  std::int32_t qtdControles = 3;  // nothing reads it
  std::int32_t largura = 0;
  std::int32_t altura = 0;
  bool initResolucao = false;

 private:
  SaveController& Save() const;
  void MostrarMusica(bool on);
  void MostrarMotionBlur(bool on);
  void MostrarFps(bool on);
  void MostrarQualidade(int value);
  void MostrarResolucao(int value);
  // Highlights the scheme and sets the kit's mode; false for a code outside 0..3.
  bool AplicarControles(int value);
  void AplicarResolucao(int value);
};

}  // namespace slammed
