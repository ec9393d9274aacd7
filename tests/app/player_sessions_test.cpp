// Sessions a player runs through the console binary on the shipped content: the chosen skin across
// a restart and on the map, taps under a full-screen ad, the garage's car list, the options screen.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "script_runner.h"

namespace {

using namespace slammed_test;

// The car of `idCarro` among the cars a `show json` lists, from the last listing in the output.
Json ShownCar(const ScriptOutput& run, int idCarro) {
  Json found;
  for (const Json& j : run.Objects("type"))
    if (j["type"] == "car" && j["value"]["idCarro"] == idCarro) found = j;
  return found;
}

// The `show json` lines of one control, in order.
std::vector<Json> Views(const ScriptOutput& run, const std::string& name) {
  std::vector<Json> out;
  for (const Json& j : run.Objects("name"))
    if (j["name"] == name) out.push_back(j);
  return out;
}

std::vector<Json> Displays(const ScriptOutput& run) {
  std::vector<Json> out;
  for (const Json& j : run.Objects("display")) out.push_back(j["display"]);
  return out;
}

TEST(PlayerSessions, TheChosenSkinComesBackAtTheNextStartAndIsTheSkinOnTheMapWithItsTuning) {
  ScratchDir dir("skin");
  ScriptOutput first = RunConsole(dir, R"(wait 2
tap Garagem
tap skin1                       # locked: tried on
tap bntLiberarSkin
wait 7                          # the reward unlocks skin 1 of Brisa
tap skin2                       # locked: only tried on
tap VoltarMenuPrincipal         # leaving the list puts back skin 1
car
tap bntEditar
tap Suspensao
slide SetFrontSuspension 0.25   # tuning of skin 1
tap SairOficina
tap Correr
wait 3
show json
car
)");
  ASSERT_EQ(first.status, 0) << first.Text();
  auto cars = first.Objects("NoS");
  ASSERT_EQ(cars.size(), 2u) << first.Text();
  EXPECT_EQ(cars[0]["carroSkin"]["numSkin"], 1);
  EXPECT_EQ(ShownCar(first, 0)["value"]["numSkin"], 1) << first.Text();
  EXPECT_EQ(cars[1]["carro"]["idCarro"], 0);
  EXPECT_EQ(cars[1]["carroSkin"]["numSkin"], 1);
  EXPECT_EQ(cars[1]["rodas"]["valorSuspensaoFrente"], 0.25);

  // A new process: the menu shows skin 1 with its tuning, and the map gets it.
  ScriptOutput second = RunConsole(dir, R"(car
prefs skinCarro
tap Correr
wait 3
show json
car
)");
  ASSERT_EQ(second.status, 0) << second.Text();
  cars = second.Objects("NoS");
  ASSERT_EQ(cars.size(), 2u) << second.Text();
  EXPECT_EQ(cars[0]["carroSkin"]["numSkin"], 1);
  EXPECT_EQ(cars[0]["rodas"]["valorSuspensaoFrente"], 0.25);
  EXPECT_TRUE(second.Has(R"({"key":"skinCarro0","kind":"int","value":1})")) << second.Text();
  EXPECT_EQ(ShownCar(second, 0)["value"]["numSkin"], 1);
  EXPECT_EQ(cars[1]["carroSkin"]["numSkin"], 1);
  EXPECT_EQ(cars[1]["rodas"]["valorSuspensaoFrente"], 0.25);
}

TEST(PlayerSessions, NothingUnderAFullScreenAdTakesATapAndTheRewardUnlocksTheCarItWasFor) {
  ScratchDir dir("ad");
  ScriptOutput run = RunConsole(dir, R"(wait 2
tap Garagem
tap SelecionarVeiculo2          # Corisco, locked
tap bntLiberarCarro             # the rewarded video for Corisco starts
tap VoltarMenuPrincipal
tap SelecionarVeiculo0
swipe ListaCarros left
show
wait 7
prefs carro
show
)");
  EXPECT_EQ(run.status, 1);  // the taps under the video are errors of the script
  const std::string covered = "the rewarded video covers the screen: nothing under it takes input";
  EXPECT_TRUE(run.Has("error: line 5: " + covered)) << run.Text();
  EXPECT_TRUE(run.Has("error: line 6: " + covered)) << run.Text();
  EXPECT_TRUE(run.Has("error: line 7: " + covered)) << run.Text();
  EXPECT_TRUE(run.Has("ad rewarded video on screen"));
  // The video's reward unlocked the car it was for, which is still the one chosen.
  EXPECT_TRUE(run.Has(R"({"key":"carro_2","kind":"int","value":0})")) << run.Text();
  EXPECT_TRUE(run.Has(R"({"key":"carro","kind":"int","value":2})")) << run.Text();
  EXPECT_TRUE(run.Starting("car CarrosMenu/Corisco").size() == 2) << run.Text();

  // Correr under the interstitial of the race load does nothing either: the menu stays.
  ScratchDir dir2("ad-race");
  ScriptOutput correr = RunConsole(dir2, R"(wait 2
tap Garagem
tap SelecionarVeiculo1
tap bntLiberarCarro
tap VoltarMenuPrincipal
tap Correr
wait 1
scene
wait 6
prefs carro_1
)");
  EXPECT_TRUE(correr.Has("error: line 6: " + covered)) << correr.Text();
  EXPECT_TRUE(correr.Has("Menu"));
  EXPECT_TRUE(correr.Has(R"({"key":"carro_1","kind":"int","value":0})")) << correr.Text();
}

TEST(PlayerSessions, TheGarageCarListPagesWithSwipesAndArrows) {
  ScratchDir dir("garage");
  ScriptOutput run = RunConsole(dir, R"(tap Garagem
swipe ListaCarros left
wait 1
show json
tap Next
tap Next
wait 1
show json
tap Next                        # past the last page: stays
wait 1
show json
swipe ListaCarros right
wait 1
show json
tap Prev
tap Prev
wait 1
show json
)");
  ASSERT_EQ(run.status, 0) << run.Text();
  std::vector<Json> bars = Views(run, "Scrollbar");
  ASSERT_EQ(bars.size(), 5u) << run.Text();
  const double pages[] = {1.0 / 3, 1, 1, 2.0 / 3, 0};
  for (std::size_t i = 0; i < bars.size(); ++i)
    EXPECT_NEAR(bars[i]["value"].get<double>(), pages[i], 1e-3) << i << ": " << bars[i].dump();
  // The view moves with its scrollbar.
  std::vector<Json> views = Views(run, "ListaCarros");
  ASSERT_EQ(views.size(), 5u);
  EXPECT_NEAR(views[0]["value"][0].get<double>(), 1.0 / 3, 1e-3);
  EXPECT_NEAR(views[1]["value"][0].get<double>(), 1, 1e-3);
}

TEST(PlayerSessions, OpeningTheOptionsScreenChangesAndStoresNothingAndBothPanelsAgreeAcrossARestart) {
  ScratchDir dir("options");
  const std::string phone = "--screen 2340x1080";
  ScriptOutput first = RunConsole(dir, R"(wait 1
show json
prefs
tap Opcoes
show json
prefs
tap SetResolucao1               # half the native size
tap FecharOpcoes
tap Opcoes
show json
)", phone);
  ASSERT_EQ(first.status, 0) << first.Text();
  std::vector<Json> d = Displays(first);
  ASSERT_EQ(d.size(), 3u);
  EXPECT_EQ(d[0]["width"], 2340);
  EXPECT_EQ(d[1]["width"], 2340);  // opening the screen
  EXPECT_EQ(d[1]["height"], 1080);
  EXPECT_EQ(d[2]["width"], 1170);  // chosen, then the screen opened again
  EXPECT_EQ(d[2]["height"], 540);
  // The store holds the same entries before and after the opening.
  auto entries = first.Starting("{\"key\"");
  ASSERT_EQ(entries.size() % 2, 0u);
  std::vector<std::string> before(entries.begin(), entries.begin() + entries.size() / 2);
  std::vector<std::string> after(entries.begin() + entries.size() / 2, entries.end());
  EXPECT_EQ(before, after);
  // Both panels show code 1.
  EXPECT_EQ(Views(first, "SetResolucao1").back()["image"], "UI/BotaoSelecionado");
  EXPECT_EQ(Views(first, "SetResolucao3").back()["image"], "UI/Botao");
  EXPECT_EQ(Views(first, "toggle480").back()["value"], true);
  EXPECT_EQ(Views(first, "toggle1080").back()["value"], false);

  // The next start applies the saved choice by the same rule; opening the screen keeps it.
  ScriptOutput second = RunConsole(dir, R"(prefs
show json
tap Opcoes
show json
prefs
tap toggle720                   # the quick panel's choice shows on the buttons too
show json
)", phone);
  ASSERT_EQ(second.status, 0) << second.Text();
  d = Displays(second);
  ASSERT_EQ(d.size(), 3u);
  EXPECT_EQ(d[0]["width"], 1170);
  EXPECT_EQ(d[1]["width"], 1170);
  EXPECT_EQ(d[1]["height"], 540);
  EXPECT_EQ(d[2]["width"], 1755);
  EXPECT_EQ(d[2]["height"], 810);
  entries = second.Starting("{\"key\"");
  ASSERT_EQ(entries.size() % 2, 0u);
  EXPECT_EQ(std::vector<std::string>(entries.begin(), entries.begin() + entries.size() / 2),
            std::vector<std::string>(entries.begin() + entries.size() / 2, entries.end()));
  std::vector<Json> botao1 = Views(second, "SetResolucao1"), toggle480 = Views(second, "toggle480");
  ASSERT_EQ(botao1.size(), 2u);  // on screen once the options screen is open
  EXPECT_EQ(botao1[0]["image"], "UI/BotaoSelecionado");
  EXPECT_EQ(toggle480[0]["value"], true);
  EXPECT_EQ(Views(second, "SetResolucao2").back()["image"], "UI/BotaoSelecionado");
  EXPECT_EQ(botao1.back()["image"], "UI/Botao");
  EXPECT_EQ(Views(second, "toggle720").back()["value"], true);
}

TEST(PlayerSessions, EverySliderShowsTheValueOfTheCarItActsOn) {
  ScratchDir dir("sliders");
  ScriptOutput run = RunConsole(dir, R"(wait 2
tap Garagem
tap SelecionarVeiculo2
tap bntLiberarCarro
wait 7
tap VoltarMenuPrincipal
tap bntEditar                   # Corisco
tap Pintura
slide AtualizarValor 0.9
tap Suspensao
slide SetFrontSuspension 0.3
tap SairOficina
tap Garagem
tap SelecionarVeiculo0
tap VoltarMenuPrincipal
tap bntEditar                   # Brisa: its own tint strength
tap Pintura
show json
tap SairOficina
tap Garagem
tap SelecionarVeiculo2
tap VoltarMenuPrincipal
tap bntEditar                   # Corisco again
tap Pintura
show json
tap SairOficina
tap Correr
wait 12                         # the countdown brings up the race controls
show json
)");
  ASSERT_EQ(run.status, 0) << run.Text();
  std::vector<Json> tint = Views(run, "AtualizarValor");
  ASSERT_EQ(tint.size(), 2u) << run.Text();
  EXPECT_EQ(tint[0]["value"], 0.5);
  EXPECT_EQ(tint[1]["value"], 0.9);
  // On the map the ride-height slider shows the stored value the car runs on, not the scene's 0.4.
  std::vector<Json> height = Views(run, "SetFrontSuspension");
  ASSERT_FALSE(height.empty()) << run.Text();
  EXPECT_EQ(height.back()["path"], "Canvas/HUD/controllerButtons/SetFrontSuspension");
  EXPECT_EQ(height.back()["value"], 0.3);
}

TEST(PlayerSessions, APlayerWhoNeverDrivesLosesTheRaceAfterTheGraceTimeAndOpensNoPrize) {
  ScratchDir dir("lost");
  ScriptOutput run = RunConsole(dir, R"(tap Correr
wait 8
race
show json
wait 400
race
show json
prefs Mapa
)");
  ASSERT_EQ(run.status, 0) << run.Text();
  std::vector<Json> races = run.Objects("racers");
  ASSERT_EQ(races.size(), 2u) << run.Text();

  // Under way: every racer by rank, the player's car among them and not done.
  const Json& during = races[0];
  EXPECT_EQ(during["phase"], "running") << during;
  EXPECT_EQ(during["laps"], 2);
  ASSERT_EQ(during["racers"].size(), 4u) << during;
  int players = 0;
  for (std::size_t i = 0; i < during["racers"].size(); ++i) {
    const Json& r = during["racers"][i];
    EXPECT_EQ(r["rank"], static_cast<int>(i) + 1) << r;
    EXPECT_EQ(r["lap"], 1) << r;
    EXPECT_EQ(r["lapTimes"], Json::array()) << r;
    EXPECT_TRUE(r["bestLap"].is_null()) << r;
    EXPECT_EQ(r["finished"], false) << r;
    EXPECT_EQ(r["status"], "racing") << r;
    players += r["player"] == true;
  }
  EXPECT_EQ(players, 1);
  EXPECT_FALSE(during.contains("result"));

  // At the end: the opponents crossed the line with their lap times, the player did not finish.
  const Json& after = races[1];
  EXPECT_EQ(after["phase"], "completed") << after;
  ASSERT_TRUE(after.contains("result")) << after;
  EXPECT_EQ(after["result"]["won"], false);
  EXPECT_EQ(after["result"]["rank"], 4);
  EXPECT_EQ(after["result"]["status"], "did not finish");
  for (const Json& r : after["racers"]) {
    if (r["player"] == true) {
      EXPECT_EQ(r["finished"], false) << r;
      EXPECT_EQ(r["rank"], 4) << r;
      continue;
    }
    EXPECT_EQ(r["finished"], true) << r;
    ASSERT_EQ(r["lapTimes"].size(), 2u) << r;
    EXPECT_EQ(r["bestLap"], std::min(r["lapTimes"][0].get<double>(), r["lapTimes"][1].get<double>())) << r;
  }
  // No prize: the next track stays locked.
  for (const std::string& line : run.Starting("{\"key\":\"Mapa "))
    EXPECT_EQ(line.find("PistaSerra"), std::string::npos) << line;

  // The cars in show json carry where they are, their heading and their speed.
  std::size_t cars = 0;
  for (const Json& j : run.Objects("type")) {
    if (j["type"] != "car") continue;
    ++cars;
    ASSERT_TRUE(j["value"]["position"].is_array()) << j;
    EXPECT_EQ(j["value"]["position"].size(), 3u) << j;
    EXPECT_TRUE(j["value"]["heading"].is_number()) << j;
    EXPECT_GE(j["value"]["speed"].get<double>(), 0) << j;
  }
  EXPECT_EQ(cars, 8u) << run.Text();
}

TEST(PlayerSessions, AControlInAClosedSectionIsNamedWithWhatOpensItAndTheHelpsExampleMatches) {
  ScratchDir dir("closed");
  ScriptOutput run = RunConsole(dir, R"(tap PainelSkins/skin1
tap bntEditar
tap PainelSkins/skin1
tap Skins
tap PainelSkins/skin1
)");
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.Has("error: line 1: \"PainelSkins/skin1\" is not on screen: Canvas/Oficina/PainelSkins/skin1 is in "
                      "Canvas/Oficina, which is closed (tap Canvas/MenuPrincipal/bntEditar to open it)"))
      << run.Text();
  EXPECT_TRUE(run.Has("error: line 3: \"PainelSkins/skin1\" is not on screen: Canvas/Oficina/PainelSkins/skin1 is in "
                      "Canvas/Oficina/PainelSkins, which is closed (tap Canvas/Oficina/Secoes/Skins to open it)"))
      << run.Text();
  EXPECT_EQ(run.Starting("error:").size(), 2u) << run.Text();  // the help's example name works once shown

