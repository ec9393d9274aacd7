// Carro: the car component every car carries, and its record (identity, paint, wheels, stance, sound, skins).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "persistence/saved_car.h"
#include "platform/anim/animator.h"
#include "platform/core/math.h"
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/ref.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/light.h"
#include "platform/render/projector.h"
#include "platform/render/renderer.h"
#include "platform/render/texture.h"
#include "platform/vehicle/chase_camera.h"
#include "platform/vehicle/vehicle_rig.h"

namespace slammed {

class SaveController;

// Colour vectors hold (r, g, b) of a colour with alpha dropped.

// Identity, role flags, body, paint and glass (`carro`).
struct CarroConfig {
  bool carroIA = false;             // computer-driven opponent
  bool carroMenu = false;           // display car of the menu
  bool carroDentroOficina = false;  // in the workshop: set on entering it, cleared on leaving
  std::int32_t numeroCarro = 0;
  std::int32_t idCarro = 0;    // every stored value of the car lives under this number
  std::int32_t numTracao = 0;  // drive type 1 front, 2 rear, 3 all; the resource value is the stored default
  Ref<VehicleRig> rigCarScript;
  Ref<GameObject> carroGameObject;
  Color corCarro;
  Color corVidro;  // alpha is the tint strength
  Color corVidroTemp;
  Vec3 vectorCorCarro;
  Vec3 vectorCorVidro;
  float alfaVidro = 0;
  float corCarro_Glossiness = 0;
  float corCarro_Metallic = 0;
  Ref<MeshRenderer> meshRendererCarro;
  std::int32_t skineedNumMatCorCarro = 0;
  std::int32_t skineedNumMatCorVidro = 0;
  Ref<Rigidbody> rigidCarro;
  float massRigid = 0;
  Ref<GameObject> colisorCarro;
};

// Wheels, tyres, stance and wheel paint (`rodas`). Wheel order everywhere: FL, FR, RL, RR.
struct Rodas {
  Ref<GameObject> FL;  // each wheel's first child is its wheel holder
  Ref<GameObject> FR;
  Ref<GameObject> RL;
  Ref<GameObject> RR;
  std::int32_t tamanhoPneu = 0;  // tyre-size code 0..12; the resource value is the stored default
  Ref<Animator> flAnimator;
  Ref<Animator> frAnimator;
  Ref<Animator> rlAnimator;
  Ref<Animator> rrAnimator;
  std::int32_t rodaSelecionada = 0;
  std::int32_t rodaPadrao = 0;  // the car's standard wheel model; the stored default
  Color corRoda;
  float corRoda_Glossiness = 0;
  float corRoda_Metallic = 0;
  std::int32_t qtdRodasCarro = 0;  // highest wheel-model index
  Vec3 vectorCorRoda;
  std::array<Ref<SkinnedMeshRenderer>, 4> skineedMeshRendererRodas{};
  std::int32_t meshRenderNumMatRodas = 0;
  float valorSuspensaoFrente = 0;
  float valorSupensaoTras = 0;
  float valorCambagemFrente = 0;
  float valorCambagemTras = 0;
  float posRodaFrenteInit = 0;  // standard front wheel offset; the stored default
  float posRodaTrasInit = 0;
  float tamanhoRoda = 0;      // visual tyre scale of the current code
  float tamanhoRodaColl = 0;  // physics wheel radius of the current code
};

// The tyre-size table: code k selects tamPneu_k (visual scale of the wheel holders) and
// tamCollPneu_k (physics wheel radius). Codes 0..10 step the scale by 0.05, 11 and 12 by 0.1;
// the radii are individual values.
struct TamanhoRodas {
  float tamPneu_0 = 0.8f, tamCollPneu_0 = 0.3212714f;
  float tamPneu_1 = 0.85f, tamCollPneu_1 = 0.3413509f;
  float tamPneu_2 = 0.9f, tamCollPneu_2 = 0.3614303f;
  float tamPneu_3 = 0.95f, tamCollPneu_3 = 0.3815098f;
  float tamPneu_4 = 1.0f, tamCollPneu_4 = 0.4015893f;
  float tamPneu_5 = 1.05f, tamCollPneu_5 = 0.4216687f;
  float tamPneu_6 = 1.1f, tamCollPneu_6 = 0.441f;
  float tamPneu_7 = 1.15f, tamCollPneu_7 = 0.4614f;
  float tamPneu_8 = 1.2f, tamCollPneu_8 = 0.4819072f;
  float tamPneu_9 = 1.25f, tamCollPneu_9 = 0.501f;
  float tamPneu_10 = 1.3f, tamCollPneu_10 = 0.5220661f;
  float tamPneu_11 = 1.4f, tamCollPneu_11 = 0.563f;
  float tamPneu_12 = 1.5f, tamCollPneu_12 = 0.604f;
};

// The neon under the car (`neonCarro`).
struct Neon {
  Ref<Light> neon;
  Color corNeon;
  Vec3 vectorCorNeon;
  bool neonCarroInstalado = false;
  bool neonCarroLigado = false;
  bool oscNeonCarro = false;  // pulsing
};

// Headlights (`sinalizadores`).
struct Sinalizadores {
  Color corFarolCarro;
  Vec3 vectorCorFarol;
};

// Authored colours (`initCarro`); nothing reads them.
struct InitCarro {
  Color corCarro;
  Color corRoda;
  Color corNeon;
  Color corFarol;
};

// Engine notes (`ronco`): the children of `roncos` are the notes.
struct Ronco {
  Ref<GameObject> roncos;
  std::int32_t roncoSelecionado = 0;
  std::int32_t qtdRoncos = 0;     // highest engine-note index
  std::int32_t roncoInicial = 0;  // the car's standard engine note; the stored default
};

// Skins (`carroSkin`): skin 0 is the car's own paint.
struct CarroSkin {
  bool skinAtiva = false;
  std::int32_t numSkin = 0;  // skin shown; the skin piece of every per-car key
  std::vector<Texture> skinsTextura;  // by skin number
  Ref<GameObject> skinItem;           // optional extra body part of skin 2
  Ref<Animator> animatorSkinItem;     // trigger "giroflex"
  bool policia = false;
};

// The blob shadow (`sombra`).
struct Sombra {
  Ref<Projector> projetorSombra;
};

// The car component: a plain-data record (the car's behaviour lives in the other files of this
// folder), and the save controller's SavedCar.
class Carro : public SavedCar {
 public:
  // The current car: the car component created most recently, or the one SetInstance named.
  // Never cleared; once that car is destroyed the reference reads as empty.
  static Ref<Carro> Instance() { return instance; }
  // Makes `value` the current car; static, so the object it is called on plays no part.
  static void SetInstance(Ref<Carro> value) { instance = value; }

