// The workshop's console commands (undo, redo, reset, fitment, share, import) and its readouts in `show`.
#include "app/workshop_commands.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>

#include "platform/engine/game_object.h"
#include "workshop/build_code.h"
#include "workshop/fitment.h"
#include "workshop/png_text.h"
#include "workshop/stock_reset.h"
#include "workshop/undo_history.h"

namespace slammed {

namespace {

// Connects the workshop to the console in two ways: AddWorkshopCommands registers commands that
// check their arguments, call the workshop code and print the result, and AddWorkshopReadouts
// installs a hook that adds fields to the JSON of a described object. Both look the workshop up
// afresh at each call, through WorkshopHistory::Of or CurrentWorkshop, so nothing about the open
// car is kept here between calls. Wrong usage leaves as a CommandError.
void NoArgs(const std::vector<std::string>& args, const std::string& usage) {
  if (!args.empty()) throw CommandError("usage: " + usage);
}

void UndoOrRedo(Console& c, bool undoing) {
  WorkshopHistory& h = WorkshopHistory::Of(c.GetWorld());
  auto step = undoing ? h.Undo() : h.Redo();
  const char* what = undoing ? "undo" : "redo";
  // Having no step to take is an ordinary answer on the output, not a CommandError.
  if (!step) c.Out() << "nothing to " << what << "\n";
  else c.Out() << what << ": " << step->Describe(undoing) << "\n";
}

// The branch is chosen at compile time for each type the variant can hold: a float goes through
// FloatJson, a Color becomes four numbers in the order r, g, b, a, and the rest convert to Json
// directly. A type added to ControlValue must convert implicitly or get a branch of its own, or
// this stops compiling.
Json ValueJson(const ControlValue& v) {
  return std::visit(
      [](const auto& x) -> Json {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, float>) return FloatJson(x);
        else if constexpr (std::is_same_v<T, Color>) return Json::array({FloatJson(x.r), FloatJson(x.g), FloatJson(x.b), FloatJson(x.a)});
        else return x;
      },
      v);
}

// A section button of the workshop: named after a section, in the row of section buttons.
bool IsSectionHeading(const GameObject& o, std::string_view& section) {
  // The parent's name is compared exactly, so renaming that object in the content would make its
  // buttons count as ordinary widgets in the readout.
  if (!o.Parent() || o.Parent()->Name() != "Secoes") return false;
  for (std::string_view s : WorkshopSections())
    if (o.Name() == s) {
      // Written only on a match, so a caller may read `section` only after a true result.
      section = s;
      return true;
    }
  return false;
}

// The code an `import` argument names: the code itself, or a PNG photo that carries one.
std::string CodeOf(const std::string& arg) {
  // Only this copy is lowered for the suffix test: "Car.PNG" counts as a photo, yet the file is
  // opened under the name as typed. An argument without the ending is handed back as a code and no
  // file is opened.
  std::string lower = arg;
  // std::tolower is undefined for negative values other than EOF, and a plain char can be negative
  // for non-ASCII bytes in a path, hence the cast to unsigned char first.
  for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  if (!lower.ends_with(".png")) return arg;
  std::ifstream in(arg, std::ios::binary);
  if (!in) throw CommandError("cannot read " + arg);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  try {
    // A PNG that reads well but lacks the keyword gives an empty result and its own message; one
    // that cannot be read as PNG raises PngError, reworded below with the file's name in front.
    auto code = ReadPngText(bytes, kBuildCodeKeyword);
    if (!code) throw CommandError(arg + " carries no build code");
    return *code;
  } catch (const PngError& e) {
    throw CommandError(arg + ": " + e.what());
  }
}

Json AxleJson(const AxleFitment& a) {
  return Json{{"fit", std::string(FitName(a.fit))}, {"gapMm", a.gapMm}, {"pokeMm", a.pokeMm}, {"rubMm", a.rubMm},
              {"note", a.note}};
}

}  // namespace

// The hook keeps a reference to `world`, so it must not be called once the world is gone. It
// leaves `out` as it was when no workshop is open or when the object is neither a section heading
// nor a control's widget.
void AddWorkshopReadouts(ConsoleHooks& hooks, World& world) {
  hooks.describeControl = [&world](const GameObject& o, Json& out) {
    auto w = CurrentWorkshop(world);
    if (!w) return;
    std::string_view section;
    if (IsSectionHeading(o, section)) {
      // On a heading this is the section's count, while on a control the same key is a flag; the
      // "control" key tells the two apart.
      out["changed"] = ChangedCount(*w, section);
      // The wheel and suspension sections show how the wheels sit in their arches.
      if (section == "Rodas" || section == "Suspensao") {
        // Both headings get the same fitment, since it is worked out from the workshop and not
        // from the section.
        const CarFitment f = CurrentFitment(*w);
        out["fitment"] = Json{{"front", AxleJson(f.front)}, {"rear", AxleJson(f.rear)}};
      }
    } else if (const WorkshopControl* c = ControlOfWidget(o)) {
      out["control"] = std::string(c->id);
      out["stock"] = ValueJson(StockValue(*w, *c));
      out["changed"] = IsChanged(*w, *c);
    }
  };
}

