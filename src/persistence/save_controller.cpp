// SaveController: keys, kinds and defaults of every saved value.
#include "persistence/save_controller.h"

#include <array>

#include "persistence/packed_color_codec.h"
#include "persistence/saved_bool.h"
#include "persistence/stored_keys.h"
#include "platform/engine/singleton.h"
#include "platform/engine/world.h"
#include "platform/prefs/pref_store.h"

namespace slammed {
namespace {

// The store of the save controller's own world.
PrefStore& Store(const SaveController& s) { return s.world().Prefs(); }

// Resolves the link for both KeyOf and the defaults that come from the car's record, so a missing
// car ends either path with the same error. The controller does not own the car: use the reference
// within the current operation and do not keep it.
const SavedCar& LinkedCar(const SaveController& s) {
  const SavedCar* car = s.carro.get();
  if (!car) throw NoCarLinkedError("SaveController: no car linked for a per-car entry");
  return *car;
}

// ChaveCarro() without the heap: the skin is read last, so no car throws NoCarLinkedError.
stored_keys::PerCarSkinKey KeyOf(const SaveController& s, std::string_view keyName, int idCarro) {
  // The braced return builds the key directly in the caller's object. PerCarSkinKey cannot be
  // copied because its view points into its own character buffer. "corCarro" for car 2 with skin 1
  // gives "corCarro2_1".
  return {keyName, idCarro, LinkedCar(s).SkinNumber()};
}

// One member of an operation's family: its code, the key name of its entries and the default of
// an absent entry (nullptr: the zero of the kind).
template <class T>
struct Slot {
  // Compared with the code the caller passes. It has meaning only inside its family, as the same
  // number can name another member elsewhere.
  std::int32_t code;
  // Views a string literal, so it stays valid after the family array is gone. The text is part of
  // the stored key: changing one letter makes entries saved under the old name read as absent.
  std::string_view keyName;
  // A plain function pointer, so the lambdas in the families must stay captureless. They get the
  // controller as an argument and run at read time, which lets a default follow the car linked at
  // that moment.
  T (*fallbackOf)(const SaveController&);
};

// Overloads chosen by the family's T, so WritePerCar stays one template for four kinds. The int
// and float versions let a store error reach the caller. The bool and colour versions end quietly,
// because their encoders catch it and the returned flag is dropped here.
void WriteEntry(PrefStore& store, std::string_view key, int value) { store.SetInt(key, value); }
void WriteEntry(PrefStore& store, std::string_view key, float value) { store.SetFloat(key, value); }
void WriteEntry(PrefStore& store, std::string_view key, bool value) { SavedBool::Write(store, key, value); }
void WriteEntry(PrefStore& store, std::string_view key, Color value) { PackedColorCodec::Write(store, key, value); }

// The type of the fallback picks the overload and with it the encoding, so it must be exactly the
// family's T. A bool passed as an int would still compile but skip the SavedBool rule that just 1
// is true.
int ReadEntry(const PrefStore& store, std::string_view key, int fallback) { return store.GetInt(key, fallback); }
float ReadEntry(const PrefStore& store, std::string_view key, float fallback) { return store.GetFloat(key, fallback); }
bool ReadEntry(const PrefStore& store, std::string_view key, bool fallback) { return SavedBool::Read(store, key, fallback); }
Color ReadEntry(const PrefStore& store, std::string_view key, Color fallback) {
  return PackedColorCodec::Read(store, key, fallback);
}

// Setters test every member on its own and write the entry of each one that matches.
template <class T, std::size_t N>
void WritePerCar(const SaveController& s, const std::array<Slot<T>, N>& family, int idCarro, int code,
                    T value) {
  // KeyOf runs for a matching slot alone, so a code outside the family is ignored without an error
  // even when no car is linked.
  for (const Slot<T>& slot : family)
    if (slot.code == code) WriteEntry(Store(s), KeyOf(s, slot.keyName, idCarro), value);
}

// Getters stop at the first match. The key is built (and the car's presence checked) before the
// default is taken from the car.
template <class T, std::size_t N>
T ReadPerCar(const SaveController& s, const std::array<Slot<T>, N>& family, int idCarro, int code,
              T noMember) {
  // An unknown code falls through the loop without building a key, so it returns noMember even
  // with no car linked.
  for (const Slot<T>& slot : family) {
    if (slot.code != code) continue;
    // A named local, because the string_view passed to ReadEntry points into this object and the
    // order of the next steps depends on it being built first.
    const stored_keys::PerCarSkinKey key = KeyOf(s, slot.keyName, idCarro);
    // Worked out on every matching read, even when the entry exists and the default goes unused.
    // T{} gives 0, 0.0 or false for the number and bool families.
    T fallback = slot.fallbackOf ? slot.fallbackOf(s) : T{};
    // For GetPeca(2, 15) with skin 1, the slot is tracao, the key is "TracaoCarro2_1" and an
    // absent entry reads the driveType of the linked car's record.
    return ReadEntry(Store(s), key, fallback);
  }
  // Differs from a slot's own default: GetCor returns white for an unknown code, but black for the
  // known glass code when its entry is absent.
  return noMember;
}

// Whole-number parts. The array is rebuilt by value on each call from the controller's code
// catalog and needs no heap memory. To add a part, give it a code unused in this family and raise
// the array size: a duplicate code would make the setter write both entries while the getter reads
// just the first.
std::array<Slot<int>, 7> PartFamily(const SaveController& s) {
  const Peca& p = s.pecaCarro;
  return {{
      {p.roda, "roda_carro",
       [](const SaveController& c) { return LinkedCar(c).StoredDefaults().wheel; }},
      {p.somPortaMala, "som_carro", nullptr},
      {p.forroPortaFrente, "somPortaFrente_carro", nullptr},
      {p.forroPortaTras, "somPortaTras_carro", nullptr},
      {p.ronco, "RoncoCarro",
       [](const SaveController& c) { return LinkedCar(c).StoredDefaults().engineNote; }},
      {p.tamanhoRoda, "TamanhoRoda",
       [](const SaveController& c) { return LinkedCar(c).StoredDefaults().tyreSize; }},
      {p.tracao, "TracaoCarro",
       [](const SaveController& c) { return LinkedCar(c).StoredDefaults().driveType; }},
  }};
}

// Parts that are on or off, all false until written. Their codes 4, 5 and 16 are absent from
// PartFamily, so GetPeca with the neon code returns 0 and does not reach this entry.
std::array<Slot<bool>, 3> PartBoolFamily(const SaveController& s) {
  const Peca& p = s.pecaCarro;
  return {{{p.neon, "Neoncarro", nullptr}, {p.ledSom, "LedSomcarro", nullptr}, {p.turbo, "TurboCarro", nullptr}}};
}

// Measured parts. Absent wheel offsets come from the car's record, absent suspension distances
// read 0.4 and the remaining members read 0.
std::array<Slot<float>, 8> PartFloatFamily(const SaveController& s) {
  const Peca& p = s.pecaCarro;
  // One default shared by the front and rear suspension slots. Having no capture, it converts to
  // the function pointer that Slot holds.
  auto altura = [](const SaveController&) { return 0.4f; };
  return {{
      {p.tamanhoAro, "TamanhoAroRodaCarro", nullptr},
      {p.offSetRoda_Dianteira, "OffsetRodaDianteira",
       [](const SaveController& c) {
         // Goes through LinkedCar again, although the key built just before has already proved
         // that a car is linked.
         return LinkedCar(c).StoredDefaults().frontWheelOffset;
       }},
      {p.offSetRoda_Traseira, "OffsetRodaTraseira",
       [](const SaveController& c) { return LinkedCar(c).StoredDefaults().rearWheelOffset; }},
      {p.suspensaoFrente, "FrontSuspensionsDistance_", altura},
      {p.suspensaoTras, "RearSuspensionsDistance_", altura},
      {p.cambagemFrente, "FrontCamber_", nullptr},
      {p.cambagemTras, "RearCamber_", nullptr},
      {p.talaRoda, "TalaRoda_", nullptr},
  }};
}

// Codes here come from coresPeca, not pecaCarro, and the two catalogs disagree: 1 is `carro` here
// but `somPortaMala` among the parts. The LED and neon slots share one default, corLedPadrao, so
// changing it moves both.
std::array<Slot<Color>, 6> ColourFamily(const SaveController& s) {
  const CoresPeca& c = s.coresPeca;
  return {{
      {c.carro, "corCarro", [](const SaveController& x) { return x.corCarroPadrao; }},
      {c.roda, "corRoda", [](const SaveController& x) { return x.corRodaPadrao; }},
      {c.vidro, "corVidro", [](const SaveController&) { return Color::Black(); }},
      {c.farol, "corFarol", [](const SaveController& x) { return x.corFarolCarroPadrao; }},
      {c.ledSom, "CorLedSomCarro", [](const SaveController& x) { return x.corLedPadrao; }},
      {c.neon, "CorNeonCarro", [](const SaveController& x) { return x.corLedPadrao; }},
  }};
}

// Covers `carro` and `roda` alone. An absent entry reads 0.3 for the first and 0 for the second.
// Another colour code, such as vidro (2), writes nothing and reads 0.
std::array<Slot<float>, 2> MetallicFamily(const SaveController& s) {
  return {{{s.coresPeca.carro, "CorCarro_Metallic", [](const SaveController&) { return 0.3f; }},
           {s.coresPeca.roda, "CorRoda_Metallic", nullptr}}};
}

// The two key names end differently, "Glossines" and "Glossiness", and both are the text used in
// the store. Making them match would leave entries already saved under the changed name unread.
// Absent entries read 1 for `carro` and 0 for `roda`.
std::array<Slot<float>, 2> SmoothnessFamily(const SaveController& s) {
  return {{{s.coresPeca.carro, "CorCarro_Glossines", [](const SaveController&) { return 1.0f; }},
           {s.coresPeca.roda, "CorRoda_Glossiness", nullptr}}};
}

// Absent entries take the controller's texturaPadrao fields, so corTwister (code 2) reads texture
// number 3 until one is saved. A default is a texture number, while the code says which surface it
// belongs to.
std::array<Slot<int>, 4> SoundTextureFamily(const SaveController& s) {
  const CoresSom& c = s.coresSom;
  return {{
      {c.corCaixa, "TexturaCaixaSomCarro", [](const SaveController& x) { return int{x.texturaCaixaPadrao}; }},
      {c.corCorneta, "TexturaCornetaSomCarro", [](const SaveController& x) { return int{x.texturaCornetaPadrao}; }},
      {c.corTwister, "TexturaTwisterSomCarro", [](const SaveController& x) { return int{x.texturaTwisterPadrao}; }},
      {c.AltoFalante, "TexturaAltoFalanteCarro",
       [](const SaveController& x) { return int{x.texturaAltoFalantePadrao}; }},
  }};
}

}  // namespace

SaveController* SaveController::Instance() { return SceneSingleton<SaveController>::Instance(); }

// A snapshot of the stored mode. A later SetModeGame changes the store and leaves this field as it
// was.
void SaveController::Start() { _modoGame = GetModeGame(); }

// Copies the characters into a string of its own, because the view points into a temporary key
// that dies at the end of this statement. "roda_carro" for car 3 with skin 2 gives
// "roda_carro3_2".
std::string SaveController::ChaveCarro(std::string_view keyName, int idCarro) const {
  return std::string(KeyOf(*this, keyName, idCarro).View());
}

// ---- game mode ----

void SaveController::SetModeGame(int modo) { Store(*this).SetInt(stored_keys::kGameMode, modo); }
// With nothing saved the mode is carreira (0).
int SaveController::GetModeGame() const { return Store(*this).GetInt(stored_keys::kGameMode, modoGame.carreira); }

// ---- per-car parts ----

void SaveController::SetPeca(int idCarro, int peca, int value) {
  WritePerCar(*this, PartFamily(*this), idCarro, peca, value);
}
int SaveController::GetPeca(int idCarro, int peca) const {
  return ReadPerCar(*this, PartFamily(*this), idCarro, peca, 0);
}
// Writes the entries that GetPecaBool reads, stored as 1 or 0 through SavedBool.
void SaveController::SetPecaBoll(int idCarro, int peca, bool value) {
  WritePerCar(*this, PartBoolFamily(*this), idCarro, peca, value);
}
bool SaveController::GetPecaBool(int idCarro, int peca) const {
  return ReadPerCar(*this, PartBoolFamily(*this), idCarro, peca, false);
}
void SaveController::SetPecaFloat(int idCarro, int peca, float value) {
  WritePerCar(*this, PartFloatFamily(*this), idCarro, peca, value);
}
float SaveController::GetPecaFloat(int idCarro, int peca) const {
  return ReadPerCar(*this, PartFloatFamily(*this), idCarro, peca, 0.0f);
}

// ---- colours, tint, finish, textures ----

void SaveController::SetCor(int idCarro, int peca, Color cor) {
  WritePerCar(*this, ColourFamily(*this), idCarro, peca, cor);
}
// White answers a code outside the family. A known code with no entry takes its slot's default
// instead, such as red for `carro`.
Color SaveController::GetCor(int idCarro, int peca) const {
  return ReadPerCar(*this, ColourFamily(*this), idCarro, peca, Color::White());
}
// Has no part code and therefore no family, but uses the same key scheme: car 2 with skin 1 is
// "alfa_2_1". The value is stored without clamping.
void SaveController::SetAlfaVidro(int idCarro, float alfa) { Store(*this).SetFloat(KeyOf(*this, "alfa_", idCarro), alfa); }
float SaveController::GetAlfaVidro(int idCarro) const {
  const stored_keys::PerCarSkinKey key = KeyOf(*this, "alfa_", idCarro);
  return Store(*this).GetFloat(key, 0.5f);
}
void SaveController::SetMetalic(int idCarro, int peca, float value) {
  WritePerCar(*this, MetallicFamily(*this), idCarro, peca, value);
}
float SaveController::GetMetalic(int idCarro, int peca) const {
  return ReadPerCar(*this, MetallicFamily(*this), idCarro, peca, 0.0f);
}
void SaveController::SetSmoothnes(int idCarro, int peca, float value) {
  WritePerCar(*this, SmoothnessFamily(*this), idCarro, peca, value);
}
float SaveController::GetSmoothnes(int idCarro, int peca) const {
  return ReadPerCar(*this, SmoothnessFamily(*this), idCarro, peca, 0.0f);
}
// matSom is the code that selects the key, numTextura the value stored under it. Both are ints, so
// swapped arguments compile.
void SaveController::SetTexturaSom(int idCarro, int matSom, int numTextura) {
  WritePerCar(*this, SoundTextureFamily(*this), idCarro, matSom, numTextura);
}
int SaveController::GetTexturaSom(int idCarro, int matSom) const {
  return ReadPerCar(*this, SoundTextureFamily(*this), idCarro, matSom, 0);
}

// ---- car choice, unlocks, skins ----

void SaveController::SetCarroEscolhido(int idCarro) { Store(*this).SetInt(stored_keys::kChosenCar, idCarro); }
// The key is the bare "carro". Prices use "carro_" and a number, so the choice and the price of a
// car do not collide.
int SaveController::GetCarroEscolhido() const { return Store(*this).GetInt(stored_keys::kChosenCar, 0); }
void SaveController::SetPrecoCarro(int idCarro, int valor) { Store(*this).SetInt(stored_keys::CarPrice(idCarro), valor); }
// Out of the box car 0 is free and every other car locked.
int SaveController::GetPrecoCarro(int idCarro) const {
  return Store(*this).GetInt(stored_keys::CarPrice(idCarro), idCarro == 0 ? 0 : 1);
}
// Skin 1 of car 2 is stored under "carro_2_Skin_1", apart from the car's own price at "carro_2".
void SaveController::SetPrecoSkinCarro(int idCarro, int skin, int valor) {
  Store(*this).SetInt(stored_keys::SkinPrice(idCarro, skin), valor);
}
// Out of the box every car's own paint (skin 0) is free and every other skin locked.
int SaveController::GetPrecoSkinCarro(int idCarro, int skin) const {
  return Store(*this).GetInt(stored_keys::SkinPrice(idCarro, skin), skin == 0 ? 0 : 1);
}
// Saves the choice for a car. KeyOf does not read this entry itself: it asks the linked car for
// SkinNumber(), and that answer decides which per-car entries are used.
void SaveController::SetSkinCarro(int idCarro, int nunSkin) { Store(*this).SetInt(stored_keys::ChosenSkin(idCarro), nunSkin); }
int SaveController::GetSkinCarro(int idCarro) const { return Store(*this).GetInt(stored_keys::ChosenSkin(idCarro), 0); }

// ---- options ----

void SaveController::SetQualidade(int qualidade) { Store(*this).SetInt(stored_keys::kQuality, qualidade); }
int SaveController::GetQualidade() const { return Store(*this).GetInt(stored_keys::kQuality, 3); }
// Like the other one-argument setters, registered by name as a handler in
// RegisterPersistenceTypes, so a rename or an added parameter must be matched there. The number is
// stored unchecked.
void SaveController::SetResolucao(int resolucao) { Store(*this).SetInt(stored_keys::kResolution, resolucao); }
int SaveController::GetResolucao() const { return Store(*this).GetInt(stored_keys::kResolution, 3); }
void SaveController::SetControles(int controle) { Store(*this).SetInt(stored_keys::kControls, controle); }
int SaveController::GetControles() const { return Store(*this).GetInt(stored_keys::kControls, controles.seta); }
void SaveController::SetAcelerador(int valor) { Store(*this).SetInt(stored_keys::kThrottle, valor); }
int SaveController::GetAcelerador() const { return Store(*this).GetInt(stored_keys::kThrottle, acelerador.aceleradorNormal); }
// The success flag of SavedBool::Write is dropped, here and in the other switches below, so a
// failed save shows up just as an unchanged value on the next read.
void SaveController::SetCambioManual(bool value) { SavedBool::Write(Store(*this), stored_keys::kManualGearbox, value); }
bool SaveController::GetCambioManual() const { return SavedBool::Read(Store(*this), stored_keys::kManualGearbox, false); }
void SaveController::SetShowFPS(bool value) { SavedBool::Write(Store(*this), stored_keys::kShowFps, value); }
bool SaveController::GetFPSShow() const { return SavedBool::Read(Store(*this), stored_keys::kShowFps, false); }
void SaveController::SetMotionBlur(bool value) { SavedBool::Write(Store(*this), stored_keys::kMotionBlur, value); }
bool SaveController::GetMotionBlur() const { return SavedBool::Read(Store(*this), stored_keys::kMotionBlur, false); }
void SaveController::SetAltoFalanteRealista(bool value) { SavedBool::Write(Store(*this), stored_keys::kRealisticSpeaker, value); }
bool SaveController::GetAltoFalanteRealista() const { return SavedBool::Read(Store(*this), stored_keys::kRealisticSpeaker, false); }
void SaveController::SetRetrovisoresRealistas(bool value) {
  SavedBool::Write(Store(*this), stored_keys::kRealisticMirrors, value);
}
bool SaveController::GetRetrovisoresRealistas() const {
  return SavedBool::Read(Store(*this), stored_keys::kRealisticMirrors, false);
}
// Stored as given, with no clamping to a volume range.
void SaveController::SetVolumeRoncoCarro(float value) { Store(*this).SetFloat(stored_keys::kEngineVolume, value); }
// 0.405f is the float32 nearest 0.405.
float SaveController::GetVolumeRoncoCarro() const { return Store(*this).GetFloat(stored_keys::kEngineVolume, 0.405f); }

}  // namespace slammed