  int ExecutionOrder() const override { return 130; }
  // The start-up reaches every wheel holder, wheel model, engine note and paint of the car.
  bool StartReadsTree() const override { return true; }

  // ---- what the save controller reads ----
  std::int32_t SkinNumber() const override { return carroSkin.numSkin; }
  SavedCarDefaults StoredDefaults() const override {
    return {.wheel = rodas.rodaPadrao,
            .engineNote = ronco.roncoInicial,
            .tyreSize = rodas.tamanhoPneu,
            .driveType = carro.numTracao,
            .frontWheelOffset = rodas.posRodaFrenteInit,
            .rearWheelOffset = rodas.posRodaTrasInit};
  }
  // Creation: an opponent draws its car number, the car becomes current, links the save
  // controller, finds its VehicleRig and hides its engine notes. Throws MissingPartError (and
  // stops there) when the rig or the engine-note parent is missing.
  void Awake() override;

  static Ref<Carro> instance;  // defined with the car's code, so only slammed_car holds it

  float NoS = 0;
  float NoSConsumption = 0;  // boost consumption rate handed to the rig at start
  float NoSRegenerateTime = 0;

 private:
  Ref<SaveController> saveController;

 public:
  CarroConfig carro;
  Rodas rodas;
  TamanhoRodas tamanhoRodas;
  Neon neonCarro;
  Sinalizadores sinalizadores;
  InitCarro initCarro;
  Ronco ronco;
  CarroSkin carroSkin;
  Sombra sombra;
  float tpsDistanceCam = 0;
  float tpsHeightCam = 0;
  float tpsPitchAngle = 14;

 private:
  Ref<ChaseCamera> configCamera;  // follow-camera settings; nothing uses it

  // ---------------------------------------------------------------------------------------------
  // Behaviour: paint and glass (carro_pintura.cpp), wheels, tyres and stance (carro_rodas.cpp),
  // engine note, drive type, neon and light bar (carro_ronco.cpp), start-up (carro_init.cpp).
  // A request operation (MudarX) may store its value; its apply step (MudarXAplicar) only changes
  // the scene from the record. None of the apply steps reads the store.
  // ---------------------------------------------------------------------------------------------
 public:
  // ---- paint and glass ----
  // Requests; each runs its apply step.
  void MudarCorCarro();
  void MudarCorVidro();
  void MudarCorRoda();
  // Body: on the first "CorCarro (Instance)" of the body renderer, skin texture and white for a
  // skin, else the paint colour without texture; gloss and metal either way; shows or hides the
  // skin item by skin; vectorCorCarro always follows corCarro.
  void MudarCorCarroAplicar();
  // Glass: "_GlassColor" of the same body material = corVidro; vectorCorVidro always follows.
  void MudarCorVidroAplicar();
  // Wheels: the index of the first "CorRoda (Instance)" on wheel renderer 0 is painted on all
  // four wheel renderers; vectorCorRoda always follows corRoda. Needs the wheel-model step first.
  void MudarCorRodaAplicar();
  // (r, g, b) of a colour, alpha dropped.
  static Vec3 ConvertColorToVector3(Color cor);

