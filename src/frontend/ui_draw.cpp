// Drawing the scenes' widgets, the banner and the full-screen ads onto an ImGui draw list.
//
// The scenes name their pictures (sprites) rather than ship them, so each picture is drawn from
// its name: button bodies, boxes, highlights, padlocks, arrows, bars, track and car cards, wheel,
// tyre and sound icons. What is drawn depends only on the world and the window size.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "frontend/ui.h"
#include "frontend/ui_layout.h"
#include "frontend/ui_state.h"
#include "platform/ui/color.h"
#include "platform/ui/color_picker.h"
#include "platform/ui/rect.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/widgets.h"

namespace slammed::frontend {
namespace {

// Paints a frame of the scenes' widgets from the world's state. DrawUi sets up a Painter with the
// window's scale, font and clock, finds the widget under the pointer, and hands the visible nodes
// to DrawNode in list order. DrawNode clips to the node and draws its picture, then its control,
// then its label, so later steps cover earlier ones. Banners follow the widgets, and a full-screen
// ad comes last. The drawing helpers work in canvas units with y up, and Painter converts to
// window pixels, so code that writes to the draw list directly must convert its points first.
constexpr float kPi = 3.14159265f;

// The palette: light controls with dark text, an orange accent, dark glassy panels.
constexpr Color kAccent{1.0f, 0.55f, 0.05f, 1};
constexpr Color kAccentLight{1.0f, 0.78f, 0.35f, 1};
constexpr Color kPanel{0.08f, 0.09f, 0.12f, 0.82f};
constexpr Color kTrack{0.18f, 0.19f, 0.23f, 0.92f};
constexpr Color kControlTop{0.98f, 0.98f, 0.99f, 1};
constexpr Color kControlBottom{0.78f, 0.80f, 0.85f, 1};
constexpr Color kOutline{0.10f, 0.11f, 0.14f, 0.9f};

// Used for tinting: white leaves a colour unchanged, and a tint's alpha also fades it.
Color Mul(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
// Scales the alpha already there rather than replacing it, so repeated fades combine.
Color Alpha(Color c, float a) { return {c.r, c.g, c.b, c.a * a}; }
Color Mix(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
// Perceived brightness from 0 to 1 for ordinary colours, weighted towards green. It decides
// whether text or its background counts as dark.
float Luma(Color c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }

// A value that is not finite is turned into 0 first, because clamp lets NaN through and rounding
// it to an integer has no defined result. A channel of 0.5 becomes 128.
ImU32 U32(Color c) {
  auto ch = [](float v) { return static_cast<int>(std::lround(std::clamp(std::isfinite(v) ? v : 0.0f, 0.0f, 1.0f) * 255)); };
  return IM_COL32(ch(c.r), ch(c.g), ch(c.b), ch(c.a));
}

// A stable small number from a name, for the colours of pictures that only have a name.
std::uint32_t NameHash(std::string_view s) {
  // The 32-bit FNV-1a hash: xor each byte, then multiply, with unsigned overflow wrapping as
  // intended. The same name thus keeps its colours from run to run.
  std::uint32_t h = 2166136261u;
  for (char c : s) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  return h;
}

// The number at the end of a name ("Oficina/Roda3" -> 3), or -1.
int TrailingNumber(std::string_view s) {
  std::size_t i = s.size();
  while (i > 0 && s[i - 1] >= '0' && s[i - 1] <= '9') --i;
  // No digits at all, or more than four, gives -1. The limit keeps the sum below at most 9999,
  // well clear of overflow.
  if (i == s.size() || s.size() - i > 4) return -1;
  int n = 0;
  for (std::size_t k = i; k < s.size(); ++k) n = n * 10 + (s[k] - '0');
  return n;
}

// Carries what the drawing helpers share. DrawNode works on its own copy, so a changed `fade`
// lasts for one node only.
struct Painter {
  ImDrawList& dl;
  UiView view;
  ImFont* font;
  double time;
  float fade = 1;  // alpha of the control being drawn (dimmed when not interactable)

  float S(float canvasUnits) const { return canvasUnits * view.scale; }
  ImVec2 P(Vec2 canvas) const {
    Vec2 w = view.ToWindow(canvas);
    return {w.x, w.y};
  }
  // Window corners of a canvas rectangle: top left, bottom right.
  ImVec2 TopLeft(const LayoutRect& r) const { return P({r.min.x, r.Max().y}); }
  ImVec2 BottomRight(const LayoutRect& r) const { return P({r.Max().x, r.min.y}); }
  // Colours that go through here are dimmed with a disabled control. Code that calls U32 directly
  // is not affected by `fade`.
  ImU32 C(Color c) const { return U32(Alpha(c, fade)); }

  void Fill(const LayoutRect& r, Color c, float rounding = 0) const {
    dl.AddRectFilled(TopLeft(r), BottomRight(r), C(c), S(rounding));
  }
  void Outline(const LayoutRect& r, Color c, float thickness, float rounding = 0) const {
    // Lines are kept at least one pixel thick, so outlines survive in a small window.
    dl.AddRect(TopLeft(r), BottomRight(r), C(c), S(rounding), 0, std::max(1.0f, S(thickness)));
  }
  void Gradient(const LayoutRect& r, Color top, Color bottom) const {
    // ImGui takes the corner colours clockwise from the top left, hence top, top, bottom, bottom.
    // The horizontal version needs left, right, right, left.
    dl.AddRectFilledMultiColor(TopLeft(r), BottomRight(r), C(top), C(top), C(bottom), C(bottom));
  }
  void HGradient(const LayoutRect& r, Color left, Color right) const {
    dl.AddRectFilledMultiColor(TopLeft(r), BottomRight(r), C(left), C(right), C(right), C(left));
  }
  // A segment count of 0 lets ImGui choose one to suit the radius.
  void Circle(Vec2 c, float radius, Color col) const { dl.AddCircleFilled(P(c), S(radius), C(col), 0); }
  void Ring(Vec2 c, float radius, Color col, float thickness) const {
    dl.AddCircle(P(c), S(radius), C(col), 0, std::max(1.0f, S(thickness)));
  }
  void Triangle(Vec2 a, Vec2 b, Vec2 c, Color col) const { dl.AddTriangleFilled(P(a), P(b), P(c), C(col)); }
  void Line(Vec2 a, Vec2 b, Color col, float thickness) const {
    dl.AddLine(P(a), P(b), C(col), std::max(1.0f, S(thickness)));
  }
};

// The inset is capped at half of each side, so the size cannot go negative: 10 by 4 inset by 3
// gives 4 by 0. A negative d grows the rectangle, which the glow and the editing outline use.
LayoutRect Inset(const LayoutRect& r, float d) {
  float dx = std::min(d, r.size.x / 2), dy = std::min(d, r.size.y / 2);
  return {{r.min.x + dx, r.min.y + dy}, {r.size.x - 2 * dx, r.size.y - 2 * dy}};
}
Vec2 Centre(const LayoutRect& r) { return {r.min.x + r.size.x / 2, r.min.y + r.size.y / 2}; }
// Thirty percent of the shorter side up to a limit: 100 by 30 gives 9, and 100 by 60 gives the
// default limit of 12.
float Rounding(const LayoutRect& r, float most = 12) { return std::min(most, std::min(r.size.x, r.size.y) * 0.3f); }

// ---- text ----

enum class Align { Centre, Left };

// Text fitted to the rectangle: shrunk to fit its width, or wrapped onto lines when shrinking
// would make it too small to read. Returns the canvas x where the last line ends.
float DrawText(const Painter& p, const LayoutRect& r, std::string_view text, Color color, Align align,
              bool halo, float largest = 30) {
  const float pad = std::min(8.0f, r.size.x * 0.06f);
  // Also the answer when nothing is drawn, so the cursor of an empty field has a sensible place to
  // stand.
  float lastEnd = align == Align::Centre ? r.min.x + r.size.x / 2 : r.min.x + pad;
  if (text.empty() || !p.font || r.size.x <= 0 || r.size.y <= 0 || p.view.scale <= 0) return lastEnd;
  const float avail = std::max(1.0f, r.size.x - 2 * pad);
  // The preferred size is 55% of the height, so a box 40 high asks for 22. Taking the lower bound
  // as the smaller of 9 and `largest` keeps the clamp's limits in order.
  float size = std::clamp(r.size.y * 0.55f, std::min(9.0f, largest), largest);
  auto measure = [&](float sz, const char* b, const char* e) {
    // Measured at the real pixel size and then divided back to canvas units, so the fit agrees
    // with what is drawn at the current scale.
    return p.font->CalcTextSizeA(p.S(sz), FLT_MAX, 0, b, e).x / p.view.scale;
  };
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  // Split at explicit line breaks, then wrap each line that does not fit.
  std::vector<std::pair<const char*, const char*>> lines;
  for (const char* s = begin;;) {
    const char* nl = std::find(s, end, '\n');
    lines.emplace_back(s, nl);
    // The test comes after the line is stored, so text ending in a line break yields a final empty
    // line.
    if (nl == end) break;
    s = nl + 1;
  }
  // Shrink to fit down to 60% of the preferred size; past that, wrap at spaces at that size, and
  // shrink a single word that still does not fit rather than break it.
  float widest = 0;
  for (auto& [b, e] : lines) widest = std::max(widest, measure(size, b, e));
  // For a preferred size of 22 the floor is 13.2. It does not go under 11 unless the preferred
  // size is already smaller.
  const float smallest = std::min(size, std::max(11.0f, size * 0.6f));
  if (widest > avail) size = std::max(size * avail / widest * 0.98f, smallest);
  std::vector<std::pair<const char*, const char*>> wrapped;
  float widestWord = 0;
  for (auto& [b, e] : lines) {
    const char* s = b;
    while (s < e) {
      // ImGui expects a scale relative to the font's own size here, not a size in pixels.
      const char* cut = p.font->CalcWordWrapPositionA(p.S(size) / p.font->FontSize, s, e, p.S(avail));
      // Never inside a word: carry on to the next space.
      if (cut < e && cut > s && cut[-1] != ' ' && *cut != ' ') {
        const char* space = std::find(cut, e, ' ');
        // Looks back for the start of the word that was cut. If the line holds an earlier word,
        // the whole cut word moves to the next line; if it is the line's first word, it is kept
        // whole and overflows for now.
        const char* back = cut;
        while (back > s && back[-1] != ' ') --back;
        cut = back > s ? back : space;
      }
      // Ensures progress: a cut at or before s would repeat this loop forever, so at least one
      // character is taken, and then the rest of its word.
      if (cut <= s) cut = std::find(s + 1, e, ' ');
      const char* lineEnd = cut;
      while (lineEnd > s && lineEnd[-1] == ' ') --lineEnd;
      wrapped.emplace_back(s, lineEnd);
      widestWord = std::max(widestWord, measure(size, s, lineEnd));
      s = cut;
      while (s < e && *s == ' ') ++s;
    }
    // The loop above adds nothing for an empty line, so it is added here and a blank line keeps
    // its height.
    if (b == e) wrapped.emplace_back(b, e);
  }
  // The last resort for a single word wider than the box. This may go below the floor, and it
  // shrinks all the lines together so they stay equal in size.
  if (widestWord > avail) size *= avail / widestWord;
  const float lineHeight = size * 1.15f;
  const float total = lineHeight * static_cast<float>(wrapped.size());
  // Centres the block of lines with y up. Two lines of size 20 are 23 high each, so the first one
  // starts 23 above the middle.
  float top = r.min.y + r.size.y / 2 + total / 2;  // canvas y of the first line's top
  // The halo takes the opposite brightness to the text, so one of the two stands out on whatever
  // lies behind.
  Color back = Luma(color) < 0.5f ? Color{1, 1, 1, 0.55f} : Color{0, 0, 0, 0.55f};
  for (auto& [b, e] : wrapped) {
    float w = measure(size, b, e);
    float x = align == Align::Centre ? r.min.x + (r.size.x - w) / 2 : r.min.x + pad;
    // The extra 15% of line height is split evenly above and below the letters.
    ImVec2 at = p.P({x, top - (lineHeight - size) / 2});
    if (halo) {
      float o = std::max(1.0f, p.S(1.2f));
      p.dl.AddText(p.font, p.S(size), {at.x + o, at.y + o}, p.C(back), b, e);
    }
    p.dl.AddText(p.font, p.S(size), at, p.C(color), b, e);
    top -= lineHeight;
    // Overwritten for each line, so the caller gets the end of the last one, which is where
    // DrawInputField puts its cursor.
    lastEnd = x + w;
  }
  return lastEnd;
}

// ---- pictures by name ----

void DrawButtonBody(const Painter& p, const LayoutRect& r, Color tint, bool hovered, bool pressed) {
  float round = Rounding(r);
  // A pressed button drops by 1.5 units. DrawNode moves the label by the same amount, so the two
  // must be changed together.
  LayoutRect body = pressed ? LayoutRect{{r.min.x, r.min.y - 1.5f}, r.size} : r;
  p.Fill({{body.min.x + 2, body.min.y - 3}, body.size}, {0, 0, 0, 0.35f}, round);  // drop shadow
  Color top = Mul(kControlTop, tint), bottom = Mul(kControlBottom, tint);
  if (pressed) std::swap(top, bottom);
  if (hovered) top = Mix(top, kAccentLight, 0.35f);
  p.Fill(body, bottom, round);
  // ImGui's multi-colour rectangle has no rounded corners, so the shading is made of two rounded
  // fills, with the upper 55% laid over the full body.
  p.Fill({{body.min.x, body.min.y + body.size.y * 0.45f}, {body.size.x, body.size.y * 0.55f}}, top, round);
  p.Outline(body, hovered ? kAccent : kOutline, hovered ? 2.5f : 1.5f, round);
}

void DrawPadlock(const Painter& p, const LayoutRect& r, Color tint) {
  float side = std::min(r.size.x, r.size.y);
  Vec2 c = Centre(r);
  LayoutRect body{{c.x - side * 0.36f, c.y - side * 0.42f}, {side * 0.72f, side * 0.52f}};
  Color gold = Mul({0.98f, 0.78f, 0.22f, 1}, tint), dark = Mul({0.45f, 0.30f, 0.05f, 1}, tint);
  // Shackle: a thick arch above the body.
  float radius = side * 0.22f, thick = side * 0.09f;
  Vec2 arch{c.x, body.Max().y};
  const int n = 18;
  // Nineteen points for the arc from i = 0 to 18, plus one for each foot of the shackle.
  ImVec2 pts[n + 3];
  pts[0] = p.P({arch.x - radius, arch.y});
  for (int i = 0; i <= n; ++i) {
    float a = kPi * static_cast<float>(i) / n;
    // The minus on the cosine makes the arc run from left to right, joining the left foot stored
    // first to the right foot stored last.
    pts[i + 1] = p.P({arch.x - radius * std::cos(a), arch.y + side * 0.08f + radius * std::sin(a)});
  }
  pts[n + 2] = p.P({arch.x + radius, arch.y});
  p.dl.AddPolyline(pts, n + 3, p.C({0.72f, 0.74f, 0.78f, 1}), 0, std::max(1.0f, p.S(thick)));
  p.Fill({{body.min.x + 2, body.min.y - 3}, body.size}, {0, 0, 0, 0.35f}, side * 0.08f);
  p.Fill(body, dark, side * 0.08f);
  // The dark body drawn just before shows round this smaller one as its border.
  p.Fill(Inset(body, side * 0.035f), gold, side * 0.06f);
  // Keyhole.
  p.Circle({c.x, body.min.y + body.size.y * 0.6f}, side * 0.07f, dark);
  p.Triangle({c.x, body.min.y + body.size.y * 0.62f}, {c.x - side * 0.05f, body.min.y + body.size.y * 0.2f},
             {c.x + side * 0.05f, body.min.y + body.size.y * 0.2f}, dark);
}

void DrawArrow(const Painter& p, const LayoutRect& r, bool right, Color tint) {
  float side = std::min(r.size.x, r.size.y) * 0.8f;
  Vec2 c = Centre(r);
  float dir = right ? 1.0f : -1.0f;
  Color col = Mul(kAccent, tint);
  Vec2 tip{c.x + dir * side * 0.35f, c.y}, a{c.x - dir * side * 0.25f, c.y + side * 0.4f},
      b{c.x - dir * side * 0.25f, c.y - side * 0.4f};
  p.Triangle({tip.x + 2, tip.y - 2}, {a.x + 2, a.y - 2}, {b.x + 2, b.y - 2}, {0, 0, 0, 0.4f});
  // The last two corners are swapped so that both arrows wind the same way, which ImGui's smoothed
  // edges depend on.
  if (right) p.Triangle(tip, b, a, col);
  else p.Triangle(tip, a, b, col);
}

// The strength swings between half and full about every 1.6 seconds. Three faint outlines, 1.5, 3
// and 4.5 units outside the frame, build up the soft edge under the sharp one.
void DrawHighlight(const Painter& p, const LayoutRect& r, Color tint) {
  // A pulsing glow around what is selected.
  float pulse = 0.75f + 0.25f * static_cast<float>(std::sin(p.time * 4.0));
  Color glow = Mul(kAccent, tint);
  float round = Rounding(r, 16);
  for (int i = 3; i >= 1; --i)
    p.Outline(Inset(r, -1.5f * static_cast<float>(i)), Alpha(glow, 0.18f * pulse), 3.0f, round + 2.0f * static_cast<float>(i));
  p.Outline(r, Alpha(glow, pulse), 3.5f, round);
}

void DrawBar(const Painter& p, const LayoutRect& r, float fill, Color tint) {
  float round = std::min(r.size.y / 2, 10.0f);
  p.Fill(r, kTrack, round);
  // A fill that is not finite counts as empty, and the rest is held to 0 to 1.
  fill = std::clamp(std::isfinite(fill) ? fill : 0.0f, 0.0f, 1.0f);
  if (fill > 0) {
    LayoutRect f = Inset(r, 3);
    // The fraction applies to the width inside the 3 unit border: a bar 106 wide at 0.25 shows 25
    // of its 100.
    f.size.x *= fill;
    p.Fill(f, Mul(kAccent, tint), std::min(f.size.y / 2, 8.0f));
    p.Fill({{f.min.x, f.min.y + f.size.y * 0.5f}, {f.size.x, f.size.y * 0.5f}}, Alpha(Mul(kAccentLight, tint), 0.5f),
           std::min(f.size.y / 4, 4.0f));
  }
  p.Outline(r, {1, 1, 1, 0.25f}, 1, round);
}

// A track preview: sky, hills and a road running into the distance, coloured by the track's name.
void DrawTrackCard(const Painter& p, const LayoutRect& r, std::string_view name, Color tint) {
  std::uint32_t h = NameHash(name);
  // Skies from dawn yellow to blue, grounds from green to dry brown.
  float t = static_cast<float>(h % 1000) / 1000.0f;
  // The hue runs from 0.12 to 0.59 as t grows, while the ground's hue below runs the other way,
  // from 0.30 down to 0.08.
  Color sky = Mul(HsvToRgb({0.12f + 0.47f * t, 0.35f, 0.95f}), tint);
  Color ground = Mul(HsvToRgb({0.08f + 0.22f * (1 - t), 0.5f, 0.5f}), tint);
  float horizon = r.min.y + r.size.y * 0.45f;
  p.Gradient({{r.min.x, horizon}, {r.size.x, r.Max().y - horizon}}, sky, Mix(sky, {1, 1, 1, 1}, 0.5f));
  p.Fill({r.min, {r.size.x, horizon - r.min.y}}, ground);
  // Hills.
  for (int i = 0; i < 3; ++i) {
    // Different bits of the hash shift each hill by 0 to 19 units, so names give different
    // skylines. The outer hills can pass the card's edge, and DrawPicture's clip cuts them off
    // there.
    float cx = r.min.x + r.size.x * (0.2f + 0.3f * static_cast<float>(i)) + static_cast<float>((h >> (i * 4)) % 20);
    float w = r.size.x * 0.28f, ht = r.size.y * (0.12f + 0.05f * static_cast<float>((h >> (i * 3)) % 3));
    p.Triangle({cx - w, horizon}, {cx, horizon + ht}, {cx + w, horizon}, Mix(ground, sky, 0.45f));
  }
  // The road.
  Vec2 c{r.min.x + r.size.x / 2, horizon};
  // Widens from 4% of the card at the horizon to 64% at the bottom, which gives the impression of
  // depth.
  p.dl.AddQuadFilled(p.P({c.x - r.size.x * 0.02f, c.y}), p.P({c.x + r.size.x * 0.02f, c.y}),
                     p.P({c.x + r.size.x * 0.32f, r.min.y}), p.P({c.x - r.size.x * 0.32f, r.min.y}),
                     p.C({0.22f, 0.22f, 0.25f, 1}));
  for (int i = 0; i < 4; ++i) {
    // Here 0 is the horizon and 1 the bottom edge. The first dash spans 0.05 to 0.17 and the last
    // 0.80 to 0.92, each getting wider as it comes nearer.
    float t0 = static_cast<float>(i) / 4 + 0.05f, t1 = t0 + 0.12f;
    auto y = [&](float t) { return c.y - (c.y - r.min.y) * t; };
    auto w = [&](float t) { return r.size.x * (0.002f + 0.01f * t); };
    p.dl.AddQuadFilled(p.P({c.x - w(t0), y(t0)}), p.P({c.x + w(t0), y(t0)}), p.P({c.x + w(t1), y(t1)}),
                       p.P({c.x - w(t1), y(t1)}), p.C({0.95f, 0.9f, 0.6f, 1}));
  }
  p.Outline(r, {0, 0, 0, 0.6f}, 2);
}

// A car card: a side view of a lowered car in a colour from its name.
void DrawCarCard(const Painter& p, const LayoutRect& r, std::string_view name, Color tint) {
  std::uint32_t h = NameHash(name);
  Color paint = Mul(HsvToRgb({static_cast<float>(h % 360) / 360.0f, 0.75f, 0.85f}), tint);
  p.Gradient(Inset(r, 4), {0.28f, 0.30f, 0.36f, 1}, {0.12f, 0.13f, 0.16f, 1});
  Vec2 c = Centre(r);
  // Limited by both sides of the card so the car keeps its proportions: 200 by 100 gives min(160,
  // 190) = 160, with a height unit of 35.2.
  float w = std::min(r.size.x * 0.8f, r.size.y * 1.9f), ht = w * 0.22f;
  float base = c.y - ht * 0.5f;
  p.Fill({{c.x - w / 2, base}, {w, ht * 0.55f}}, paint, ht * 0.2f);                           // body
  p.Fill({{c.x - w * 0.26f, base + ht * 0.5f}, {w * 0.48f, ht * 0.45f}}, Mix(paint, {0, 0, 0, 1}, 0.2f), ht * 0.25f);  // cabin
  p.Fill({{c.x - w * 0.22f, base + ht * 0.58f}, {w * 0.4f, ht * 0.3f}}, {0.55f, 0.7f, 0.85f, 1}, ht * 0.15f);  // glass
  for (float x : {c.x - w * 0.3f, c.x + w * 0.3f}) {
    p.Circle({x, base}, ht * 0.32f, {0.08f, 0.08f, 0.09f, 1});
    p.Circle({x, base}, ht * 0.18f, {0.75f, 0.77f, 0.8f, 1});
  }
  p.Fill({{c.x + w * 0.44f, base + ht * 0.3f}, {w * 0.05f, ht * 0.12f}}, {1, 0.95f, 0.7f, 1});  // headlight
}

// A rim seen from the front, with one spoke more per design number.
void DrawWheelIcon(const Painter& p, const LayoutRect& r, int design, Color tint) {
  Vec2 c = Centre(r);
  float radius = std::min(r.size.x, r.size.y) * 0.42f;
  p.Circle(c, radius, Mul({0.1f, 0.1f, 0.11f, 1}, tint));
  p.Circle(c, radius * 0.72f, Mul({0.78f, 0.8f, 0.84f, 1}, tint));
  p.Circle(c, radius * 0.6f, Mul({0.3f, 0.32f, 0.36f, 1}, tint));
  // Between 3 and 10 spokes: design 3 has 6, and design 8 starts again at 3. A name without a
  // number gives -1, which counts as 0.
  int spokes = 3 + std::max(0, design) % 8;
  for (int i = 0; i < spokes; ++i) {
    float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(spokes);
    p.Line(c, {c.x + radius * 0.66f * std::cos(a), c.y + radius * 0.66f * std::sin(a)},
           Mul({0.85f, 0.87f, 0.9f, 1}, tint), radius * 0.12f);
  }
  p.Circle(c, radius * 0.14f, Mul({0.6f, 0.62f, 0.66f, 1}, tint));
}

// A tyre in profile, the sidewall thinner for larger numbers (lower profiles).
void DrawTyreIcon(const Painter& p, const LayoutRect& r, int size, Color tint) {
  Vec2 c = Centre(r);
  float radius = std::min(r.size.x, r.size.y) * 0.42f;
  // The rim grows from 45% to 87% of the radius. Size 4 gives 59%, and a missing number is drawn
  // as size 0.
  float rim = radius * (0.45f + 0.035f * static_cast<float>(std::clamp(size, 0, 12)));
  p.Circle(c, radius, Mul({0.1f, 0.1f, 0.11f, 1}, tint));
  p.Ring(c, radius * 0.9f, {0.25f, 0.25f, 0.27f, 1}, 1.5f);
  p.Circle(c, rim, Mul({0.8f, 0.82f, 0.86f, 1}, tint));
  p.Circle(c, rim * 0.35f, Mul({0.4f, 0.42f, 0.45f, 1}, tint));
}

// A speaker with one sound wave more per engine note.
void DrawSoundIcon(const Painter& p, const LayoutRect& r, int note, Color tint) {
  Vec2 c = Centre(r);
  float s = std::min(r.size.x, r.size.y) * 0.4f;
  Color col = Mul({0.92f, 0.93f, 0.96f, 1}, tint);
  p.Fill({{c.x - s * 0.9f, c.y - s * 0.25f}, {s * 0.35f, s * 0.5f}}, col);
  p.Triangle({c.x - s * 0.55f, c.y + s * 0.25f}, {c.x - s * 0.1f, c.y + s * 0.7f}, {c.x - s * 0.1f, c.y - s * 0.7f}, col);
  // Together with the triangle above this fills the four-sided cone, narrow at the box and wide at
  // the front.
  p.Triangle({c.x - s * 0.55f, c.y + s * 0.25f}, {c.x - s * 0.1f, c.y - s * 0.7f}, {c.x - s * 0.55f, c.y - s * 0.25f}, col);
  // Note 0 already has one wave and note 4 or higher has five. A missing number is drawn like note
  // 0.
  for (int i = 0; i <= std::clamp(note, 0, 4); ++i) {
    float rad = s * (0.35f + 0.22f * static_cast<float>(i));
    const int n = 12;
    ImVec2 pts[n + 1];
    for (int k = 0; k <= n; ++k) {
      // Each wave is an arc of 1.6 radians, about 92 degrees, centred on the direction the cone
      // faces.
      float a = -0.8f + 1.6f * static_cast<float>(k) / n;
      pts[k] = p.P({c.x + rad * std::cos(a), c.y + rad * std::sin(a)});
    }
    p.dl.AddPolyline(pts, n + 1, p.C(Mul(kAccent, tint)), 0, std::max(1.0f, p.S(s * 0.08f)));
  }
}

void DrawPedal(const Painter& p, const LayoutRect& r, bool pressed, Color tint) {
  Vec2 c = Centre(r);
  float w = std::min(r.size.x, r.size.y) * 0.55f, ht = w * 1.3f;
  // A pressed pedal sits 4 units lower, and its shadow and ridges follow because they are placed
  // from this rectangle.
  LayoutRect pad{{c.x - w / 2, c.y - ht / 2 - (pressed ? 4.0f : 0.0f)}, {w, ht}};
  p.Fill({{pad.min.x + 3, pad.min.y - 4}, pad.size}, {0, 0, 0, 0.4f}, w * 0.15f);
  p.Fill(pad, Mul({0.25f, 0.26f, 0.3f, 1}, tint), w * 0.15f);
  for (int i = 0; i < 5; ++i) {
    float y = pad.min.y + ht * (0.15f + 0.17f * static_cast<float>(i));
    p.Fill({{pad.min.x + w * 0.15f, y}, {w * 0.7f, ht * 0.06f}}, Mul({0.55f, 0.57f, 0.62f, 1}, tint), 2);
  }
  p.Outline(pad, pressed ? kAccent : kOutline, 2, w * 0.15f);
}

// A cross-promotion tile: a colour from the name and its number.
void DrawPromoTile(const Painter& p, const LayoutRect& r, std::string_view name, Color tint) {
  std::uint32_t h = NameHash(name);
  Color a = Mul(HsvToRgb({static_cast<float>(h % 360) / 360.0f, 0.7f, 0.9f}), tint);
  p.Gradient(r, a, Mix(a, {0, 0, 0, 1}, 0.45f));
  p.Outline(r, {1, 1, 1, 0.5f}, 1.5f, 6);
}

// Chooses a drawing by the sprite's name, with whole names tested first, then folders, then a
// plain card for the rest. The first match returns, so a new special case has to stand before the
// folder that would catch it.
void DrawPicture(const Painter& p, const LayoutRect& r, const Image& img, bool hovered, bool pressed) {
  const std::string& name = img.sprite.name;
  Color tint = img.color;
  std::string_view folder, leaf = name;
  // Splits at the first slash. Without one, the folder stays empty and the leaf is the whole name,
  // so none of the folder cases apply.
  if (auto slash = name.find('/'); slash != std::string::npos) {
    folder = std::string_view(name).substr(0, slash);
    leaf = std::string_view(name).substr(slash + 1);
  }
  if (name.empty() || name == "UI/Branco" || name == "HUD/Fade") return p.Fill(r, tint);
  if (name == "UI/Botao") return DrawButtonBody(p, r, tint, hovered, pressed);
  if (name == "UI/Caixa") return DrawButtonBody(p, r, Mul(tint, {0.95f, 0.96f, 1, 1}), hovered, pressed);
  if (name == "UI/Campo") {
    p.Fill(r, Mul({0.97f, 0.97f, 0.98f, 0.95f}, tint), 6);
    return p.Outline(r, hovered ? kAccent : kOutline, 2, 6);
  }
  if (name == "UI/Selecao") return DrawHighlight(p, r, tint);
  if (name == "UI/Cadeado") return DrawPadlock(p, r, tint);
  if (name == "UI/SetaDireita") return DrawArrow(p, r, true, tint);
  if (name == "UI/SetaEsquerda") return DrawArrow(p, r, false, tint);
  if (name == "UI/Barra") return DrawBar(p, r, img.fillAmount, tint);
  if (name == "UI/Moldura") return p.Outline(r, Mul({1, 1, 1, 0.85f}, tint), 3, Rounding(r));
  if (name == "UI/FundoLoading") return p.Gradient(r, Mul({0.10f, 0.11f, 0.16f, 1}, tint), Mul({0.02f, 0.02f, 0.04f, 1}, tint));
  if (name == "UI/Painel" || name == "UI/Popup" || name == "HUD/Painel" || name == "UI/FundoFps") {
    p.Fill(r, Mul(kPanel, tint), Rounding(r, 14));
    return p.Outline(r, {1, 1, 1, 0.18f}, 1.5f, Rounding(r, 14));
  }
  if (name == "HUD/Logo") {
    p.Fill(r, Mul(kPanel, tint), Rounding(r));
    DrawText(p, Inset(r, 4), "SLAMMED", Mul(kAccent, tint), Align::Centre, false);
    return;
  }
  if (folder == "Fundos") {
    // The menu's backdrop: the track's colours at the screen's edges, leaving the car in view.
    std::uint32_t h = NameHash(leaf);
    Color c = Mul(HsvToRgb({static_cast<float>(h % 360) / 360.0f, 0.5f, 0.35f}, 1), tint);
    float band = r.size.y * 0.22f;
    // Two bands, each 22% of the height, fade to nothing towards the middle, so the centre of the
    // screen is left untouched.
    p.Gradient({{r.min.x, r.Max().y - band}, {r.size.x, band}}, Alpha(c, 0.9f), Alpha(c, 0));
    p.Gradient({r.min, {r.size.x, band}}, Alpha(c, 0), Alpha(c, 0.9f));
    return;
  }
  if (folder == "Pistas" || folder == "Garagem") {
    // Keeps the scenery of a card inside its frame. Both cards are drawn before the matching pop,
    // so neither branch may return early.
    p.dl.PushClipRect(p.TopLeft(r), p.BottomRight(r), true);
    if (folder == "Pistas") DrawTrackCard(p, r, leaf, tint);
    else DrawCarCard(p, r, leaf, tint);
    return p.dl.PopClipRect();
  }
  if (folder == "NossosJogos") return DrawPromoTile(p, r, leaf, tint);
  if (folder == "Oficina") {
    // Gives -1 when there is no number, which the icon functions below accept. A leaf that matches
    // none of them falls through to the plain card.
    int n = TrailingNumber(leaf);
    if (leaf.starts_with("Roda")) return DrawWheelIcon(p, r, n, tint);
    if (leaf.starts_with("Pneu")) return DrawTyreIcon(p, r, n, tint);
    if (leaf.starts_with("Ronco")) return DrawSoundIcon(p, r, n, tint);
    if (leaf == "Pedal") return DrawPedal(p, r, pressed, tint);
  }
  // A picture without a drawing of its own: a tinted card.
  p.Fill(r, Mul({0.85f, 0.86f, 0.9f, 0.9f}, tint), Rounding(r));
}

// ---- controls ----

// The colour picker a slider belongs to, and which channel it sets.
const ColorPickerWidget* PickerOf(const Slider& s, ColorChannel& channel) {
  // Climbs from the slider's parent to the nearest picker. That picker alone decides: if it does
  // not link to this slider the answer is null, even when another picker sits higher up.
  for (GameObject* o = s.gameObject().Parent(); o; o = o->Parent()) {
    auto* picker = o->GetComponent<ColorPickerWidget>();
    if (!picker) continue;
    const std::pair<const Ref<Slider>*, ColorChannel> links[] = {
        {&picker->hueSlider, ColorChannel::H},   {&picker->saturationSlider, ColorChannel::S},
        {&picker->valueSlider, ColorChannel::V}, {&picker->redSlider, ColorChannel::R},
        {&picker->greenSlider, ColorChannel::G}, {&picker->blueSlider, ColorChannel::B},
        {&picker->alphaSlider, ColorChannel::A}};
    for (auto& [ref, ch] : links)
      if (ref->get() == &s) {
        // Written only on a match, so `channel` means something only when the result is not null.
        channel = ch;
        return picker;
      }
    return nullptr;
  }
  return nullptr;
}

// The track of a colour slider shows what its channel does to the picker's colour.
void DrawColourTrack(const Painter& p, const LayoutRect& track, const ColorPickerWidget& picker, ColorChannel ch) {
  HsvColor hsv = picker.Hsv();
  Color c = picker.CurrentColor();
  // Makes the colour tracks solid however transparent the picked colour is. The alpha channel sets
  // its own alpha from t.
  c.a = 1;
  // The picker's colour with one channel replaced by t, which is what the slider would select at
  // that point.
  auto at = [&](float t) -> Color {
    switch (ch) {
      case ColorChannel::H: return HsvToRgb({t, 1, 1});
      case ColorChannel::S: return HsvToRgb({hsv.h, t, hsv.v});
      case ColorChannel::V: return HsvToRgb({hsv.h, hsv.s, t});
      case ColorChannel::R: return {t, c.g, c.b, 1};
      case ColorChannel::G: return {c.r, t, c.b, 1};
      case ColorChannel::B: return {c.r, c.g, t, 1};
      case ColorChannel::A: return {c.r, c.g, c.b, t};
    }
    return c;
  };
  if (ch == ColorChannel::A) {  // a checkerboard shows through the transparent end
    // Two rows of squares fill the height, and the last column is trimmed to the track's end: a
    // track 45 by 20 has five columns, the last one 5 wide.
    float cell = track.size.y / 2;
    int cols = static_cast<int>(std::ceil(track.size.x / cell));
    for (int i = 0; i < cols; ++i)
      for (int j = 0; j < 2; ++j) {
        LayoutRect q{{track.min.x + cell * static_cast<float>(i), track.min.y + cell * static_cast<float>(j)},
                     {std::min(cell, track.Max().x - (track.min.x + cell * static_cast<float>(i))), cell}};
        p.Fill(q, (i + j) % 2 ? Color{0.85f, 0.85f, 0.85f, 1} : Color{0.55f, 0.55f, 0.55f, 1});
      }
  }
  // A gradient blends red, green and blue in straight lines. Full hue does that only within each
  // sixth of the circle, so it needs six pieces, while the other channels are straight from end to
  // end.
  const int segments = ch == ColorChannel::H ? 6 : 1;
  for (int i = 0; i < segments; ++i) {
    float t0 = static_cast<float>(i) / segments, t1 = static_cast<float>(i + 1) / segments;
    p.HGradient({{track.min.x + track.size.x * t0, track.min.y}, {track.size.x * (t1 - t0), track.size.y}}, at(t0), at(t1));
  }
  p.Outline(track, kOutline, 1.5f, 3);
}

void DrawSlider(const Painter& p, const LayoutRect& r, const Slider& s, bool hovered, bool pressed) {
  bool horizontal = s.direction == SliderDirection::LeftToRight || s.direction == SliderDirection::RightToLeft;
  float t = s.NormalizedValue();
  // From here on t is a position measured from the left or the bottom, so reversed directions flip
  // it: a value of 0.2 is drawn at 0.8.
  if (s.direction == SliderDirection::RightToLeft || s.direction == SliderDirection::TopToBottom) t = 1 - t;
  float along = horizontal ? r.size.x : r.size.y, across = horizontal ? r.size.y : r.size.x;
  float knob = std::min(across * 0.45f, 15.0f);
  ColorChannel ch{};
  const ColorPickerWidget* picker = PickerOf(s, ch);
  float thick = picker ? std::min(across * 0.6f, 20.0f) : std::min(across * 0.3f, 9.0f);
  // Shortens the track at both ends so the resting knob stays within the widget. Half the length
  // is the most it takes, so the track's length cannot go negative.
  float margin = std::min(knob, along / 2);
  LayoutRect track = horizontal
                         ? LayoutRect{{r.min.x + margin, r.min.y + (r.size.y - thick) / 2}, {r.size.x - 2 * margin, thick}}
                         : LayoutRect{{r.min.x + (r.size.x - thick) / 2, r.min.y + margin}, {thick, r.size.y - 2 * margin}};
  Vec2 handle = horizontal ? Vec2{track.min.x + track.size.x * t, r.min.y + r.size.y / 2}
                           : Vec2{r.min.x + r.size.x / 2, track.min.y + track.size.y * t};
  Color knobFill{0.97f, 0.97f, 0.98f, 1};
  if (picker) {
    DrawColourTrack(p, track, *picker, ch);
    Color c = picker->CurrentColor();
    // The knob shows the picked colour without its alpha, so it stays visible over a transparent
    // choice.
    knobFill = {c.r, c.g, c.b, 1};
  } else {
    p.Fill(track, kTrack, thick / 2);
    LayoutRect fill = track;
    if (horizontal) {
      fill.size.x = handle.x - track.min.x;
      // For reversed directions the filled part grows from the far end, so it runs from the knob
      // to the right edge, or to the top for the vertical case.
      if (s.direction == SliderDirection::RightToLeft) fill = {{handle.x, track.min.y}, {track.Max().x - handle.x, track.size.y}};
    } else {
      fill.size.y = handle.y - track.min.y;
      if (s.direction == SliderDirection::TopToBottom) fill = {{track.min.x, handle.y}, {track.size.x, track.Max().y - handle.y}};
    }
    p.Fill(fill, kAccent, thick / 2);
  }
  float radius = knob * (pressed ? 1.15f : 1.0f);
  p.Circle({handle.x + 1.5f, handle.y - 2}, radius, {0, 0, 0, 0.35f});
  p.Circle(handle, radius, knobFill);
  p.Ring(handle, radius, hovered || pressed ? kAccent : kOutline, hovered || pressed ? 3.0f : 2.0f);
}

void DrawScrollbar(const Painter& p, const LayoutRect& r, const Scrollbar& s, bool hovered) {
  bool horizontal = s.direction == SliderDirection::LeftToRight || s.direction == SliderDirection::RightToLeft;
  float round = std::min(r.size.x, r.size.y) / 2;
  p.Fill(r, Alpha(kTrack, 0.7f), round);
  // A size that is not finite fills the whole bar, and the handle never gets smaller than 5% of
  // it.
  float size = std::clamp(std::isfinite(s.size) ? s.size : 1.0f, 0.05f, 1.0f);
  float v = std::clamp(s.Value(), 0.0f, 1.0f);
  if (s.direction == SliderDirection::RightToLeft || s.direction == SliderDirection::TopToBottom) v = 1 - v;
  LayoutRect h = r;
  if (horizontal) {
    h.size.x = r.size.x * size;
    // The handle moves over the space it leaves free: a bar 200 wide with size 0.25 has a handle
    // of 50, and a value of 0.5 puts it 75 from the left.
    h.min.x = r.min.x + (r.size.x - h.size.x) * v;
  } else {
    h.size.y = r.size.y * size;
    h.min.y = r.min.y + (r.size.y - h.size.y) * v;
  }
  p.Fill(Inset(h, 2), hovered ? kAccentLight : Color{0.85f, 0.86f, 0.9f, 1}, round);
}

void DrawToggle(const Painter& p, const LayoutRect& r, const Toggle& t, const Text* label) {
  bool on = t.IsOn();
  float side = std::min(r.size.y * 0.6f, 26.0f);
  LayoutRect box{{r.min.x + std::min(10.0f, r.size.y * 0.25f), r.min.y + (r.size.y - side) / 2}, {side, side}};
  // A toggle that belongs to a group also lights its whole row when chosen.
  if (on && t.group) p.Fill(Inset(r, 2), Alpha(kAccentLight, 0.55f), Rounding(r));
  p.Fill(box, on ? kAccent : Color{1, 1, 1, 1}, side * 0.2f);
  p.Outline(box, kOutline, 1.5f, side * 0.2f);
  if (on) {
    ImVec2 pts[] = {p.P({box.min.x + side * 0.2f, box.min.y + side * 0.52f}),
                    p.P({box.min.x + side * 0.42f, box.min.y + side * 0.28f}),
                    p.P({box.min.x + side * 0.8f, box.min.y + side * 0.75f})};
    p.dl.AddPolyline(pts, 3, p.C({1, 1, 1, 1}), 0, std::max(1.0f, p.S(side * 0.14f)));
  }
  // The label is drawn here, to the right of the box, and DrawNode then skips its usual centred
  // one so the text does not appear twice.
  if (label && label->IsActiveAndEnabled()) {
    float left = box.Max().x + 6;
    DrawText(p, {{left, r.min.y}, {std::max(0.0f, r.Max().x - left), r.size.y}}, label->text, label->color, Align::Left, false);
  }
}

void DrawInputField(const Painter& p, const LayoutRect& r, const InputField& f, const UiInputState* state) {
  // While a field is being edited it shows the pending text kept in the input state, and the
  // field's own text otherwise. A field that stops being interactable goes back to its own text at
  // once.
  bool editing = state && state->editing.get() == &f && f.IsInteractable();
  const std::string& text = editing ? state->editText : f.GetText();
  if (editing) p.Outline(Inset(r, -2), kAccent, 3, 8);
  // The dots mark an empty field only while it is not being edited. Once editing starts they give
  // way to the cursor.
  if (text.empty() && !editing) {
    DrawText(p, r, "...", {0.45f, 0.46f, 0.5f, 1}, Align::Left, false);
    return;
  }
  float end = DrawText(p, r, text, {0.05f, 0.05f, 0.07f, 1}, Align::Left, false);
  // The cursor shows for 0.6 of each second.
  if (editing && std::fmod(p.time, 1.0) < 0.6) {
    // Stops 2 units short of the right edge, so long text cannot push the cursor out of the field.
    float x = std::min(end + 2, r.Max().x - 2);
    p.Line({x, r.min.y + r.size.y * 0.22f}, {x, r.Max().y - r.size.y * 0.22f}, kOutline, 2);
  }
}

void DrawColorBox(const Painter& p, const LayoutRect& r, const ColorBox& box) {
  Color hue = HsvToRgb({box.hue, 1, 1});
  p.HGradient(r, {1, 1, 1, 1}, hue);
  // Laid over the white to hue gradient, black deepens towards the bottom. Across is therefore
  // saturation and up is brightness.
  p.Gradient(r, {0, 0, 0, 0}, {0, 0, 0, 1});
  Vec2 pos = box.Position();
  Vec2 at{r.min.x + r.size.x * std::clamp(pos.x, 0.0f, 1.0f), r.min.y + r.size.y * std::clamp(pos.y, 0.0f, 1.0f)};
  // A white ring inside a dark one keeps the marker visible on both bright and dark colours.
  p.Ring(at, 8, {1, 1, 1, 1}, 2.5f);
  p.Ring(at, 10, {0, 0, 0, 0.6f}, 1.5f);
  p.Outline(r, kOutline, 1.5f);
}

// Pictures that fill their frame, whose label goes on a strip below.
bool IsCard(std::string_view sprite) {
  return sprite.starts_with("Garagem/") || sprite.starts_with("Pistas/");
}

// What a label sits on: the nearest picture from its own object up.
enum class Backdrop { Scene, Light, Dark };

Backdrop BackdropOf(const GameObject& o) {
  for (const GameObject* g = &o; g; g = g->Parent()) {
    auto* img = g->GetComponent<Image>();
    // Pictures that are disabled or fully transparent do not hide what lies behind them, so the
    // search goes on to the parent.
    if (!img || !img->IsActiveAndEnabled() || img->color.a <= 0) continue;
    const std::string& s = img->sprite.name;
    // Panels and car cards are dark by name. An unnamed or plain white picture is judged by its
    // tint, and counts as dark when its brightness is under 0.45.
    bool dark = s == "UI/FundoLoading" || s == "UI/Painel" || s == "UI/Popup" || s == "HUD/Painel" ||
                s == "UI/FundoFps" || s == "HUD/Fade" || s.starts_with("Garagem/") ||
                ((s.empty() || s == "UI/Branco") && Luma(img->color) < 0.45f);
    return dark ? Backdrop::Dark : Backdrop::Light;
  }
  return Backdrop::Scene;
}

void DrawNode(const Painter& base, const UiNode& node, const UiInputState* state, const GameObject* hovered) {
  GameObject& o = *node.object;
  // Leaves before the clip is pushed, so pushes and pops stay paired.
  if (node.clip.size.x <= 0 || node.clip.size.y <= 0) return;
  Painter p = base;
  auto* selectable = o.GetComponent<Selectable>();
  if (selectable && !selectable->IsInteractable()) p.fade = 0.45f;
  // A disabled control does not react to the pointer, while an object with no Selectable can still
  // show as hovered.
  bool isHovered = hovered == &o && (!selectable || selectable->IsInteractable());
  bool isPressed = state && state->active && state->pressed.get() == &o;
  const LayoutRect& r = node.rect;
  p.dl.PushClipRect(p.TopLeft(node.clip), p.BottomRight(node.clip), true);

  auto* img = o.GetComponent<Image>();
  if (img && img->IsActiveAndEnabled()) DrawPicture(p, r, *img, isHovered, isPressed);
  auto* text = o.GetComponent<Text>();
  bool textDrawn = false;
  // The chain draws at most one control per object, and the first enabled kind in this order wins.
  if (auto* slider = o.GetComponent<Slider>(); slider && slider->IsActiveAndEnabled()) {
    DrawSlider(p, r, *slider, isHovered, isPressed);
  } else if (auto* bar = o.GetComponent<Scrollbar>(); bar && bar->IsActiveAndEnabled()) {
    DrawScrollbar(p, r, *bar, isHovered || isPressed);
  } else if (auto* toggle = o.GetComponent<Toggle>(); toggle && toggle->IsActiveAndEnabled()) {
    DrawToggle(p, r, *toggle, text);
    textDrawn = true;
  } else if (auto* field = o.GetComponent<InputField>(); field && field->IsActiveAndEnabled()) {
    DrawInputField(p, r, *field, state);
  } else if (auto* box = o.GetComponent<ColorBox>(); box && box->IsActiveAndEnabled()) {
    DrawColorBox(p, r, *box);
  }
  if (text && text->IsActiveAndEnabled() && !textDrawn) {
    // A label over the scene itself gets a halo so it reads on any background; a dark label on a
    // dark panel is drawn light.
    Backdrop back = BackdropOf(o);
    Color col = text->color;
    // Only the brightness is replaced. The label's own alpha is kept, so a text that is fading in
    // or out still does so.
    if (back == Backdrop::Dark && Luma(col) < 0.5f) col = {0.95f, 0.96f, 0.98f, col.a};
    LayoutRect tr = r;
    if (isPressed && o.GetComponent<Button>()) tr.min.y -= 1.5f;
    if (img && img->IsActiveAndEnabled() && IsCard(img->sprite.name)) {
      // A card's name sits on a strip along its bottom, clear of the picture.
      LayoutRect strip{tr.min, {tr.size.x, std::min(tr.size.y * 0.28f, 40.0f)}};
      // The strip takes 28% of the card's height up to 40 units: a card 100 high gets 28, and one
      // 200 high gets 40.
      p.Fill(strip, {0, 0, 0, 0.55f});
      DrawText(p, strip, text->text, {0.97f, 0.97f, 0.98f, 1}, Align::Centre, false);
    } else {
      // Free labels (a countdown, a title) may be large; labels on controls keep to control size.
      DrawText(p, tr, text->text, col, Align::Centre, back == Backdrop::Scene, img ? 30.0f : 64.0f);
    }
  }
  p.dl.PopClipRect();
}

void DrawBanner(const Painter& p, const BannerView& b) {
  const LayoutRect r = BannerRect(b);
  p.Gradient(r, {0.96f, 0.97f, 1, 1}, {0.82f, 0.85f, 0.92f, 1});
  p.Outline(r, {0.4f, 0.42f, 0.5f, 1}, 1.5f);
  // With y up, the tag's lower edge lies 26 units under the banner's top, which leaves 6 units of
  // space above it.
  LayoutRect tag{{r.min.x + 6, r.Max().y - 26}, {38, 20}};
  p.Fill(tag, {0.98f, 0.75f, 0.1f, 1}, 3);
  DrawText(p, tag, "Ad", {0.1f, 0.1f, 0.1f, 1}, Align::Centre, false);
  DrawText(p, Inset(r, 8), "Anúncio", {0.15f, 0.17f, 0.25f, 1}, Align::Centre, false);
}

// A full-screen ad covers the whole window, not only the canvas, with its countdown.
void DrawFullScreenAd(const Painter& p, const AdNetwork& ads) {
  AdFormat f = ads.FullScreen();
  bool rewarded = f == AdFormat::RewardedVideo;
  double left = ads.FullScreenSecondsLeft();
  double total = rewarded ? ads.Settings().rewardedSeconds : ads.Settings().interstitialSeconds;
  // The share of the ad already played: 6 of 15 seconds left gives 0.6. A total of zero counts as
  // finished, which avoids dividing by it.
  float done = total > 0 ? static_cast<float>(std::clamp(1.0 - left / total, 0.0, 1.0)) : 1.0f;
  ImVec2 w0{0, 0}, w1{p.view.windowWidth, p.view.windowHeight};
  // Passing false replaces the current clip instead of narrowing it, so the ad reaches the whole
  // window, margins included.
  p.dl.PushClipRect(w0, w1, false);
  Color top = rewarded ? Color{0.16f, 0.07f, 0.30f, 1} : Color{0.05f, 0.16f, 0.28f, 1};
  p.dl.AddRectFilledMultiColor(w0, w1, U32(top), U32(top), U32({0.01f, 0.01f, 0.03f, 1}), U32({0.01f, 0.01f, 0.03f, 1}));
  DrawText(p, {{0, 470}, {kCanvasSize.x, 90}}, rewarded ? "Vídeo premiado" : "Publicidade", {1, 1, 1, 1}, Align::Centre, false);
  // The countdown: whole seconds left in a ring that closes as the ad plays.
  Vec2 c{kCanvasSize.x / 2, 330};
  float radius = 80;
  p.Circle(c, radius, {0, 0, 0, 0.45f});
  p.Ring(c, radius, {1, 1, 1, 0.2f}, 10);
  const int n = 64;
  ImVec2 pts[n + 1];
  // At least one segment, since a line needs two points. With 0.6 played this is 38 of the 64
  // segments.
  int shown = std::max(1, static_cast<int>(std::lround(n * done)));
  for (int i = 0; i <= shown && i <= n; ++i) {
    // Starts at the top and decreases the angle, which with y up runs clockwise.
    float a = kPi / 2 - 2 * kPi * static_cast<float>(i) / n;
    pts[i] = p.P({c.x + radius * std::cos(a), c.y + radius * std::sin(a)});
  }
  p.dl.AddPolyline(pts, std::min(shown, n) + 1, U32(kAccent), 0, std::max(1.0f, p.S(10)));
  // Rounds up, so the last second reads 1 until it has passed. The tiny subtraction stops a
  // rounding error such as 5.0000001 from showing as 6.
  int seconds = static_cast<int>(std::ceil(left - 1e-6));
  DrawText(p, {{c.x - radius, c.y - radius * 0.6f}, {radius * 2, radius * 1.2f}}, std::to_string(std::max(0, seconds)),
           {1, 1, 1, 1}, Align::Centre, false);
  std::string note = (rewarded ? "Recompensa em " : "Fecha em ") + std::to_string(std::max(0, seconds)) + " s";
  DrawText(p, {{0, 150}, {kCanvasSize.x, 60}}, note, {0.85f, 0.87f, 0.92f, 1}, Align::Centre, false);
  p.dl.PopClipRect();
}

}  // namespace

void DrawUi(World& world, ImDrawList& list, float windowWidth, float windowHeight) {
  UiView view = ViewForWindow(windowWidth, windowHeight);
  // A window without a usable scale draws nothing, and leaving here also avoids an unmatched clip.
  if (view.scale <= 0) return;
  ImFont* font = nullptr;
  if (ImGui::GetCurrentContext()) {
    ImGuiIO& io = ImGui::GetIO();
    font = ImGui::GetFont();
    // Falls back to the default font and then to the first one loaded. If there is none the
    // pointer stays null, and DrawText skips the text while shapes are still drawn.
    if (!font) font = io.FontDefault ? io.FontDefault : io.Fonts->Fonts.empty() ? nullptr : io.Fonts->Fonts[0];
  }
  Painter p{list, view, font, world.UnscaledTime()};
  const auto* state = world.FindService<UiInputState>();
  std::vector<UiNode> nodes = VisibleUiNodes(world);
  // Hover is tested against the same list that is drawn below. It is off until the pointer's
  // position is known and while the screen is taken.
  const GameObject* hovered = state && state->pointerKnown && !ScreenTaken(world) ? HitTest(nodes, state->pointer) : nullptr;
  list.PushClipRect({0, 0}, {windowWidth, windowHeight}, true);
  for (const UiNode& node : nodes) DrawNode(p, node, state, hovered);
  if (AdNetwork* ads = AdsOf(world)) {
    for (const BannerView* b : ads->Banners())
      if (b->IsVisible()) DrawBanner(p, *b);
    // Comes after the banners so that the ad covers them as well as the widgets.
    if (ads->FullScreen() != AdFormat::None) DrawFullScreenAd(p, *ads);
  }
  list.PopClipRect();
}

}  // namespace slammed::frontend
