// SaveController: the one keyed scheme through which every saved value is read and written.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/errors.h"
#include "platform/core/math.h"
#include "platform/engine/component.h"
#include "persistence/saved_car.h"
#include "platform/engine/ref.h"
#include "platform/render/texture.h"

namespace slammed {

// A per-car store operation ran while the save controller had no car linked; it ends the
// operation before any entry is read or written.
class NoCarLinkedError : public GameError {
 public:
  using GameError::GameError;
};

// ---- code catalogs: fixed codes naming what a saved value is ----

struct Peca {
  const std::int32_t roda = 0;
  const std::int32_t somPortaMala = 1;
  const std::int32_t ronco = 2;
  const std::int32_t forroPortaFrente = 3;
  const std::int32_t neon = 4;
  const std::int32_t ledSom = 5;
  const std::int32_t tamanhoAro = 6;
  const std::int32_t offSetRoda_Dianteira = 7;
  const std::int32_t offSetRoda_Traseira = 8;
  const std::int32_t tamanhoRoda = 9;
  const std::int32_t suspensaoFrente = 10;
  const std::int32_t suspensaoTras = 11;
  const std::int32_t cambagemFrente = 12;
  const std::int32_t cambagemTras = 13;
  // Shares code 0 with `roda`: only the float family knows `talaRoda` and only the whole-number
  // family knows `roda`, so the two never meet.
  const std::int32_t talaRoda = 0;
  const std::int32_t forroPortaTras = 14;
  const std::int32_t tracao = 15;
  const std::int32_t turbo = 16;
};

struct CoresPeca {
  const std::int32_t roda = 0;
  const std::int32_t carro = 1;
  const std::int32_t vidro = 2;
  const std::int32_t farol = 3;
  const std::int32_t neon = 4;
  const std::int32_t ledSom = 5;
};

struct CoresSom {
  const std::int32_t corCaixa = 0;
  const std::int32_t corCorneta = 1;
  const std::int32_t corTwister = 2;
  const std::int32_t AltoFalante = 3;
};

struct ModoGame {
  const std::int32_t carreira = 0;
  const std::int32_t liberadoTudo = 1;
};

struct Controles {
  const std::int32_t seta = 0;
  const std::int32_t volante = 1;
  const std::int32_t acelerometro = 2;
  const std::int32_t joystick = 3;
};

struct Acelerador {
  const std::int32_t aceleradorNormal = 0;
  const std::int32_t aceleradorSlide = 1;
};

// No member has code 1.
struct OpcoesController {
  const std::int32_t roda = 0;
  const std::int32_t ledSom = 2;
  const std::int32_t tamanhoAro = 3;
  const std::int32_t tamanhoRoda = 4;
};

// Every read goes straight to the world's preference store and every write straight into it;
// nothing is cached. Per-car entries live under ChaveCarro(): the key name, the car number,
// "_" and the skin number of the linked car `carro`, so every skin of every car keeps its own
// values. A per-car operation without a linked car throws NoCarLinkedError before touching the
// store. A code that no member of an operation's family has is ignored: setters write nothing,
// getters return 0, false, 0.0 (white for colours) without reading.
class SaveController : public Component {
 public:
  // The scene's save controller (cached, found again once the cached one is destroyed), or
  // nullptr when the loaded scenes have none.
  static SaveController* Instance();

  int ExecutionOrder() const override { return 425; }
  void Start() override;

  // The per-car key: nomeChave, idCarro, "_", carro's skin number, in plain decimal. The skin is
  // read last; without a linked car this throws NoCarLinkedError.
  std::string ChaveCarro(std::string_view nomeChave, int idCarro) const;

  // ---- game mode (needs no car) ----
  void SetModeGame(int modoGame);
  int GetModeGame() const;

  // ---- per-car parts: whole numbers, saved booleans, floats ----
  void SetPeca(int idCarro, int peca, int value);
  int GetPeca(int idCarro, int peca) const;
  void SetPecaBoll(int idCarro, int peca, bool value);
  bool GetPecaBool(int idCarro, int peca) const;
  void SetPecaFloat(int idCarro, int peca, float value);
  float GetPecaFloat(int idCarro, int peca) const;

  // ---- per-car colours, glass tint, paint finish, sound-system textures ----
  void SetCor(int idCarro, int peca, Color cor);
  Color GetCor(int idCarro, int peca) const;
  void SetAlfaVidro(int idCarro, float alfa);
  float GetAlfaVidro(int idCarro) const;
  void SetMetalic(int idCarro, int peca, float value);
  float GetMetalic(int idCarro, int peca) const;
  void SetSmoothnes(int idCarro, int peca, float value);
  float GetSmoothnes(int idCarro, int peca) const;
  void SetTexturaSom(int idCarro, int matSom, int numTextura);
  int GetTexturaSom(int idCarro, int matSom) const;

  // ---- car choice, unlocks, skins (no skin suffix, no car needed) ----
  void SetCarroEscolhido(int idCarro);
  int GetCarroEscolhido() const;
  // A price is an unlock flag: 0 unlocked, anything else locked.
  void SetPrecoCarro(int idCarro, int valor);
  int GetPrecoCarro(int idCarro) const;
  void SetPrecoSkinCarro(int idCarro, int skin, int valor);
  int GetPrecoSkinCarro(int idCarro, int skin) const;
  void SetSkinCarro(int idCarro, int nunSkin);
  int GetSkinCarro(int idCarro) const;

  // ---- options ----
  void SetQualidade(int qualidade);
  int GetQualidade() const;
  void SetResolucao(int resolucao);
  int GetResolucao() const;
  void SetControles(int controle);
  int GetControles() const;
  void SetAcelerador(int acelerador);
  int GetAcelerador() const;
  void SetCambioManual(bool value);
  bool GetCambioManual() const;
  void SetShowFPS(bool value);
  bool GetFPSShow() const;
  void SetMotionBlur(bool value);
  bool GetMotionBlur() const;
  void SetAltoFalanteRealista(bool value);
  bool GetAltoFalanteRealista() const;
  void SetRetrovisoresRealistas(bool value);
  bool GetRetrovisoresRealistas() const;
  void SetVolumeRoncoCarro(float value);
  float GetVolumeRoncoCarro() const;

  // ---- fields ----
  std::int32_t _modoGame = 0;  // the game mode read at start; nothing else reads it
  Texture retrovisorFake;
  Texture retrovisorRealista;

  const ModoGame modoGame{};
  const Controles controles{};
  const Acelerador acelerador{};
  const Peca pecaCarro{};
  const CoresPeca coresPeca{};
  const CoresSom coresSom{};
  const OpcoesController opcoesController{};

  // Defaults of absent colour and texture entries, fixed at construction.
  const Color corCarroPadrao = Color::Red();
  const Color corRodaPadrao = Color::White();
  const Color corLedPadrao = Color::Red();
  const Color corFarolCarroPadrao = Color::White();
  const std::int32_t texturaCaixaPadrao = 5;
  const std::int32_t texturaCornetaPadrao = 4;
  const std::int32_t texturaTwisterPadrao = 3;
  const std::int32_t texturaAltoFalantePadrao = 0;
  const Color corCarretinhaPadrao = {0.5f, 0.5f, 0.5f, 1.0f};  // nothing reads it

  // The save controller's car: its skin number and record defaults serve every per-car
  // operation. Set by the menu and the race hook, never by the save controller. Not owned.
  Ref<SavedCar> carro;
};

}  // namespace slammed