  // ---- wheels, tyres and stance (wheel order FL, FR, RL, RR) ----
  // Animation parameters of the wheel holders' controllers; store nothing.
  void TamanhoAro(float tamanho);            // "aro" on all four
  void TalaRoda(float value);                // "tala" on all four
  void PosicaoRodaCarroFrente(float posRoda);  // "fora" on FL, FR
  void PosicaoRodaCarroTras(float posRoda);    // "fora" on RL, RR
  // Stores the tyre code, then applies it.
  void MudarTamanhoRoda(int tamanho);
  // Code 0..12 picks scale and radius from tamanhoRodas; any other code keeps the previous ones.
  // Holders get the scale, the rig's four physics wheels the radius.
  void MudarTamanhoRodaAplicar();
  // Stores the wheel model, then applies it.
  void MudarRodaCarro(int roda);
  // Hides models 0..qtdRodasCarro of every holder, shows model rodaSelecionada and keeps its
  // skinned renderer in skineedMeshRendererRodas. An index past the holder's children throws
  // IndexOutOfRangeError before any model is hidden.
  void MudarRodaCarroAplicar();
  void AtivarAnimatorRodas();
  // The wheels keep their last pose.
  void DesativarAnimatorRodas();

  // ---- engine note, drive type, neon, light bar ----
  // Selects and applies an engine note; stores nothing (the workshop stores it).
  void MudarRonco(int value);
  // Shows only note roncoSelecionado, sets its synthesizer and turbo volumes to the player's
  // engine volume and shows its turbo whistle by the saved turbo flag. An index past the notes
  // throws IndexOutOfRangeError before any note is hidden.
  void MudarRoncoAplicar();
  // Stores the drive type, then applies it.
  void MudarTracao(int numTracao);
  // 1 front, 2 rear, 3 all wheels; any other code leaves the rig as it is.
  void MudarTracaoAplicar();
  void NeonCarro(bool neonCarroLigado);
  // On: neon light enabled in corNeon, shadow off. Off: neon light off, shadow on.
  void NeonCarroAplicar();
  void ChangerColorNeonCarro(Color neon);
  void OscilarNeonCarro();
  // Fires "giroflex" on the skin item's controller; a car without one does nothing.
  void LigarGiroFlex();
  // The neon pulse: while oscNeonCarro, intensity = 20 + 80 * triangle(game time, period 2 s).
  void Update() override;

  // ---- start-up ----
  // Boost consumption to the rig; a player or display car then runs Init() and writes the boost
  // consumption again.
  void Start() override;
  // Loads every stored setting of this car and the shown skin into the record and applies it.
  // Also run again by the menu and the workshop whenever they switch car or skin.
  void Init();
  // The skin the player's car shows on a map and when chosen in the menu: the stored choice when
  // it is one of the car's skins and unlocked, else the car's own paint (0). So a locked skin that
  // was only tried on never reaches a map.
  int SkinEscolhida();
  // The resource's tyre code and drive type, the defaults of the stored ones (the record's own
  // fields hold the loaded values once the car has started).
  std::int32_t TamanhoPneuPadrao() const { return padraoGuardado_ ? tamanhoPneuPadrao_ : rodas.tamanhoPneu; }
  std::int32_t NumTracaoPadrao() const { return padraoGuardado_ ? numTracaoPadrao_ : carro.numTracao; }

 private:
  // The start-up steps shared by Init() and InitIA(): own object and rig, engine notes and the
  // 10 s wheel-controller shutdown, the holders' controllers. Throws MissingPartError.
  void LigarPecasDeArranque();
  // Animation controller of a wheel's holder (its first child); throws MissingPartError.
  Ref<Animator> HolderAnimator(const Ref<GameObject>& wheel, const char* which) const;
  void SetWheelFloat(const std::string& param, float value, bool front, bool rear);

  // The resource's tyre code and drive type, kept at the first start-up: those two fields are both
  // the loaded value and the store's default, so each Init() puts the resource's back before reading.
  bool padraoGuardado_ = false;
  std::int32_t tamanhoPneuPadrao_ = 0;
  std::int32_t numTracaoPadrao_ = 0;

  // ---------------------------------------------------------------------------------------------
  // Gameplay block (carro_gameplay.cpp): play on a map and the opponents' start-up.
  // ---------------------------------------------------------------------------------------------
 public:
  // What a map offers its computer-driven cars to dress with; the map's in-game controller
  // provides it. An opponent takes the first one found on the active objects of the loaded scenes.
  class PaletasCarrosIA {
   public:
    virtual ~PaletasCarrosIA() = default;
    virtual const std::vector<Color>& CoresCarrosIA() const = 0;   // body colours
    virtual const std::vector<Color>& CoresRodasIA() const = 0;    // wheel colours
  };

  // Points the scene's chase camera at this car; a scene without one is left alone.
  void SetTargetCamera();
  // While a race runs, puts this car back at the last path node its race statistics passed, with
  // 4 collision-free seconds; otherwise (no race, countdown, race over) does nothing.
  void Respawn();
  // The opponent's start-up, run by Start instead of Init() when carro.carroIA is set: random
  // looks from the map's palettes and the resource's ranges, fixed ride height 0.4.
  void InitIA();
  // The rig's boost consumption once an opponent has dressed itself.
  static constexpr float kNoSConsumptionIA = 70;
  // Collision-free time a respawned car gets.
  static constexpr float kRespawnTempoSemColisao = 4;
};

}  // namespace slammed
