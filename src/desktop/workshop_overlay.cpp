// The window's workshop additions: layout clear of the scene's widgets, drawing in the game's look, and their input.
#include "desktop/workshop_overlay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "car/carro.h"
#include "frontend/ui.h"
#include "frontend/ui_state.h"
#include "platform/core/errors.h"
#include "platform/engine/game_object.h"
#include "platform/ui/widgets.h"
#include "workshop/build_code.h"
#include "workshop/fitment.h"
#include "workshop/stock_reset.h"
#include "workshop/undo_history.h"
#include "workshop/workshop_controls.h"

namespace slammed::desktop {

namespace {

using frontend::LayoutRect;

// The game's palette (the widgets' own): light controls with dark text, an orange accent, dark
// glassy panels.
constexpr ImU32 kAccent = IM_COL32(255, 140, 13, 255);
constexpr ImU32 kPanel = IM_COL32(20, 23, 31, 210);
constexpr ImU32 kControlTop = IM_COL32(250, 250, 252, 255);
constexpr ImU32 kControlBottom = IM_COL32(199, 204, 217, 255);
constexpr ImU32 kOutline = IM_COL32(26, 28, 36, 230);
constexpr ImU32 kInk = IM_COL32(20, 22, 28, 255);
constexpr ImU32 kLight = IM_COL32(235, 238, 245, 255);
constexpr ImU32 kDim = IM_COL32(170, 176, 190, 255);
constexpr ImU32 kError = IM_COL32(255, 95, 80, 255);

// Where the fixed parts go, in canvas units: the bottom strip, which no section uses (the banner
// ad shows at the top), the code bar on the left and the last message on the right; the fitment
// above the message, below the wheel section's finish sliders.
constexpr LayoutRect kCopy{{20, 14}, {120, 40}};
// The strip is spaced by hand with 10 units between parts: copy ends at 140, paste runs from 150
// to 510, apply from 520 to 630, and the status starts at 640. Widening one part means moving
// those to its right.
constexpr LayoutRect kPaste{{150, 14}, {360, 40}};
constexpr LayoutRect kApply{{520, 14}, {110, 40}};
constexpr LayoutRect kStatus{{640, 10}, {630, 48}};
constexpr LayoutRect kFitment{{640, 62}, {630, 136}};
// Kept between a control's widgets and its dot, and again after each obstacle the dot is moved
// past.
constexpr float kGap = 8;
// Height of a dot's row and also the width of the square cell that holds the dot.
constexpr float kDotHeight = 24;
constexpr float kFigureWidth = 96;
constexpr std::size_t kFieldLimit = 512;
constexpr float kSmallestText = 10;  // window pixels

// The comparisons are strict, so rectangles that only share an edge do not overlap: one ending at
// x 140 leaves room for one starting at 140.
bool Overlaps(const LayoutRect& a, const LayoutRect& b) {
  return a.min.x < b.Max().x && b.min.x < a.Max().x && a.min.y < b.Max().y && b.min.y < a.Max().y;
}

// The smallest rectangle that covers both, rebuilt from its corners because LayoutRect stores a
// corner and a size.
LayoutRect Union(const LayoutRect& a, const LayoutRect& b) {
  const Vec2 lo{std::min(a.min.x, b.min.x), std::min(a.min.y, b.min.y)};
  const Vec2 hi{std::max(a.Max().x, b.Max().x), std::max(a.Max().y, b.Max().y)};
  return {lo, hi - lo};
}

// A node that shows something or takes the pointer: what the overlay must leave uncovered. A
// picture filling most of the screen is a backdrop, which everything sits on.
bool IsWidget(const GameObject& o, const LayoutRect& r) {
  // Comes before the component checks, so even a backdrop that takes the pointer is no obstacle.
  // Layout keeps the widgets of a workshop control whatever their size.
  if (r.size.x * r.size.y > frontend::kCanvasSize.x * frontend::kCanvasSize.y / 2) return false;
  if (o.GetComponent<Image>() || o.GetComponent<Selectable>() || frontend::TakesPointer(o)) return true;
  const auto* t = o.GetComponent<slammed::Text>();
  return t && !t->text.empty();
}

bool Inside(const LayoutRect& inner, const LayoutRect& outer) {
  return inner.min.x >= outer.min.x && inner.min.y >= outer.min.y && inner.Max().x <= outer.Max().x &&
         inner.Max().y <= outer.Max().y;
}

// The type held in the value picks the format. A colour gives an empty string, since Draw shows it
// as a swatch. Floats get one decimal when the control's range is wider than 2 and two otherwise:
// 22.5 in a range of 10 to 30, but 0.35 in a range of 0 to 1.
std::string Figure(const WorkshopControl& c, const ControlValue& v) {
  char buf[32];
  if (const float* f = std::get_if<float>(&v)) {
    std::snprintf(buf, sizeof buf, c.max - c.min > 2 ? "%.1f" : "%.2f", static_cast<double>(*f));
    return buf;
  }
  if (const int* i = std::get_if<int>(&v)) {
    // 1 reads FWD and 3 reads 4X4; any other number falls to RWD.
    if (c.id == "tracao") return *i == 1 ? "FWD" : *i == 3 ? "4X4" : "RWD";
    std::snprintf(buf, sizeof buf, "#%d", *i);
    return buf;
  }
  if (const bool* b = std::get_if<bool>(&v)) return *b ? "on" : "off";
  return {};
}

// Channels run from 0 to 1 and are scaled to 255, so 0.5 becomes 128. The isfinite test comes
// first because clamp would let a NaN through to lround. The result is fully opaque whatever the
// colour's own alpha.
ImU32 ColourOf(const Color& c) {
  auto ch = [](float v) { return static_cast<int>(std::lround(std::clamp(std::isfinite(v) ? v : 0.0f, 0.0f, 1.0f) * 255)); };
  return IM_COL32(ch(c.r), ch(c.g), ch(c.b), 255);
}

ImU32 FitColour(Fit f) {
  switch (f) {
    case Fit::Fits: return IM_COL32(90, 210, 110, 255);
    case Fit::Tucks: return IM_COL32(110, 190, 255, 255);
    case Fit::Rubs: return kError;
    case Fit::Pokes: return IM_COL32(255, 200, 60, 255);
  }
  return kLight;
}

// Drawing in window pixels from canvas rectangles.
struct Pen {
  ImDrawList& dl;
  frontend::UiView view;
  ImFont* font;