// The commands capture nothing and take the world from the console at the time of the call, so a
// registry can be built before any game exists, as main does for its help text. `input` is true on
// the commands that change the car and false on fitment and share, which only read.
void AddWorkshopCommands(CommandRegistry& commands) {
  using Args = const std::vector<std::string>&;
  commands.Add("undo", {.input = true, .usage = "undo",
                        .help = "in the workshop: take back the last change of this car and skin",
                        .run = [](Console& c, Args a, std::string_view) {
                          NoArgs(a, "undo");
                          UndoOrRedo(c, true);
                        }});
  commands.Add("redo", {.input = true, .usage = "redo", .help = "in the workshop: make the last undone change again",
                        .run = [](Console& c, Args a, std::string_view) {
                          NoArgs(a, "redo");
                          UndoOrRedo(c, false);
                        }});
  commands.Add("reset", {.input = true, .usage = "reset CONTROL|SECTION|all",
                         .help = "in the workshop: one control, one section or the whole car and skin back to stock "
                                 "(one undoable step)",
                         .run = [](Console& c, Args a, std::string_view) {
                           if (a.size() != 1) throw CommandError("usage: reset CONTROL|SECTION|all");
                           // The name goes on as typed; telling a control from a section or "all"
                           // is left to ResetToStock.
                           const int n = ResetToStock(WorkshopHistory::Of(c.GetWorld()), a[0]);
                           c.Out() << "reset " << a[0] << ": " << n << (n == 1 ? " control" : " controls")
                                   << " back to stock\n";
                         }});
  commands.Add("fitment", {.input = false, .usage = "fitment",
                           .help = "in the workshop: how the front and rear wheels sit in their arches",
                           .run = [](Console& c, Args a, std::string_view) {
                             NoArgs(a, "fitment");
                             auto w = CurrentWorkshop(c.GetWorld());
                             if (!w) throw CommandError("the workshop is not open on a car");
                             const CarFitment f = CurrentFitment(*w);
                             // The front axle is printed first and the rear second; no axle label
                             // is added here, so the order matters to whoever reads the output.
                             for (const AxleFitment* axle : {&f.front, &f.rear})
                               c.Out() << FitName(axle->fit) << ": " << axle->note << "\n";
                           }});
  commands.Add("share", {.input = false, .usage = "share",
                         .help = "the build code of the car and skin in the workshop, alone on one line",
                         .run = [](Console& c, Args a, std::string_view) {
                           NoArgs(a, "share");
                           auto w = CurrentWorkshop(c.GetWorld());
                           if (!w) throw CommandError("the workshop is not open on a car");
                           c.Out() << EncodeBuildCode(CurrentBuild(*w)) << "\n";
                         }});
  commands.Add("import", {.input = true, .usage = "import CODE|PHOTO.png",
                          .help = "apply a build code (or the one a photo carries) to the car and skin in the "
                                  "workshop (one undoable step)",
                          .run = [](Console& c, Args a, std::string_view) {
                            if (a.size() != 1) throw CommandError("usage: import CODE|PHOTO.png");
                            ImportReport r;
                            try {
                              // CodeOf has to finish before ImportBuildCode is entered, so an
                              // unreadable photo is reported before anything is applied. Its
                              // errors already name the file and are not meant for the catch
                              // below, which words refusals of the code itself.
                              r = ImportBuildCode(WorkshopHistory::Of(c.GetWorld()), CodeOf(a[0]));
                            } catch (const BuildCodeError& e) {
                              throw CommandError(std::string("build code refused: ") + e.what());
                            }
                            c.Out() << "imported: car " << r.idCarro << " skin " << r.numSkin << ", " << r.applied
                                    << (r.applied == 1 ? " control" : " controls") << " changed\n";
                            // Clamped values do not make the import fail; they are listed after
                            // the summary, one line each.
                            for (const std::string& line : r.clamped) c.Out() << "clamped to its range: " << line << "\n";
                          }});
}

}  // namespace slammed
