// Undo and redo in the shipped workshop: every kind of control, the store equal to the screen, a drag as one step.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "platform/ui/ui_input.h"
#include "platform/ui/widgets.h"
#include "workshop/game_fixture.h"

namespace slammed::testing {
namespace {

// Drives the workshop through text commands and checks its undo history. The tests share one
// method: take a snapshot of the stored control values, make changes, then undo, redo or reset and
// compare the store with an earlier snapshot, often checking that the screen agrees. Histories
// belong to a car and skin pair, so step counts and undo results depend on which pair is current.
// Setup taps Neon last, so each test opens the section it needs before moving a control there.
class UndoTest : public GameTest {
 protected:
  void SetUp() override {
    // The workshop on car 0, every section opened once so each widget shows the stored values.
    Run({"tap bntEditar", "tap Pintura", "tap Rodas", "tap Suspensao", "tap Motor", "tap Neon"});
  }
  std::size_t Undos() {
    // The context is fetched on each call, so the count belongs to the car and skin current at
    // that moment.
    WorkshopContext w = Workshop();
    return WorkshopHistory::Of(world()).UndoCount(w.carro.carro.idCarro, w.carro.carroSkin.numSkin);
  }
};

TEST_F(UndoTest, EveryKindOfControlUndoesAndRedoesWithTheStoreEqualToTheScreen) {
  ExpectScreenEqualsStore();
  // One change of each kind: slider, selector (paged and buttons), switch, colour, glass tint.
  const std::vector<std::vector<std::string>> changes = {
      {"tap Suspensao", "slide SetFrontSuspension 0.2"},
      {"slide SetRearCambers -5"},
      {"tap Rodas", "tap ScrollRodas/NextScreen"},
      {"tap ScrollTamanhoRodas/NextScreen"},
      {"slide TamanhoAroCarro 0.7"},
      {"tap Motor", "tap SetTracao3"},
      {"tap InstalarTurboOn"},
      {"tap ScrollRonco/NextScreen"},
      {"tap Pintura", "pick ColorPickerCarro 0 0 1 1"},
      {"slide AtualizarValor 0.1"},
      {"tap Neon", "tap bntInstalarNeon"},
      {"pick ColorPickerNeon 0 1 0 1"},
  };
  // states[0] is the store before any change and states[i + 1] the store after changes[i], which
  // gives thirteen snapshots for twelve changes.
  std::vector<std::vector<ControlValue>> states{Stored()};
  for (const auto& change : changes) {
    Run(change);
    states.push_back(Stored());
    // Without this check, an entry that did nothing would leave two equal snapshots and its undo
    // check would prove little.
    EXPECT_NE(states.back(), states[states.size() - 2]) << change.back() << " changed nothing";
    ExpectScreenEqualsStore();
  }
  EXPECT_EQ(Undos(), changes.size());

  // The test-then-decrement form runs i from 11 down to 0 without wrapping the unsigned index.
  // Undoing changes[i] must bring back states[i], the snapshot taken just before it.
  for (std::size_t i = changes.size(); i-- > 0;) {
    Run({"undo"});
    EXPECT_EQ(Stored(), states[i]) << "after undoing " << changes[i].back();
    ExpectScreenEqualsStore();
  }
  // This also shows that opening the sections in setup recorded nothing.
  EXPECT_EQ(Say("undo"), "nothing to undo\n");
  // Redo number i applies changes[i - 1] again, so it must land on states[i].
  for (std::size_t i = 1; i <= changes.size(); ++i) {
    Run({"redo"});
    EXPECT_EQ(Stored(), states[i]) << "after redoing " << changes[i - 1].back();
    ExpectScreenEqualsStore();
  }
  EXPECT_EQ(Say("redo"), "nothing to redo\n");

  // A new change after an undo drops what could have been redone.
  Run({"undo", "tap Suspensao", "slide SetRearSuspension 0.3"});
  EXPECT_EQ(Say("redo"), "nothing to redo\n");
  // The message names the control, then the value being left and the value restored. Rear
  // suspension was not touched earlier in this test, so it returns to 0.4.
  EXPECT_EQ(Say("undo"), "undo: suspTras 0.3 -> 0.4\n");
}

TEST_F(UndoTest, ADragFromPressToReleaseIsOneStep) {
  Run({"tap Suspensao"});
  const std::string path = "Canvas/Oficina/PainelSuspensao/SetFrontSuspension";
  // Counted after the section is opened, so the difference below comes from the drag alone.
  const std::size_t before = Undos();
  {
    PointerDrag drag(world(), path, {150, 15});
    // Ten moves take the pointer from x 150 to x 50, with a frame after each, so intermediate
    // values have the chance to be recorded as separate steps.
    for (int i = 1; i <= 10; ++i) {
      drag.MoveTo({150.0f - 10 * i, 15});
      world().Step(1.0 / 60);
    }
    drag.End();
  }
  world().Step(1.0 / 60);
  EXPECT_EQ(Undos(), before + 1);
  WorkshopContext w = Workshop();
  // Only the direction is checked, because the exact value depends on the slider's layout.
  EXPECT_LT(std::get<float>(StoredValue(w, *FindControl("suspFrente"))), 0.4f);
  Run({"undo"});
  EXPECT_EQ(std::get<float>(StoredValue(w, *FindControl("suspFrente"))), 0.4f);
  ExpectScreenEqualsStore();
}

TEST_F(UndoTest, HistoriesArePerCarAndSkinAndOutliveTheWorkshop) {
  Run({"tap Suspensao", "slide SetFrontSuspension 0.1", "tap SairOficina"});
  // Outside the workshop there is nothing to undo on.
  EXPECT_NE(Say("undo").find("error"), std::string::npos);
  // The refused undo outside must not have used up the step, or this one could not bring back 0.4.
  Run({"tap bntEditar", "tap Suspensao", "undo"});
  EXPECT_EQ(std::get<float>(StoredValue(Workshop(), *FindControl("suspFrente"))), 0.4f);
  ExpectScreenEqualsStore();
}

TEST_F(UndoTest, EachSkinKeepsItsOwnHistory) {
  auto front = [&] { return std::get<float>(StoredValue(Workshop(), *FindControl("suspFrente"))); };
  Run({"tap Suspensao", "slide SetFrontSuspension 0.1"});
  // A locked skin tried on takes changes of its own, under its own keys.
  Run({"tap Skins", "tap Oficina/PainelSkins/skin1", "tap Suspensao", "slide SetFrontSuspension 0.3",
       "slide SetFrontSuspension 0.25"});
  // Skin 1 has two steps, 0.3 and then 0.25. Undoing one returns to 0.3 and leaves the other in
  // that skin's history.
  Run({"undo"});
  EXPECT_EQ(front(), 0.3f);
  Run({"tap Skins", "tap VoltarSkins", "tap Suspensao"});
  EXPECT_EQ(front(), 0.1f);
  Run({"undo"});
  EXPECT_EQ(front(), 0.4f);
  // The step still left on skin 1 must not be offered here.
  EXPECT_EQ(Say("undo"), "nothing to undo\n");
  ExpectScreenEqualsStore();
}

TEST_F(UndoTest, TheWorkshopsButtonsUndoRedoAndResetTheShownSection) {
  Run({"tap Rodas", "slide TamanhoAroCarro 0.5", "tap Suspensao", "slide SetFrontSuspension 0.1",
       "slide SetRearCambers 4"});
  const std::vector<ControlValue> tuned = Stored();
  Run({"tap RestaurarSecao"});
  // Both suspension changes are gone, while the rim size changed under Rodas still counts as one.
  EXPECT_EQ(ChangedCount(Workshop(), "Suspensao"), 0);
  EXPECT_EQ(ChangedCount(Workshop(), "Rodas"), 1);
  Run({"tap Desfazer"});
  EXPECT_EQ(Stored(), tuned);
  // Redo repeats the section reset and undo takes it back again, so the full reset starts from the
  // tuned values.
  Run({"tap Refazer", "tap Desfazer", "tap RestaurarTudo"});
  for (const WorkshopControl& c : WorkshopControls()) EXPECT_FALSE(IsChanged(Workshop(), c)) << c.id;
  ExpectScreenEqualsStore();
}

TEST_F(UndoTest, ResetsReachStockForOneControlOneSectionOrEverythingAsOneStep) {
  // The game started on a fresh store: what it shows is stock.
  const std::vector<ControlValue> stock = Stored();
  for (const WorkshopControl& c : WorkshopControls())
    EXPECT_TRUE(SameValue(c, StoredValue(Workshop(), c), StockValue(Workshop(), c))) << c.id;
  Run({"tap Suspensao", "slide SetFrontSuspension 0.1", "slide SetFrontCambers 7", "tap Rodas",
       "tap ScrollRodas/NextScreen", "slide PosicaoRodaCarroFrente 0.9", "tap Pintura", "pick ColorPickerCarro 0 1 0 1"});
  const std::vector<ControlValue> tuned = Stored();
  auto controls = WorkshopControls();
  // Compares one section by index, which relies on Stored() listing its values in the same order
  // as WorkshopControls().
  auto expectSection = [&](std::string_view section, const std::vector<ControlValue>& expected) {
    std::vector<ControlValue> now = Stored();
    for (std::size_t i = 0; i < controls.size(); ++i)
      if (controls[i].section == section) {
        EXPECT_EQ(now[i], expected[i]) << controls[i].id;
      }
  };

  const std::size_t steps = Undos();
  EXPECT_EQ(Say("reset Suspensao"), "reset Suspensao: 2 controls back to stock\n");
  // Two controls went back to stock, but together they form a single step.
  EXPECT_EQ(Undos(), steps + 1);
  expectSection("Suspensao", stock);
  expectSection("Rodas", tuned);
  expectSection("Pintura", tuned);
  ExpectScreenEqualsStore();
  Run({"undo"});
  EXPECT_EQ(Stored(), tuned);

  Run({"reset foraFrente"});
  // The stock front offset is read from the car rather than being a fixed number.
  EXPECT_EQ(std::get<float>(StoredValue(Workshop(), *FindControl("foraFrente"))), Workshop().carro.rodas.posRodaFrenteInit);
  // Index 6 has to be the place of "roda" in the control list; a control inserted before it would
  // shift this.
  EXPECT_EQ(std::get<int>(StoredValue(Workshop(), *FindControl("roda"))), std::get<int>(tuned[6]));

  Run({"reset all"});
  EXPECT_EQ(Stored(), stock);
  ExpectScreenEqualsStore();
  EXPECT_EQ(Say("reset all"), "reset all: 0 controls back to stock\n");
  EXPECT_NE(Say("reset Porta").find("error"), std::string::npos);
  Run({"undo"});
  // One undo reaches past the empty reset and the refused one to the full reset, so neither of
  // those may record a step. If one did, the value here would still be 0.4.
  EXPECT_EQ(std::get<float>(StoredValue(Workshop(), *FindControl("suspFrente"))), 0.1f);
}

TEST_F(UndoTest, ShowJsonMarksChangedControlsTheirStockAndEachSectionsCount) {
  Run({"tap Suspensao", "slide SetFrontSuspension 0.25", "slide SetRearCambers -3"});
  std::map<std::string, Json> shown;
  std::istringstream lines(Say("show json"));
  // The output is one JSON object per line. Those without a path are skipped and the others are
  // indexed by path.
  for (std::string line; std::getline(lines, line);) {
    Json j = Json::parse(line);
    if (j.contains("path")) shown[j["path"].get<std::string>()] = j;
  }
  const Json& front = shown.at("Canvas/Oficina/PainelSuspensao/SetFrontSuspension");
  EXPECT_EQ(front["changed"], true);
  // Compared as a double, so the output must carry 0.4 itself; a float 0.4 widened to double would
  // differ.
  EXPECT_EQ(front["stock"], 0.4);
  const Json& rear = shown.at("Canvas/Oficina/PainelSuspensao/SetRearSuspension");
  EXPECT_EQ(rear["changed"], false);
  EXPECT_EQ(rear["stock"], 0.4);
  // On a section button "changed" is a count, not a flag: here the front suspension and the rear
  // camber.
  EXPECT_EQ(shown.at("Canvas/Oficina/Secoes/Suspensao")["changed"], 2);
  EXPECT_EQ(shown.at("Canvas/Oficina/Secoes/Rodas")["changed"], 0);
  EXPECT_NE(Say("show").find("SetFrontSuspension = 0.25 * stock 0.4"), std::string::npos);
}

}  // namespace
}  // namespace slammed::testing