  float S(float units) const { return units * view.scale; }
  // Canvas y grows upwards and window y downwards, so the top edge on screen is the canvas
  // rectangle's Max().y.
  ImVec2 TopLeft(const LayoutRect& r) const {
    const Vec2 p = view.ToWindow({r.min.x, r.Max().y});
    return {p.x, p.y};
  }
  ImVec2 BottomRight(const LayoutRect& r) const {
    const Vec2 p = view.ToWindow({r.Max().x, r.min.y});
    return {p.x, p.y};
  }
  ImVec2 Centre(const LayoutRect& r) const {
    const Vec2 p = view.ToWindow(r.min + r.size * 0.5f);
    return {p.x, p.y};
  }
  void Fill(const LayoutRect& r, ImU32 c, float rounding) const { dl.AddRectFilled(TopLeft(r), BottomRight(r), c, S(rounding)); }
  void Outline(const LayoutRect& r, ImU32 c, float thickness, float rounding) const {
    // The line is at least one pixel thick, so outlines do not fade away in a small window.
    dl.AddRect(TopLeft(r), BottomRight(r), c, S(rounding), 0, std::max(1.0f, S(thickness)));
  }
  // Text of `size` canvas units in `r` (never under kSmallestText pixels, so a small window
  // stays readable), shrunk to fit one line unless `wrap`; left aligned, or centred. Returns the
  // height used, in canvas units.
  float Words(const LayoutRect& r, std::string_view text, ImU32 c, float size, bool centre = false, bool wrap = false) const {
    // The scale is a divisor in the return value, so a window without a usable size stops here.
    if (!font || text.empty() || view.scale <= 0) return 0;
    const char* b = text.data();
    const char* e = b + text.size();
    float px = std::max(S(size), kSmallestText);
    const float avail = S(r.size.x);
    ImVec2 ts = font->CalcTextSizeA(px, FLT_MAX, wrap ? avail : 0, b, e);
    // Text width grows in step with the font size, so one correction is enough: a text 200 pixels
    // wide with 150 available takes a 16 pixel font down to 12. It is measured again because the
    // centring below needs the new size.
    if (!wrap && ts.x > avail && ts.x > 0) {
      px *= avail / ts.x;
      ts = font->CalcTextSizeA(px, FLT_MAX, 0, b, e);
    }
    const ImVec2 tl = TopLeft(r);
    const float x = centre ? tl.x + (avail - ts.x) / 2 : tl.x;
    // A rectangle without height means "start at this top edge and run down as far as needed",
    // which the fitment notes use. Otherwise the text is centred vertically.
    const float y = r.size.y <= 0 ? tl.y : tl.y + (S(r.size.y) - ts.y) / 2;
    dl.AddText(font, px, {x, y}, c, b, e, wrap ? avail : 0);
    return ts.y / view.scale;
  }
  // A button of the scenes' kind: a shadow, a light two-tone body and a dark outline.
  void Button(const LayoutRect& r, std::string_view label) const {
    const float round = std::min(12.0f, r.size.y * 0.3f);
    // The shadow is shifted 2 units right and 3 down; the minus sign points down because canvas y
    // grows upwards.
    Fill({{r.min.x + 2, r.min.y - 3}, r.size}, IM_COL32(0, 0, 0, 90), round);
    Fill(r, kControlBottom, round);
    // The lighter tone covers the upper 55 percent: on a button 40 units high, from 18 up to 40.
    Fill({{r.min.x, r.min.y + r.size.y * 0.45f}, {r.size.x, r.size.y * 0.55f}}, kControlTop, round);
    Outline(r, kOutline, 1.5f, round);
    Words({{r.min.x + 8, r.min.y}, {r.size.x - 16, r.size.y}}, label, kInk, r.size.y * 0.55f, true);
  }
};

}  // namespace

// The last check makes sure that CurrentWorkshop has a value, which Layout and Draw rely on when
// they dereference it without testing.
bool WorkshopOverlay::Shown(World& world) {
  Carro* car = Carro::Instance().get();
  if (!car || !car->carro.carroDentroOficina || frontend::ScreenTaken(world)) return false;
  return CurrentWorkshop(world).has_value();
}

// Works out every part anew from the widgets visible now. Draw, Press and the `click` command all
// use this result, so what is drawn and what can be pressed agree. The order of items matters:
// each dot avoids the parts already in the list, including earlier dots.
std::vector<OverlayItem> WorkshopOverlay::Layout(World& world) const {
  std::vector<OverlayItem> items;
  if (!Shown(world)) return items;
  const WorkshopContext w = *CurrentWorkshop(world);

  std::vector<frontend::UiNode> nodes = frontend::VisibleUiNodes(world);
  std::vector<const GameObject*> widgets;
  std::vector<LayoutRect> rects;
  std::map<const WorkshopControl*, std::vector<std::size_t>> byControl;
  bool wheelsOrSuspension = false;
  for (const frontend::UiNode& n : nodes) {
    // Only the part left after clipping counts. A control whose widgets are all clipped away gets
    // no entry in byControl, and so no dot.
    const LayoutRect r = n.rect.Intersect(n.clip);
    const WorkshopControl* control = ControlOfWidget(*n.object);
    if (r.size.x <= 0 || r.size.y <= 0 || !(control || IsWidget(*n.object, r))) continue;
    widgets.push_back(n.object);
    rects.push_back(r);
    // widgets and rects run in parallel, and byControl stores indexes into them, so the two must
    // always grow together.
    if (control) byControl[control].push_back(widgets.size() - 1);
    const GameObject* parent = n.object->Parent();
    if (parent && parent->Name() == "Secoes") {
      for (std::string_view s : WorkshopSections())
        if (n.object->Name() == s && ChangedCount(w, s) > 0) {
          const float cx = r.min.x + r.size.x / 2;
          // The badge is 100 wide, centred on its section's widget, and 20 high, with its top edge
          // 4 units below that widget. Sections without changes get none.
          items.push_back({OverlayItem::SectionCount, "count:" + std::string(s), {{cx - 50, r.min.y - 24}, {100, 20}},
                           nullptr, std::string(s)});
        }
    }
  }
  // A banner ad is in the way like any widget.
  if (AdNetwork* ads = frontend::AdsOf(world))
    for (const BannerView* b : ads->Banners())
      if (b->IsVisible()) {
        // A banner has no scene object; the null entry keeps widgets as long as rects.
        widgets.push_back(nullptr);
        rects.push_back(frontend::BannerRect(*b));
      }
  // Panels carry no picture: the shown section is the panel that is active.
  for (const frontend::UiNode& n : nodes)
    wheelsOrSuspension |= n.object->Name() == "PainelRodas" || n.object->Name() == "PainelSuspensao";

  // The fixed parts go in before the dots are placed, so the search below steers the dots around
  // them.
  items.push_back({OverlayItem::CopyCode, "copy", kCopy, nullptr, {}});
  items.push_back({OverlayItem::PasteField, "paste", kPaste, nullptr, {}});
  items.push_back({OverlayItem::ApplyCode, "apply", kApply, nullptr, {}});
  if (wheelsOrSuspension) items.push_back({OverlayItem::Fitment, "fitment", kFitment, nullptr, {}});
  if (!status_.empty()) items.push_back({OverlayItem::Status, "status", kStatus, nullptr, {}});

  // Each control's dot and stock figure right of its widgets, moved on past any widget or
  // overlay part in the way; on the left when the right runs off the canvas.
  for (const WorkshopControl& c : WorkshopControls()) {
    // The lookup is by address, so it depends on ControlOfWidget returning pointers to the same
    // entries that WorkshopControls lists.
    auto it = byControl.find(&c);
    if (it == byControl.end()) continue;
    // A control can own several widgets. Its dot is placed beside the rectangle around all of
    // them, not beside the first.
    LayoutRect anchor = rects[it->second.front()];
    for (std::size_t i : it->second) anchor = Union(anchor, rects[i]);
    // A dot cell plus its figure: 24 + 96 = 120 units, or 24 + 24 = 48 for a colour, which shows
    // only a swatch.
    const float width = kDotHeight + (c.kind == ControlKind::Colour ? kDotHeight : kFigureWidth);
    // A colour picker's swatch is its top row; every other control's middle is its own.
    const float cy = c.kind == ControlKind::Colour ? anchor.Max().y - 30 : anchor.min.y + anchor.size.y / 2;
    // Returns the first obstacle under the slot, or null when it is free. The pointer leads into
    // rects or items, so it must be used before another item is added.
    auto blocked = [&](const LayoutRect& slot) -> const LayoutRect* {
      for (std::size_t i = 0; i < widgets.size(); ++i)
        if (!Inside(rects[i], anchor) && Overlaps(slot, rects[i])) return &rects[i];
      for (const OverlayItem& o : items)
        if (Overlaps(slot, o.rect)) return &o.rect;
      return nullptr;
    };
    LayoutRect slot{{anchor.Max().x + kGap, cy - kDotHeight / 2}, {width, kDotHeight}};
    // Each jump lands beyond the right edge of the obstacle, so the slot only ever moves right and
    // cannot bounce between two widgets. The limit bounds the work on a crowded screen.
    for (int tries = 0; tries < 12; ++tries) {
      const LayoutRect* in = blocked(slot);
      if (!in) break;
      slot.min.x = in->Max().x + kGap;
    }
    // The second test catches a slot that is still covered after the last try.
    if (slot.Max().x > frontend::kCanvasSize.x || blocked(slot)) {
      // Mirrors the search on the left: with the widgets starting at 600 and a slot 120 wide, the
      // first place tried is 600 - 8 - 120 = 472.
      slot.min.x = anchor.min.x - kGap - width;
      for (int tries = 0; tries < 12; ++tries) {
        const LayoutRect* in = blocked(slot);
        if (!in) break;
        slot.min.x = in->min.x - kGap - width;
      }
    }
    if (slot.min.x < 0 || blocked(slot)) continue;  // nowhere free: better none than one over a widget
    items.push_back({OverlayItem::Dot, "dot:" + std::string(c.id), slot, &c, {}});
  }
  return items;
}

// Layout always holds the copy, paste and apply parts while the overlay is shown, so an empty list
// means it is hidden. Editing and the last message end then, but field_ is kept, and a code
// already entered is there on return.
void WorkshopOverlay::Draw(World& world, ImDrawList& list, float windowWidth, float windowHeight) {
  const std::vector<OverlayItem> items = Layout(world);
  if (items.empty()) {
    editing_ = false;
    status_.clear();
    return;
  }
  const WorkshopContext w = *CurrentWorkshop(world);
  const Pen pen{list, frontend::ViewForWindow(windowWidth, windowHeight), ImGui::GetFont()};
  if (pen.view.scale <= 0) return;
  for (const OverlayItem& item : items) {
    const LayoutRect& r = item.rect;
    switch (item.kind) {
      case OverlayItem::Dot: {
        const bool changed = IsChanged(w, *item.control);
        const Vec2 c{r.min.x + kDotHeight / 2, r.min.y + kDotHeight / 2};
        const Vec2 at = pen.view.ToWindow(c);
        // Changed controls get a larger filled dot, unchanged ones a thin ring. The stock figure
        // beside it is drawn in both cases.
        if (changed) {
          list.AddCircleFilled({at.x, at.y}, pen.S(7), kAccent);
          list.AddCircle({at.x, at.y}, pen.S(7), kOutline, 0, std::max(1.0f, pen.S(1.2f)));
        } else {
          list.AddCircle({at.x, at.y}, pen.S(5), kDim, 0, std::max(1.0f, pen.S(1.5f)));
        }
        const LayoutRect rest{{r.min.x + kDotHeight, r.min.y}, {r.size.x - kDotHeight, r.size.y}};
        const ControlValue stock = StockValue(w, *item.control);
        if (const Color* col = std::get_if<Color>(&stock)) {
          const LayoutRect swatch{{rest.min.x + 4, rest.min.y + 4}, {rest.size.y - 8, rest.size.y - 8}};
          pen.Fill(swatch, ColourOf(*col), 3);
          pen.Outline(swatch, kLight, 1.2f, 3);
        } else {
          pen.Fill(rest, IM_COL32(0, 0, 0, 120), 6);
          pen.Words({{rest.min.x + 5, rest.min.y}, {rest.size.x - 10, rest.size.y}}, "stock " + Figure(*item.control, stock),
                    kLight, 16);
        }
        break;
      }
      case OverlayItem::SectionCount: {
        const int n = ChangedCount(w, item.section);
        pen.Fill(r, kAccent, r.size.y / 2);
        pen.Words(r, std::to_string(n) + " changed", kInk, 16, true);
        break;
      }
      case OverlayItem::CopyCode: pen.Button(r, "Copy code"); break;
      case OverlayItem::ApplyCode: pen.Button(r, "Apply"); break;
      case OverlayItem::PasteField: {
        pen.Fill(r, IM_COL32(245, 246, 250, 240), 8);
        pen.Outline(r, editing_ ? kAccent : kOutline, editing_ ? 2.5f : 1.5f, 8);
        const LayoutRect inner{{r.min.x + 10, r.min.y}, {r.size.x - 20, r.size.y}};
        // The hint gives way as soon as editing starts, even with nothing typed, so that the caret
        // can show.
        if (field_.empty() && !editing_) {
          pen.Words(inner, "Paste a build code here", IM_COL32(120, 124, 135, 255), 18);
          break;
        }
        // The end of a long code shows, with the caret after it.
        std::string shown = field_;
        const float px = std::max(pen.S(18), kSmallestText);
        // Drops characters from the front of the copy until the rest fits, leaving 12 units for
        // the caret, and field_ itself stays whole. One byte at a time is enough because the field
        // holds only ASCII.
        while (shown.size() > 1 && pen.font && pen.font->CalcTextSizeA(px, FLT_MAX, 0, shown.c_str()).x > pen.S(inner.size.x - 12))
          shown.erase(0, 1);
        const ImVec2 tl = pen.TopLeft(inner);
        const float y = tl.y + (pen.S(inner.size.y) - px) / 2;
        if (pen.font) list.AddText(pen.font, px, {tl.x, y}, kInk, shown.c_str());
        if (editing_ && pen.font) {
          const float end = tl.x + pen.font->CalcTextSizeA(px, FLT_MAX, 0, shown.c_str()).x + pen.S(2);
          list.AddLine({end, y}, {end, y + px}, kAccent, std::max(1.0f, pen.S(2)));
        }
        break;
      }
      case OverlayItem::Fitment: {
        CarFitment f;
        try {
          // Worked out before anything is painted, so a car that cannot be judged leaves no empty
          // panel behind.
          f = CurrentFitment(w);
        } catch (const GameError&) {
          break;  // a car without arches to judge shows none
        }
        pen.Fill(r, kPanel, 10);
        float top = r.Max().y - 8;
        for (const AxleFitment* axle : {&f.front, &f.rear}) {
          const LayoutRect tag{{r.min.x + 10, top - 22}, {70, 22}};
          pen.Fill(tag, FitColour(axle->fit), 6);
          std::string name(FitName(axle->fit));
          // toupper is undefined for negative values, which a plain char can hold, hence the cast
          // to unsigned char.
          for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
          pen.Words(tag, name, kInk, 16, true);
          // The zero height makes Words start at `top` and wrap downwards; the height it reports
          // sets the next row.
          const float used = pen.Words({{r.min.x + 90, top}, {r.size.x - 100, 0}}, axle->note, kLight, 17, false, true);
          // Rows go down the panel, so top shrinks. A short note takes the minimum of 26 units,
          // while one that wraps to 40 moves the next row down by 46.
          top -= std::max(26.0f, used + 6);
        }
        break;
      }
      case OverlayItem::Status:
        pen.Fill(r, kPanel, 10);
        pen.Words({{r.min.x + 12, r.min.y}, {r.size.x - 24, r.size.y}}, status_, statusError_ ? kError : kLight, 17, false,
                  true);
        break;
    }
  }
}

// Returns true when the overlay took the press. The point is converted to canvas units, in which
// the parts are laid out.
bool WorkshopOverlay::Press(World& world, float x, float y, float windowWidth, float windowHeight) {
  const frontend::UiView view = frontend::ViewForWindow(windowWidth, windowHeight);
  if (view.scale <= 0) return false;
  const Vec2 at = view.ToCanvas({x, y});
  const std::vector<OverlayItem> items = Layout(world);
  const OverlayItem* hit = nullptr;
  // The last match wins, in keeping with Draw, where later parts are painted over earlier ones.
  for (const OverlayItem& item : items)
    if (item.rect.Contains(at)) hit = &item;
  // Runs before the early return, so a press that misses the overlay altogether also ends editing.
  if (!hit || hit->kind != OverlayItem::PasteField) editing_ = false;
  if (!hit) return false;
  switch (hit->kind) {
    case OverlayItem::Dot:
      // A changed control's dot takes it back to stock.
      if (auto w = CurrentWorkshop(world); w && IsChanged(*w, *hit->control)) Reset(world, hit->control->id);
      // The dot of an unchanged control takes the press too, so it does not fall through to what
      // lies beneath.
      return true;
    case OverlayItem::CopyCode: CopyCode(world); return true;
    case OverlayItem::ApplyCode: ApplyCode(world); return true;
    case OverlayItem::PasteField:
      // Must be set before the clipboard is read, because Text refuses input while the field is
      // not being edited.
      editing_ = true;
      // An empty field takes what the clipboard holds, ready to apply.
      if (field_.empty() && SDL_HasClipboardText()) {
        if (char* clip = SDL_GetClipboardText()) {
          Text(clip);
          SDL_free(clip);
        }
      }
      return true;
    // Counts, fitment and status are there to be read only, so a press on them passes on.
    default: return false;
  }
}

// While the field is edited every key is taken, used or not. Otherwise typing a code could set off
// driving keys, and Ctrl+Z would change the car instead of being left to the field.
bool WorkshopOverlay::Key(World& world, const SDL_KeyboardEvent& key) {
  const bool ctrl = (key.keysym.mod & KMOD_CTRL) != 0;
  const bool shift = (key.keysym.mod & KMOD_SHIFT) != 0;
  // Leaving the workshop, or an ad covering it, ends editing the field.
  if (editing_ && !Shown(world)) editing_ = false;
  if (editing_) {
    switch (key.keysym.sym) {
      case SDLK_BACKSPACE:
        // Whole characters: the field holds only what Text took, which is ASCII.
        if (!field_.empty()) field_.pop_back();
        break;
      case SDLK_RETURN:
      case SDLK_KP_ENTER: ApplyCode(world); break;
      case SDLK_ESCAPE: editing_ = false; break;
      // Pasting adds to the end of the field. Without Ctrl nothing happens here, since the typed
      // letter arrives separately as text input.
      case SDLK_v:
        if (ctrl)
          if (char* clip = SDL_GetClipboardText()) {
            Text(clip);
            SDL_free(clip);
          }
        break;
      default: break;
    }
    return true;
  }
  // The shortcuts stand back while one of the scene's own text fields is being edited.
  if (!ctrl || frontend::EditingText(world) || !Shown(world)) return false;
  // Ctrl+Z undoes; Ctrl+Shift+Z and Ctrl+Y both redo.
  if (key.keysym.sym == SDLK_z) Undo(world, !shift);
  else if (key.keysym.sym == SDLK_y) Undo(world, false);
  else return false;
  return true;
}

bool WorkshopOverlay::Text(const char* utf8) {
  if (!editing_ || !utf8) return false;
  // A build code is plain ASCII; spaces and line breaks around a pasted one are dropped.
  for (const char* p = utf8; *p; ++p) {
    // As unsigned, the bytes of non-ASCII characters are 0x80 or more and fail the test below,
    // where a signed char could be negative.
    const unsigned char ch = static_cast<unsigned char>(*p);
    // Keeps 0x21 to 0x7e, so spaces inside a code go as well. Beyond the limit characters are
    // dropped without a message: of a 600 character paste the first 512 remain.
    if (ch > ' ' && ch < 0x7f && field_.size() < kFieldLimit) field_.push_back(static_cast<char>(ch));
  }
  // True even when nothing was kept, because the text was meant for the field and should go
  // nowhere else.
  return true;
}

// Sets the status line and passes a line to say_. `printed` lets the two differ, as when CopyCode
// prints the whole code but shows a short note. An empty `printed` means the same text for both.
void WorkshopOverlay::Show(std::string message, bool error, const std::string& printed) {
  status_ = std::move(message);
  statusError_ = error;
  if (say_) say_(printed.empty() ? status_ : printed);
}

void WorkshopOverlay::Undo(World& world, bool undoing) {
  try {
    WorkshopHistory& h = WorkshopHistory::Of(world);
    // An empty step means that the history has nothing further in that direction, which is
    // reported as a plain message and not as an error.
    auto step = undoing ? h.Undo() : h.Redo();
    const char* what = undoing ? "undo" : "redo";
    if (!step) Show(std::string("nothing to ") + what, false);
    else Show(std::string(what) + ": " + step->Describe(undoing), false);
  } catch (const GameError& e) {
    Show(e.what(), true);
  }
}

void WorkshopOverlay::Reset(World& world, std::string_view what) {
  try {
    // The world's history is handed along with the control's ID, and the count that comes back
    // only words the message.
    const int n = ResetToStock(WorkshopHistory::Of(world), what);
    Show("reset " + std::string(what) + ": " + std::to_string(n) + (n == 1 ? " control" : " controls") + " back to stock",
         false);
  } catch (const GameError& e) {
    Show(e.what(), true);
  }
}

void WorkshopOverlay::CopyCode(World& world) {
  auto w = CurrentWorkshop(world);
  if (!w) return;
  const std::string code = EncodeBuildCode(CurrentBuild(*w));
  // SDL returns 0 on success. The status line only confirms the copy, while the printed line
  // carries the code itself.
  if (SDL_SetClipboardText(code.c_str()) != 0) Show(std::string("build code not copied: ") + SDL_GetError(), true);
  else Show("build code copied to the clipboard", false, "build code copied: " + code);
}

void WorkshopOverlay::ApplyCode(World& world) {
  if (field_.empty()) {
    Show("paste a build code first", true);
    return;
  }
  try {
    const ImportReport r = ImportBuildCode(WorkshopHistory::Of(world), field_);
    std::string line = "build code applied: " + std::to_string(r.applied) + (r.applied == 1 ? " control" : " controls") + " changed";
    if (!r.clamped.empty()) line += ", " + std::to_string(r.clamped.size()) + " brought into range";
    // Reached only after the import succeeded; an exception skips these lines and leaves the field
    // open for editing.
    field_.clear();
    editing_ = false;
    Show(line, false);
  } catch (const BuildCodeError& e) {
    // Nothing was applied; the field keeps the code to fix.
    Show(std::string("build code refused: ") + e.what(), true);
  } catch (const GameError& e) {
    Show(e.what(), true);
  }
}

}  // namespace slammed::desktop