  FILE* p = popen((std::string("'") + SLAMMED_BINARY + "' --help").c_str(), "r");
  ASSERT_TRUE(p);
  std::string help;
  for (int c; (c = std::fgetc(p)) != EOF;) help.push_back(static_cast<char>(c));
  pclose(p);
  EXPECT_NE(help.find("such as PainelSkins/skin1"), std::string::npos) << help;
}

TEST(PlayerSessions, AScriptThatIsADirectoryIsRefused) {
  ScratchDir dir("scriptdir");
  std::string cmd = std::string("'") + SLAMMED_BINARY + "' --prefs '" + dir.Store().string() + "' --script '" +
                    dir.Path().string() + "' 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_TRUE(p);
  std::string text;
  for (int c; (c = std::fgetc(p)) != EOF;) text.push_back(static_cast<char>(c));
  const int raw = pclose(p);
  EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 2) << text;
  EXPECT_NE(text.find("--script " + dir.Path().string() + " is a directory, not a script file"), std::string::npos)
      << text;
  EXPECT_FALSE(fs::exists(dir.Store())) << "nothing was opened";
}

TEST(PlayerSessions, ANameTypedInLatin1IsStoredAndEveryLaterStartListsEverythingEscaped) {
  ScratchDir dir("latin1");
  ScriptOutput first = RunConsole(dir, "type playerName Jos\xE9 da Concei\xE7\xE3o\n"
                                       "type playerName Luiz Fernandes Andr\xC3\xA9 Filho\n"
                                       "prefs PlayerName\n"
                                       "type playerName Jos\xE9\n");
  ASSERT_EQ(first.status, 0) << first.Text();
  // The limit of 20 counts characters: the 20th, "\xC3\xA9", is kept whole.
  EXPECT_TRUE(first.Has("{\"key\":\"PlayerName\",\"kind\":\"text\",\"value\":\"Luiz Fernandes Andr\xC3\xA9\"}"))
      << first.Text();
  ScriptOutput second = RunConsole(dir, "prefs\nshow json\n");
  ASSERT_EQ(second.status, 0) << second.Text();
  EXPECT_TRUE(second.Has(R"({"key":"PlayerName","kind":"text","value":"Jos\\xE9"})")) << second.Text();
  // Listed to the end: the keys after it are there too.
  EXPECT_TRUE(second.Has(R"({"key":"carro","kind":"int","value":0})")) << second.Text();
  bool field = false;
  for (const Json& j : second.Objects("name"))
    if (j["name"] == "playerName") field = j["text"] == "Jos\\xE9";
  EXPECT_TRUE(field) << second.Text();
}

}  // namespace
