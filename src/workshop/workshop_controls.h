// The workshop's controls as one table: what each sets, its stored and stock value, its range, and how to apply a value.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/core/math.h"

namespace slammed {

class Carro;
class GameObject;
class Oficina;
class SaveController;
class World;

enum class ControlKind { Slider, Selector, Switch, Colour };

// A slider's or colour channel's float, a selector's whole number, a switch's flag, a colour.
using ControlValue = std::variant<float, int, bool, Color>;

// The car, its store and its workshop, as every control operation needs them. The store keys
// its entries by the save controller's car's skin, so the car and skin a value belongs to are
// `carro`'s number and that skin.
struct WorkshopContext {
  World& world;
  Carro& carro;
  SaveController& save;
  Oficina* oficina;  // nullptr away from the workshop (a map): values read, never applied
};

// The current car in the workshop, or nothing when there is no current car, no save controller
// with a car, or no workshop controller in the loaded scenes.
std::optional<WorkshopContext> CurrentWorkshop(World& world);
// The current car and its store wherever it is (a map's photo mode); `oficina` may be nullptr.
std::optional<WorkshopContext> CurrentCar(World& world);

struct WorkshopControl {
  std::string_view id;       // short, stable name: build codes and the console use it
  std::string_view section;  // the workshop section (its section button's name)
  std::string_view widget;   // the name of the scene control that sets it
  ControlKind kind;
  float min = 0, max = 1;    // range when the scene has no widget to ask (sliders)
};

// Every control of the workshop that sets a per-car, per-skin value, in the order steps are
// applied (the glass colour before the tint strength, which overrides its alpha).
std::span<const WorkshopControl> WorkshopControls();
const WorkshopControl* FindControl(std::string_view id);
// The sections that hold controls, in screen order.
std::span<const std::string_view> WorkshopSections();

// The value the store holds (the store always equals the screen), or the store's default.
ControlValue StoredValue(const WorkshopContext& w, const WorkshopControl& c);
// What a fresh store shows for this car: the car resource's values and the store's defaults.
ControlValue StockValue(const WorkshopContext& w, const WorkshopControl& c);
// Whether two values of a control read the same. The glass colour compares r, g, b only: its
// alpha is replaced by the separate tint strength at every start-up.
bool SameValue(const WorkshopControl& c, const ControlValue& a, const ControlValue& b);
// Range of the control for this car: a slider's from its scene widget (else the table), a
// selector's from the car (wheel models, tyre codes 0..12, engine notes, drive types 1..3).
// Colours and switches have none.
std::optional<std::pair<float, float>> ControlRange(const WorkshopContext& w, const WorkshopControl& c);
// `v` brought into the control's range (whole numbers for selectors, channels 0..1 for colours).
ControlValue ClampValue(const WorkshopContext& w, const WorkshopControl& c, const ControlValue& v);

// Applies `v` through the control's own operation, as the player's input would: the scene widget
// (slider or colour picker) is set and its bound handler runs, or the workshop handler of the
// selector or switch; the value is stored at once and the widget shows it. Throws GameError when
// the value is of the wrong kind or the scene lacks the control's widget.
void ApplyValue(const WorkshopContext& w, const WorkshopControl& c, const ControlValue& v);

// What the screen shows for the control: its slider or colour picker, or for selectors and
// switches the live car (the item shown, the turbo whistle of the selected note, the neon).
// Nothing when the scene lacks the widget.
std::optional<ControlValue> ShownValue(const WorkshopContext& w, const WorkshopControl& c);

// The control a scene widget sets: a slider, button or paged selector bound to the control's
// handler, or a colour picker editing its colour. nullptr for any other object.
const WorkshopControl* ControlOfWidget(const GameObject& o);

// Whether the control's stored value differs from stock.
bool IsChanged(const WorkshopContext& w, const WorkshopControl& c);
// How many controls of `section` differ from stock.
int ChangedCount(const WorkshopContext& w, std::string_view section);

// Every object of the loaded scenes, active or not, in scene order.
std::vector<GameObject*> AllSceneObjects(World& world);

// A value as JSON: a number, a flag, or [r, g, b, a].
std::string DescribeValue(const ControlValue& v);

}  // namespace slammed
