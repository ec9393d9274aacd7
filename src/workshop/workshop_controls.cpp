// The workshop's control table: stored and stock values, ranges, and applying a value through the control's own operation.
#include "workshop/workshop_controls.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>

#include "car/carro.h"
#include "car/color_picker.h"
#include "persistence/save_controller.h"
#include "platform/core/errors.h"
#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"
#include "platform/engine/world.h"
#include "platform/ui/widgets.h"
#include "workshop/oficina.h"
#include "workshop/scroll_snap_rect.h"

namespace slammed {

namespace {

using K = ControlKind;

// The menu scene's ranges; a scene slider's own range wins when the slider is there.
constexpr std::array<WorkshopControl, 24> kControls = {{
    {"corCarro", "Pintura", "ColorPickerCarro", K::Colour},
    {"brilhoCarro", "Pintura", "MudarSmoothnesCorCarro", K::Slider, 0, 1},
    {"metalCarro", "Pintura", "MudarMetalicCorCarro", K::Slider, 0, 1},
    {"corVidro", "Pintura", "ColorPickerVidro", K::Colour},
    {"alfaVidro", "Pintura", "AtualizarValor", K::Slider, 0, 1},
    {"corFarol", "Pintura", "ColorPickerFarol", K::Colour},
    {"roda", "Rodas", "ScrollRodas", K::Selector},
    {"pneu", "Rodas", "ScrollTamanhoRodas", K::Selector},
    {"aro", "Rodas", "TamanhoAroCarro", K::Slider, 0, 1},
    {"tala", "Rodas", "TalaRodaCarro", K::Slider, 0, 1},
    {"foraFrente", "Rodas", "PosicaoRodaCarroFrente", K::Slider, 0, 1},
    {"foraTras", "Rodas", "PosicaoRodaCarroTras", K::Slider, 0, 1},
    {"corRoda", "Rodas", "ColorPickerRoda", K::Colour},
    {"brilhoRoda", "Rodas", "MudarSmoothnes", K::Slider, 0, 1},
    {"metalRoda", "Rodas", "MudarMetalicRoda", K::Slider, 0, 1},
    {"suspFrente", "Suspensao", "SetFrontSuspension", K::Slider, 0, 0.6f},
    {"suspTras", "Suspensao", "SetRearSuspension", K::Slider, 0, 0.6f},
    {"cambFrente", "Suspensao", "SetFrontCambers", K::Slider, -15, 15},
    {"cambTras", "Suspensao", "SetRearCambers", K::Slider, -15, 15},
    {"ronco", "Motor", "ScrollRonco", K::Selector},
    {"tracao", "Motor", "SetTracao", K::Selector},
    {"turbo", "Motor", "InstalarTurbo", K::Switch},
    {"neon", "Neon", "InstalarNeon", K::Switch},
    {"corNeon", "Neon", "ColorPickerNeon", K::Colour},
}};

// A section name in the control table must be spelled as it is here. ResetToStock accepts only
// these names as sections, and the reset button finds the shown panel by putting "Painel" in front
// of them.
constexpr std::array<std::string_view, 5> kSections = {"Pintura", "Rodas", "Suspensao", "Motor", "Neon"};

bool Is(const WorkshopControl& c, std::string_view id) { return c.id == id; }

// Adds the parent before its children, depth first. Active state is not checked, so widgets in a
// hidden panel can be found too.
void CollectAll(GameObject& o, std::vector<GameObject*>& out) {
  out.push_back(&o);
  for (auto& ch : o.Children()) CollectAll(*ch, out);
}

// The scene slider whose change calls the control's handler.
Slider* SliderOf(World& world, const WorkshopControl& c) {
  // The glass tint slider is bound to a different component from the other sliders, so the type is
  // compared along with the handler name.
  const std::string_view type = Is(c, "alfaVidro") ? "IntensidadeCorVidros" : "Oficina";
  for (GameObject* o : AllSceneObjects(world))
    if (auto* s = o->GetComponent<Slider>())
      for (const Binding& b : s->onValueChanged.Bindings())
        if (b.type == type && b.handler == c.widget) return s;
  // Callers treat a missing slider differently: ControlRange falls back to the table's range,
  // ShownValue returns nothing and ApplyValue throws.
  return nullptr;
}

// A picker is recognised by its flags, not by the widget name in the table. If several flags are
// set it matches several controls, and ControlOfWidget then takes the first in table order.
bool PickerEdits(const ColorPicker& p, const WorkshopControl& c) {
  if (!p.carro) return false;
  if (Is(c, "corCarro")) return p.corCarro;
  if (Is(c, "corRoda")) return p.corRoda;
  if (Is(c, "corVidro")) return p.corVidro;
  if (Is(c, "corNeon")) return p.corNeon;
  if (Is(c, "corFarol")) return p.corFarolCarro;
  return false;
}

// Returns the first match in scene order, active or not.
ColorPicker* PickerOf(World& world, const WorkshopControl& c) {
  for (GameObject* o : AllSceneObjects(world))
    if (auto* p = o->GetComponent<ColorPicker>())
      if (PickerEdits(*p, c)) return p;
  return nullptr;
}

// A control without a line of its own gets the farol slot, so this is meant for colour controls
// alone. StoredValue checks the kind before calling it.
int ColourSlot(const SaveController& s, const WorkshopControl& c) {
  if (Is(c, "corCarro")) return s.coresPeca.carro;
  if (Is(c, "corRoda")) return s.coresPeca.roda;
  if (Is(c, "corVidro")) return s.coresPeca.vidro;
  if (Is(c, "corNeon")) return s.coresPeca.neon;
  return s.coresPeca.farol;
}

// The last return serves neon, and a control not listed here would silently read and compare the
// neon entry. A new slider, switch or selector kept as a part needs its own line. The gloss, metal
// and tint sliders have other getters and must not reach this function.
int PartCode(const SaveController& s, const WorkshopControl& c) {
  const auto& p = s.pecaCarro;
  if (Is(c, "roda")) return p.roda;
  if (Is(c, "pneu")) return p.tamanhoRoda;
  if (Is(c, "aro")) return p.tamanhoAro;
  if (Is(c, "tala")) return p.talaRoda;
  if (Is(c, "foraFrente")) return p.offSetRoda_Dianteira;
  if (Is(c, "foraTras")) return p.offSetRoda_Traseira;
  if (Is(c, "suspFrente")) return p.suspensaoFrente;
  if (Is(c, "suspTras")) return p.suspensaoTras;
  if (Is(c, "cambFrente")) return p.cambagemFrente;
  if (Is(c, "cambTras")) return p.cambagemTras;
  if (Is(c, "ronco")) return p.ronco;
  if (Is(c, "tracao")) return p.tracao;
  if (Is(c, "turbo")) return p.turbo;
  return p.neon;
}

// The held type must match exactly and nothing is converted: an int 1 given to a slider throws
// instead of becoming 1.0. The returned reference points into v and is valid only as long as v is.
template <class T>
const T& As(const ControlValue& v, const WorkshopControl& c) {
  if (auto* t = std::get_if<T>(&v)) return *t;
  throw GameError("workshop control " + std::string(c.id) + ": a value of the wrong kind");
}

// Points every visible paged selector of the workshop at the car's current items again.
void RefreshSelectors(World& world) {
  for (ScrollSnapRect* view : world.FindObjectsOfType<ScrollSnapRect>())
    if (view->carro && view->IsActiveAndEnabled()) view->InitOficina();
}

// The finite check comes first because std::clamp hands NaN back unchanged. NaN and both
// infinities become 0, while 1.7 becomes 1.
float Clamp01(float f) { return std::clamp(std::isfinite(f) ? f : 0.0f, 0.0f, 1.0f); }

}  // namespace

// The oficina pointer may be null in the result, which suits callers that only read values. The
// save controller's own car is checked as well, because the history takes the skin number from it.
std::optional<WorkshopContext> CurrentCar(World& world) {
  Carro* carro = Carro::Instance().get();
  SaveController* save = SaveController::Instance();
  if (!carro || !save || !save->carro) return std::nullopt;
  return WorkshopContext{world, *carro, *save, Oficina::Instance()};
}

// Adds the one condition ApplyValue insists on, a live Oficina.
std::optional<WorkshopContext> CurrentWorkshop(World& world) {
  auto w = CurrentCar(world);
  if (!w || !w->oficina) return std::nullopt;
  return w;
}

std::span<const WorkshopControl> WorkshopControls() { return kControls; }

// The pointer leads into the constant table, so it stays valid for the whole run and can be
// compared by address. ResetToStock does that, and history steps keep such pointers.
const WorkshopControl* FindControl(std::string_view id) {
  for (const WorkshopControl& c : WorkshopControls())
    if (c.id == id) return &c;
  return nullptr;
}

std::span<const std::string_view> WorkshopSections() { return kSections; }

// Walks the loaded scenes in order and builds a new list on each call, so one slider or picker
// lookup costs a full walk of the object trees. Lookups that stop at the first match depend on
// this order.
std::vector<GameObject*> AllSceneObjects(World& world) {
  std::vector<GameObject*> out;
  for (Scene* s : world.LoadedScenes())
    for (auto& root : s->Roots()) CollectAll(*root, out);
  return out;
}

// The order of the tests matters. Gloss, metal and tint are sliders too, but have their own
// getters, so they must be handled before the general slider line, where PartCode would give them
// the neon code. Colours are read through a colour slot instead of a part code.
ControlValue StoredValue(const WorkshopContext& w, const WorkshopControl& c) {
  const SaveController& s = w.save;
  const int id = w.carro.carro.idCarro;
  if (c.kind == K::Colour) return s.GetCor(id, ColourSlot(s, c));
  if (Is(c, "brilhoCarro")) return s.GetSmoothnes(id, s.coresPeca.carro);
  if (Is(c, "metalCarro")) return s.GetMetalic(id, s.coresPeca.carro);
  if (Is(c, "brilhoRoda")) return s.GetSmoothnes(id, s.coresPeca.roda);
  if (Is(c, "metalRoda")) return s.GetMetalic(id, s.coresPeca.roda);
  if (Is(c, "alfaVidro")) return s.GetAlfaVidro(id);
  if (c.kind == K::Slider) return s.GetPecaFloat(id, PartCode(s, c));
  if (c.kind == K::Switch) return s.GetPecaBool(id, PartCode(s, c));
  return s.GetPeca(id, PartCode(s, c));
}

// Each value must have the same type as StoredValue returns for that control, which is why the
// literals are 1.0f and false. With another type SameValue would report a difference every time,
// and the control would always count as changed.
ControlValue StockValue(const WorkshopContext& w, const WorkshopControl& c) {
  const SaveController& s = w.save;
  const Carro& car = w.carro;
  // The store's defaults (persistence) and the car resource's own values.
  if (Is(c, "corCarro")) return s.corCarroPadrao;
  if (Is(c, "corRoda")) return s.corRodaPadrao;
  // The alpha of this black has no effect: SameValue ignores it for the glass and ApplyValue
  // replaces it with the stored tint strength.
  if (Is(c, "corVidro")) return Color::Black();
  if (Is(c, "corFarol")) return s.corFarolCarroPadrao;
  if (Is(c, "corNeon")) return s.corLedPadrao;
  if (Is(c, "brilhoCarro")) return 1.0f;
  if (Is(c, "metalCarro")) return 0.3f;
  if (Is(c, "brilhoRoda") || Is(c, "metalRoda")) return 0.0f;
  if (Is(c, "alfaVidro")) return 0.5f;
  if (Is(c, "roda")) return car.rodas.rodaPadrao;
  if (Is(c, "pneu")) return car.TamanhoPneuPadrao();
  if (Is(c, "foraFrente")) return car.rodas.posRodaFrenteInit;
  if (Is(c, "foraTras")) return car.rodas.posRodaTrasInit;
  if (Is(c, "suspFrente") || Is(c, "suspTras")) return 0.4f;
  if (Is(c, "ronco")) return car.ronco.roncoInicial;
  if (Is(c, "tracao")) return car.NumTracaoPadrao();
  if (c.kind == K::Switch) return false;
  return 0.0f;  // rim size, rim width, cambers
}

// Floats are compared exactly, without a tolerance. The type check must come before std::get,
// which throws when the variant holds something else.
bool SameValue(const WorkshopControl& c, const ControlValue& a, const ControlValue& b) {
  if (a.index() != b.index()) return false;
  // The glass alpha belongs to alfaVidro. Black with alpha 1 and black with alpha 0.5 are equal
  // here, so moving the tint slider alone does not also record a change of glass colour.
  if (Is(c, "corVidro")) {
    const Color &x = std::get<Color>(a), &y = std::get<Color>(b);
    return x.r == y.r && x.g == y.g && x.b == y.b;
  }
  return a == b;
}

// Selector limits are given as floats too, so one return type fits both kinds, and ClampValue
// casts them back to int. Both ends are inclusive.
std::optional<std::pair<float, float>> ControlRange(const WorkshopContext& w, const WorkshopControl& c) {
  const Carro& car = w.carro;
  switch (c.kind) {
    case K::Slider:
      if (Slider* s = SliderOf(w.world, c)) return std::pair{s->MinValue(), s->MaxValue()};
      return std::pair{c.min, c.max};
    case K::Selector:
      // The count itself is a valid choice: with qtdRodasCarro at 20 the range is 0 to 20. The max
      // with 0 keeps the upper end from falling below the lower one, which std::clamp requires.
      if (Is(c, "roda")) return std::pair{0.0f, static_cast<float>(std::max(0, car.rodas.qtdRodasCarro))};
      if (Is(c, "pneu")) return std::pair{0.0f, 12.0f};
      if (Is(c, "ronco")) return std::pair{0.0f, static_cast<float>(std::max(0, car.ronco.qtdRoncos))};
      // The selector left over is tracao, whose numbers start at 1.
      return std::pair{1.0f, 3.0f};
    default:
      return std::nullopt;
  }
}

// Sliders and selectors get a range from ControlRange in every case, so reading it below needs no
// check. With the table's range for suspFrente, 0 to 0.6, a value of 0.9 becomes 0.6. A value of
// the wrong type throws through As.
ControlValue ClampValue(const WorkshopContext& w, const WorkshopControl& c, const ControlValue& v) {
  auto range = ControlRange(w, c);
  switch (c.kind) {
    case K::Slider: {
      float f = As<float>(v, c);
      // Either infinity goes to the lower end as well, so positive infinity does not become the
      // maximum.
      if (!std::isfinite(f)) f = range->first;
      return std::clamp(f, range->first, range->second);
    }
    case K::Selector: {
      const int lo = static_cast<int>(range->first), hi = static_cast<int>(range->second);
      return std::clamp(As<int>(v, c), lo, hi);
    }
    case K::Colour: {
      const Color& col = As<Color>(v, c);
      // Channels are clamped one by one: (1.4, -0.2, NaN, 0.5) becomes (1, 0, 0, 0.5).
      return Color{Clamp01(col.r), Clamp01(col.g), Clamp01(col.b), Clamp01(col.a)};
    }
    case K::Switch:
      return As<bool>(v, c);
  }
  return v;
}

// Widget lookup and type check come before the first change in each branch, so a missing widget or
// a wrong type throws with the control untouched. Selector numbers are passed on as given, so a
// caller with outside input should run ClampValue first.
void ApplyValue(const WorkshopContext& w, const WorkshopControl& c, const ControlValue& v) {
  if (!w.oficina) throw GameError("workshop values are applied in the workshop only");
  Oficina& o = *w.oficina;
  switch (c.kind) {
    case K::Slider: {
      Slider* s = SliderOf(w.world, c);
      if (!s) throw GameError("the workshop has no " + std::string(c.widget) + " slider in the loaded scenes");
      // Fired even when the slider already shows the value, so the handler stores it whatever the
      // entry held; the slider's own range clamps as a drag would.
      s->SetValueWithoutNotify(As<float>(v, c));
      // The handler receives the slider's resulting value, not v, so what it works with agrees
      // with what the slider shows.
      s->onValueChanged.Invoke(s, s->Value());
      return;
    }
    case K::Colour: {
      ColorPicker* p = PickerOf(w.world, c);
      if (!p) throw GameError("the workshop has no " + std::string(c.widget) + " in the loaded scenes");
      Color col = As<Color>(v, c);
      // The glass keeps the tint strength the store holds; its own alpha is not what is shown.
      if (Is(c, "corVidro")) col.a = w.save.GetAlfaVidro(w.carro.carro.idCarro);
      // A picker that already shows the colour would send nothing; step off it first.
      if (p->CurrentColor() == col) p->SetCurrentColorWithoutNotify(Color{col.r > 0.5f ? 0.0f : 1.0f, col.g, col.b, col.a});
      // The step above moves red to the far side of 0.5: a red of 0.8 is first set silently to 0,
      // and 0.2 to 1. The call here then sees a real change even though the picker began on the
      // wanted colour.
      p->SetCurrentColor(col);
      return;
    }
    case K::Selector: {
      const int i = As<int>(v, c);
      // The last branch takes any other selector as tracao, so a new selector needs a branch
      // before it.
      if (Is(c, "roda")) o.MudarRoda(i);
      else if (Is(c, "pneu")) o.TamanhoRodaCarro(i);
      else if (Is(c, "ronco")) o.MudarRoncoCarro(i);
      else o.SetTracao(i);
      // This has to follow the change, because the views are set up again from the car's current
      // items.
      RefreshSelectors(w.world);
      return;
    }
    case K::Switch: {
      const bool b = As<bool>(v, c);
      if (Is(c, "turbo")) o.InstalarTurbo(b);
      else o.InstalarNeon(b);
      return;
    }
  }
}

// Reads the widgets and the live car, not the store, so the result can be set against StoredValue.
// An empty result means that there is nothing to read from, which is different from off or 0.
std::optional<ControlValue> ShownValue(const WorkshopContext& w, const WorkshopControl& c) {
  const Carro& car = w.carro;
  switch (c.kind) {
    case K::Slider:
      if (Slider* s = SliderOf(w.world, c)) return s->Value();
      return std::nullopt;
    case K::Colour:
      if (ColorPicker* p = PickerOf(w.world, c)) return p->CurrentColor();
      return std::nullopt;
    case K::Selector:
      if (Is(c, "roda")) return car.rodas.rodaSelecionada;
      if (Is(c, "pneu")) return car.rodas.tamanhoPneu;
      if (Is(c, "ronco")) return car.ronco.roncoSelecionado;
      return car.carro.numTracao;
    case K::Switch:
      if (Is(c, "neon")) return car.neonCarro.neonCarroInstalado;
      // Turbo is read from the scene: under the child at roncoSelecionado, the first child being
      // active means on. A missing object, an index out of bounds or a child without children
      // gives no value instead of false.
      if (GameObject* notas = car.ronco.roncos.get())
        if (car.ronco.roncoSelecionado >= 0 && car.ronco.roncoSelecionado < notas->ChildCount()) {
          GameObject& nota = notas->Child(car.ronco.roncoSelecionado);
          if (nota.ChildCount() > 0) return nota.Child(0).ActiveSelf();
        }
      return std::nullopt;
  }
  return std::nullopt;
}

// The reverse of SliderOf and PickerOf, from a scene object to its control. A slider or button
// settles the answer even when its bindings match nothing, so the components tested after it are
// not tried.
const WorkshopControl* ControlOfWidget(const GameObject& o) {
  auto byHandler = [](const std::vector<Binding>& bindings) -> const WorkshopControl* {
    for (const Binding& b : bindings)
      for (const WorkshopControl& c : WorkshopControls()) {
        // Colour controls are skipped because their table names are not handlers; they are matched
        // through the picker's flags below.
        if (c.kind == K::Colour || c.widget != b.handler) continue;
        if (b.type == (Is(c, "alfaVidro") ? "IntensidadeCorVidros" : "Oficina")) return &c;
      }
    return nullptr;
  };
  if (auto* s = o.GetComponent<Slider>()) return byHandler(s->onValueChanged.Bindings());
  if (auto* b = o.GetComponent<Button>()) return byHandler(b->onClick.Bindings());
  if (auto* p = o.GetComponent<ColorPicker>())
    for (const WorkshopControl& c : WorkshopControls())
      if (c.kind == K::Colour && PickerEdits(*p, c)) return &c;
  // A view with both rodas and tamanhoRodas set stands for pneu, since that flag is tested first.
  // With none of the three flags set, the result is null.
  if (auto* v = o.GetComponent<ScrollSnapRect>(); v && v->carro) {
    // A later flag wins, as the view's own item source has it.
    if (v->sonsRonco) return FindControl("ronco");
    if (v->tamanhoRodas) return FindControl("pneu");
    if (v->rodas) return FindControl("roda");
  }
  return nullptr;
}

// Compares the store with stock, not what is on screen.
bool IsChanged(const WorkshopContext& w, const WorkshopControl& c) {
  return !SameValue(c, StoredValue(w, c), StockValue(w, c));
}

// An unknown section gives 0 without an error, and so does "all", which is not a section name.
int ChangedCount(const WorkshopContext& w, std::string_view section) {
  int n = 0;
  for (const WorkshopControl& c : WorkshopControls())
    if (c.section == section && IsChanged(w, c)) ++n;
  return n;
}

// Floats use the stream's default six significant digits, so 0.1234567 prints as 0.123457 and two
// values that SameValue tells apart can read the same.
std::string DescribeValue(const ControlValue& v) {
  std::ostringstream s;
  std::visit(
      [&](const auto& x) {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, bool>) s << (x ? "on" : "off");
        else if constexpr (std::is_same_v<T, Color>) s << "[" << x.r << ", " << x.g << ", " << x.b << ", " << x.a << "]";
        else s << x;
      },
      v);
  return s.str();
}

}  // namespace slammed
