// Build codes on the shipped game: a round trip for every car and skin, refusals that change nothing, clamping, and photos that carry a code.
#include <gtest/gtest.h>

#include <fstream>

#include "car/carro_json.h"
#include "persistence/base64.h"
#include "workshop/build_code.h"
#include "workshop/game_fixture.h"
#include "workshop/png_text.h"

namespace slammed::testing {
namespace {

// A game whose store starts with car `car` and its skin `skin` unlocked, in the workshop on that car and skin.
class UnlockedGame : public GameTest {
 public:
  // The store has to be filled before the base class receives it, so that the game starts with the
  // unlocks in place. The taps then follow the screens in order: the garage selects the car, the
  // main menu leads to the workshop, and its Skins panel selects the skin.
  UnlockedGame(int car, int skin) : GameTest(Unlocked(car, skin)) {
    Run({"tap Garagem", "tap SelecionarVeiculo" + std::to_string(car), "tap VoltarMenuPrincipal", "tap bntEditar",
         "tap Skins", "tap Oficina/PainelSkins/skin" + std::to_string(skin)});
  }
  // The test base class declares TestBody as pure virtual. An empty override makes this class
  // concrete, so a test can create several games as local objects.
  void TestBody() override {}

 private:
  // Static, because it runs while the base class is still being initialised and no member of this
  // class exists yet.
  static std::unique_ptr<PrefStore> Unlocked(int car, int skin) {
    auto store = std::make_unique<MemoryPrefStore>();
    // An entry holding 0 is what unlocks an item here. Car 1 with skin 2 gets the keys carro_1 and
    // carro_1_Skin_2.
    store->SetInt("carro_" + std::to_string(car), 0);
    store->SetInt("carro_" + std::to_string(car) + "_Skin_" + std::to_string(skin), 0);
    return store;
  }
};

// Starts a game of its own on the car's skin 0, since the skin count is read from the loaded car.
int SkinCount(int car) {
  UnlockedGame g(car, 0);
  return static_cast<int>(g.Workshop().carro.carroSkin.skinsTextura.size());
}

TEST(BuildCode, RoundTripsEveryShippedCarAndSkinIntoTheSameCarRecord) {
  // A panel's tap comes before the controls on it, so the order of the entries matters.
  const std::vector<std::string> tuning = {
      "tap Suspensao", "slide SetFrontSuspension 0.15", "slide SetRearCambers -8.5",
      "tap Rodas", "tap ScrollRodas/NextScreen", "tap ScrollTamanhoRodas/PreviousScreen", "slide TamanhoAroCarro 0.6",
      "slide PosicaoRodaCarroTras 0.8125", "pick ColorPickerRoda 0.1 0.2 0.3 1", "slide MudarMetalicRoda 0.7",
      "tap Motor", "tap SetTracao1", "tap InstalarTurboOn", "tap ScrollRonco/NextScreen",
      "tap Pintura", "pick ColorPickerCarro 0.2 0.4 0.6 1", "pick ColorPickerVidro 0 0.5 0 1",
      "slide AtualizarValor 0.3", "tap Neon", "tap bntInstalarNeon", "pick ColorPickerNeon 0 0 1 1"};
  for (int car = 0; car < 4; ++car)
    for (int skin = 0; skin < SkinCount(car); ++skin) {
      SCOPED_TRACE("car " + std::to_string(car) + " skin " + std::to_string(skin));
      std::string code;
      Json record;
      std::vector<ControlValue> values;
      {
        // The first game lives only in this block. Just the code, the record and the stored values
        // leave it, so the second game can get the tuning from nothing but the code.
        UnlockedGame a(car, skin);
        a.Run(tuning);
        code = a.Say("share");
        // The printed code ends with a newline. Checking that first also guarantees that pop_back
        // has a character to remove.
        ASSERT_TRUE(code.ends_with("\n"));
        code.pop_back();
        // The code must be a single word, because it is pasted after "import " as one argument.
        EXPECT_EQ(code.find_first_of(" \n"), std::string::npos) << code;
        EXPECT_LT(code.size(), 260u) << code;
        record = CarroRecordJson(a.Workshop().carro);
        values = a.Stored();
      }
      UnlockedGame b(car, skin);
      EXPECT_EQ(b.Say("import " + code).find("error"), std::string::npos) << b.out.str();
      EXPECT_EQ(b.Stored(), values);
      EXPECT_EQ(CarroRecordJson(b.Workshop().carro), record);
      b.ExpectScreenEqualsStore();
      // The import is one step: undone, the car is stock again.
      b.Run({"undo"});
      for (const WorkshopControl& c : WorkshopControls()) EXPECT_FALSE(IsChanged(b.Workshop(), c)) << c.id;
    }
}

TEST(BuildCode, RefusedCodesSayWhyAndChangeNothing) {
  UnlockedGame g(0, 0);
  g.Run({"tap Suspensao", "slide SetFrontSuspension 0.2"});
  // Drops the trailing newline, leaving only the code.
  const std::string good = g.Say("share").substr(0, g.Say("share").size() - 1);
  std::string damaged = good;
  // Index 8 lies behind the five-character prefix SLM1-, inside the payload. Choosing between A
  // and B guarantees that the character really changes.
  damaged[8] = damaged[8] == 'A' ? 'B' : 'A';
  std::string future = good;
  // Index 3 is the version digit in SLM1-, so this code claims version 2.
  future[3] = '2';

  // A code from another car is not refused for that alone; here it is the police light bar that
  // cannot go onto skin 0 of car 0.
  BuildCode police{.idCarro = 3, .numSkin = 2, .policia = true, .values = {}};
  BuildCode nowhere{.idCarro = 9, .numSkin = 0, .policia = false, .values = {}};
  struct Case {
    std::string code;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {damaged, "checksum does not match"},
      {future, "version 2 is unknown"},
      {"hello", "not a build code"},
      {"SLM1-!!!!", "damaged"},
      {EncodeBuildCode(police), "police light bar of Viatura skin 2: it goes only onto a police skin, and skin 0 of Brisa is not one"},
      {EncodeBuildCode(nowhere), "car 9, which this game does not have"},
  };
  // Both the stored entries and the undo count are kept, so a refusal may neither write a value
  // nor leave an undo step behind.
  const auto before = g.Entries();
  const std::size_t undos = WorkshopHistory::Of(g.world()).UndoCount(0, 0);
  for (const Case& c : cases) {
    std::string said = g.Say("import " + c.code);
    EXPECT_NE(said.find("build code refused"), std::string::npos) << said;
    EXPECT_NE(said.find(c.reason), std::string::npos) << said;
    EXPECT_EQ(g.Entries(), before) << c.code;
  }
  EXPECT_EQ(WorkshopHistory::Of(g.world()).UndoCount(0, 0), undos);

  // A locked skin tried on takes no code: the code would not unlock it.
  g.Run({"tap Skins", "tap Oficina/PainelSkins/skin1"});
  // Taken after the skin is tried on, so that anything the tap itself stores is not blamed on the
  // import.
  const auto tried = g.Entries();
  std::string said = g.Say("import " + good);
  // The code itself is valid and made for this car; only the locked skin stands in its way.
  EXPECT_NE(said.find("skin 1 of Brisa is locked: a build code never unlocks a skin"), std::string::npos) << said;
  EXPECT_EQ(g.Entries(), tried);
}

TEST(BuildCode, ValuesOutOfRangeAreClampedToTheControls) {
  UnlockedGame g(0, 0);
  auto ctl = [](std::string_view id) { return FindControl(id); };
  // The code names car 1 but is imported on car 0. Colour channels are clamped one by one: 2
  // becomes 1, 0.5 stays and -1 becomes 0.
  BuildCode wild{.idCarro = 1,
                 .numSkin = 0,
                 .policia = false,
                 .values = {{ctl("aro"), 1.5f},
                            {ctl("suspFrente"), -2.0f},
                            {ctl("cambTras"), 40.0f},
                            {ctl("roda"), 200},
                            {ctl("tracao"), 9},
                            {ctl("corCarro"), Color{2, 0.5f, -1, 1}}}};
  std::string said = g.Say("import " + EncodeBuildCode(wild));
  EXPECT_NE(said.find("imported: car 0 skin 0"), std::string::npos) << said;
  for (std::string_view line : {"aro 1.5 -> 1", "suspFrente -2 -> 0", "cambTras 40 -> 15", "tracao 9 -> 3", "corCarro [2, 0.5, -1, 1] -> [1, 0.5, 0, 1]"})
    EXPECT_NE(said.find(line), std::string::npos) << line << "\n" << said;
  WorkshopContext w = g.Workshop();
  EXPECT_EQ(std::get<float>(StoredValue(w, *ctl("aro"))), 1.0f);
  // The upper limit for this control depends on the car, so the expected value is read from the
  // car's own wheel count.
  EXPECT_EQ(std::get<int>(StoredValue(w, *ctl("roda"))), w.carro.rodas.qtdRodasCarro);
  EXPECT_EQ(std::get<int>(StoredValue(w, *ctl("tracao"))), 3);
  // Visits each tuning panel after the import, so the screen comparison covers controls that were
  // not open when the values changed.
  g.Run({"tap Pintura", "tap Rodas", "tap Suspensao", "tap Motor", "tap Neon"});
  g.ExpectScreenEqualsStore();
}

// A 1x1 PNG.
std::vector<std::uint8_t> TinyPng() {
  return *Base64Decode("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==");
}

TEST(PngText, CarriesACodeReplacesItAndRefusesBrokenFiles) {
  const auto png = TinyPng();
  // A sound PNG without the keyword gives an empty result; exceptions are kept for broken files.
  EXPECT_EQ(ReadPngText(png, kBuildCodeKeyword), std::nullopt);
  auto once = EmbedPngText(png, kBuildCodeKeyword, "SLM1-first");
  EXPECT_EQ(ReadPngText(once, kBuildCodeKeyword), "SLM1-first");
  auto twice = EmbedPngText(once, kBuildCodeKeyword, "SLM1-second");
  EXPECT_EQ(ReadPngText(twice, kBuildCodeKeyword), "SLM1-second");
  // The second text is one character longer than the first, hence one byte more. A second chunk
  // would add at least 12 bytes of framing. The comparison below leaves out the final 12 bytes,
  // the closing IEND chunk, since the text goes in before it.
  EXPECT_EQ(twice.size(), once.size() + 1);  // replaced, not added
  // The image itself is untouched: the original chunks stay, in order.
  EXPECT_TRUE(std::equal(png.begin(), png.end() - 12, twice.begin()));

  auto badCrc = once;
  // After the 8-byte signature and 8 bytes of chunk length and type, the IHDR data starts at byte
  // 16. Flipping a bit at byte 20 makes its checksum wrong.
  badCrc[20] ^= 1;  // inside IHDR
  // Cuts into the 12-byte IEND chunk, so the file ends in the middle of a chunk.
  auto cut = std::vector<std::uint8_t>(once.begin(), once.end() - 5);
  for (const auto& broken : {badCrc, cut, std::vector<std::uint8_t>{1, 2, 3}})
    EXPECT_THROW(ReadPngText(broken, kBuildCodeKeyword), PngError);
  EXPECT_THROW(EmbedPngText(png, "", "x"), PngError);
  // The explicit length of 3 keeps the zero byte in the string; without it the text would end
  // after the a.
  EXPECT_THROW(EmbedPngText(png, kBuildCodeKeyword, std::string("a\0b", 3)), PngError);
}

TEST(PngText, ImportTakesThePhotosCode) {
  std::string code;
  {
    UnlockedGame a(0, 0);
    a.Run({"tap Suspensao", "slide SetRearSuspension 0.05"});
    code = CurrentBuildCode(a.world());
  }
  const auto path = std::filesystem::temp_directory_path() / "slammed_build_photo_test.png";
  {
    auto bytes = EmbedPngText(TinyPng(), kBuildCodeKeyword, code);
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the second game opens the file.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  UnlockedGame b(0, 0);
  b.Run({"import " + path.string()});
  EXPECT_EQ(std::get<float>(StoredValue(b.Workshop(), *FindControl("suspTras"))), 0.05f);
  std::filesystem::remove(path);
  // With the photo gone, the same command must report a read error.
  EXPECT_NE(b.Say("import " + path.string()).find("cannot read"), std::string::npos);
}

}  // namespace
}  // namespace slammed::testing
