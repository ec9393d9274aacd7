// On-screen driving controls: each scheme's layout, the pointers holding them, and their drawing.
#include "frontend/touch_controls.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "frontend/ui_layout.h"

namespace slammed::frontend {

namespace {

// The wheel turns a quarter turn each way from the centre to full lock.
constexpr float kWheelLock = std::numbers::pi_v<float> / 2;
// Around the stick's centre and the tilt bar's middle nothing is asked.
constexpr float kDeadZone = 0.1f;

// Rescales what lies beyond the dead zone so the output starts from 0 at its edge instead of
// jumping: 0.55 becomes 0.45 / 0.9 = 0.5. The sign of v is kept.
float Zoned(float v) {
  const float a = std::fabs(v);
  return a <= kDeadZone ? 0 : std::copysign(std::min(1.0f, (a - kDeadZone) / (1 - kDeadZone)), v);
}

// Window y points down, so the angle grows clockwise on screen, which is what makes a right turn
// of the wheel positive.
float AngleAt(const TouchShape& s, float x, float y) { return std::atan2(y - s.centre.y, x - s.centre.x); }

}  // namespace

// Points on the edge count as inside. The disc compares squared distances and uses `half.x` alone
// as its radius.
bool TouchShape::Contains(float x, float y) const {
  const float dx = x - centre.x, dy = y - centre.y;
  if (Round()) return dx * dx + dy * dy <= half.x * half.x;
  return std::fabs(dx) <= half.x && std::fabs(dy) <= half.y;
}

std::vector<TouchShape> TouchLayout(ControlMode mode, float w, float h) {
  const UiView view = ViewForWindow(w, h);
  if (view.scale <= 0) return {};
  // Canvas units: origin lower left, y up.
  auto at = [&](TouchPart part, Vec2 centre, Vec2 half, const char* label) {
    // Only the centre goes through the full conversion, which moves and flips it. The half sizes
    // are lengths and are merely scaled.
    const Vec2 c = view.ToWindow(centre);
    return TouchShape{part, {c.x, c.y}, {half.x * view.scale, half.y * view.scale}, label};
  };
  std::vector<TouchShape> s;
  switch (mode) {
    case ControlMode::TouchButtons:
      s.push_back(at(TouchPart::Left, {80, 210}, {56, 56}, ""));
      s.push_back(at(TouchPart::Right, {215, 210}, {56, 56}, ""));
      break;
    case ControlMode::SteeringWheel: s.push_back(at(TouchPart::Wheel, {150, 210}, {88, 88}, "")); break;
    case ControlMode::Tilt: s.push_back(at(TouchPart::Tilt, {150, 210}, {130, 28}, "TILT")); break;
    case ControlMode::Joystick: s.push_back(at(TouchPart::Stick, {150, 210}, {88, 88}, "")); break;
  }
  // These four keep clear of one another: in canvas heights the throttle spans 320 to 500 with
  // boost at 510 to 580, and the brake 320 to 420 with the handbrake at 430 to 500.
  s.push_back(at(TouchPart::Throttle, {1212, 410}, {52, 90}, "GAS"));
  s.push_back(at(TouchPart::Brake, {1096, 370}, {52, 50}, "BRAKE"));
  s.push_back(at(TouchPart::Handbrake, {1096, 465}, {52, 35}, "HAND"));
  s.push_back(at(TouchPart::Boost, {1212, 545}, {52, 35}, "BOOST"));
  return s;
}

void OnScreenControls::Configure(ControlMode mode, float w, float h) {
  // Repeating the same setup must leave the grips alone, or a held control would be dropped on
  // each call. An empty layout is not treated as settled and is built again.
  if (mode == mode_ && w == width_ && h == height_ && !shapes_.empty()) return;
  // Must come before the shapes are replaced, because a grip names a part that the new scheme may
  // not have.
  ReleaseAll();
  mode_ = mode, width_ = w, height_ = h;
  shapes_ = TouchLayout(mode, w, h);
}

const TouchShape* OnScreenControls::Find(TouchPart part) const {
  for (const TouchShape& s : shapes_)
    if (s.part == part) return &s;
  return nullptr;
}

bool OnScreenControls::Hit(float x, float y) const {
  return std::any_of(shapes_.begin(), shapes_.end(), [&](const TouchShape& s) { return s.Contains(x, y); });
}

bool OnScreenControls::Held(TouchPart part) const {
  return std::any_of(grips_.begin(), grips_.end(), [&](const Grip& g) { return g.part == part; });
}

bool OnScreenControls::Press(PointerId id, float x, float y) {
  // Dropping the pointer's earlier grip first keeps it to one control, even when the new press
  // misses or has a bad position.
  Release(id);
  if (!std::isfinite(x) || !std::isfinite(y)) return false;
  for (const TouchShape& s : shapes_) {
    if (!s.Contains(x, y)) continue;
    // A second pointer on a control already held takes nothing from the first.
    if (Held(s.part)) return true;
    // The starting angle is stored with the grip, so the Follow call below sees no sweep and the
    // wheel does not jump. The stick and the tilt bar are absolute and move to the pressed point
    // at once.
    grips_.push_back({id, s.part, AngleAt(s, x, y)});
    Follow(grips_.back(), x, y);
    return true;
  }
  return false;
}

void OnScreenControls::Move(PointerId id, float x, float y) {
  if (!std::isfinite(x) || !std::isfinite(y)) return;
  for (Grip& g : grips_)
    if (g.id == id) Follow(g, x, y);
}

void OnScreenControls::Follow(Grip& g, float x, float y) {
  const TouchShape* s = Find(g.part);
  if (!s) return;
  switch (g.part) {
    case TouchPart::Wheel: {
      // Turned by the angle the pointer swept around the centre since its last position.
      const float a = AngleAt(*s, x, y);
      float d = a - g.angle;
      // Crossing the left side of the circle makes the angle leap by a full turn. Moving from 3.0
      // to -3.0 gives -6.0, which becomes about 0.28, the short way round.
      if (d > std::numbers::pi_v<float>) d -= 2 * std::numbers::pi_v<float>;
      if (d < -std::numbers::pi_v<float>) d += 2 * std::numbers::pi_v<float>;
      // Stored even when the wheel is at full lock, so reversing the pointer turns it back
      // straight away with no extra sweep to undo.
      g.angle = a;
      wheel_ = std::clamp(wheel_ + d, -kWheelLock, kWheelLock);
      break;
    }
    case TouchPart::Stick: {
      float kx = (x - s->centre.x) / s->half.x, ky = (y - s->centre.y) / s->half.x;
      const float len = std::hypot(kx, ky);
      // Beyond the rim the knob keeps its direction and stays at length 1, so a diagonal push
      // cannot give full deflection on both axes.
      if (len > 1) kx /= len, ky /= len;
      stick_ = {kx, ky};
      break;
    }
    case TouchPart::Tilt: tilt_ = std::clamp((x - s->centre.x) / s->half.x, -1.0f, 1.0f); break;
    default: break;
  }
}

// Pedals and buttons keep no value of their own, as Keys reads them from the grips, so only these
// three need resetting.
void OnScreenControls::LetGo(TouchPart part) {
  // Let go, the wheel and the stick spring back to the centre and the device is level.
  if (part == TouchPart::Wheel) wheel_ = 0;
  if (part == TouchPart::Stick) stick_ = {0, 0};
  if (part == TouchPart::Tilt) tilt_ = 0;
}

void OnScreenControls::Release(PointerId id) {
  for (auto it = grips_.begin(); it != grips_.end();) {
    if (it->id != id) {
      ++it;
      continue;
    }
    LetGo(it->part);
    // erase returns the next valid position, which is why the loop advances by hand only for grips
    // it keeps.
    it = grips_.erase(it);
  }
}

void OnScreenControls::ReleaseAll() {
  for (const Grip& g : grips_) LetGo(g.part);
  grips_.clear();
}

DriveKeys OnScreenControls::Keys() const {
  DriveKeys k;
  k.left = Held(TouchPart::Left);
  k.right = Held(TouchPart::Right);
  k.throttle = Held(TouchPart::Throttle);
  k.brake = Held(TouchPart::Brake);
  k.handbrake = Held(TouchPart::Handbrake);
  k.boost = Held(TouchPart::Boost);
  return k;
}

PadDrive OnScreenControls::Analog() const {
  PadDrive p;
  switch (mode_) {
    case ControlMode::SteeringWheel: p.steer = wheel_ / kWheelLock; break;
    case ControlMode::Tilt: p.steer = Zoned(tilt_); break;
    case ControlMode::Joystick:
      p.steer = Zoned(stick_.x);
      // Up the screen is the throttle, down the brake.
      p.throttle = std::max(0.0f, Zoned(-stick_.y));
      // Since throttle and brake read opposite signs of the same axis, at most one of them is
      // above zero.
      p.brake = std::max(0.0f, Zoned(stick_.y));
      break;
    case ControlMode::TouchButtons: break;
  }
  p.connected = p.Any();
  return p;
}

void OnScreenControls::Draw(ImDrawList& list) const {
  ImFont* font = ImGui::GetFont();
  for (const TouchShape& s : shapes_) {
    const bool held = Held(s.part);
    const ImU32 fill = held ? IM_COL32(255, 255, 255, 130) : IM_COL32(255, 255, 255, 45);
    const ImU32 edge = IM_COL32(255, 255, 255, held ? 230 : 150);
    const float r = s.half.x, line = std::max(1.5f, r / 18);
    const ImVec2 c = s.centre;
    switch (s.part) {
      case TouchPart::Wheel: {
        list.AddCircleFilled(c, r, IM_COL32(0, 0, 0, 60));
        list.AddCircle(c, r * 0.9f, edge, 48, r * 0.14f);
        // The spokes lie 120 degrees apart. With y down, at rest they point straight up, to the
        // lower right and to the lower left, and all turn with the wheel.
        for (float spoke : {-std::numbers::pi_v<float> / 2, std::numbers::pi_v<float> / 6, 5 * std::numbers::pi_v<float> / 6}) {
          const float a = spoke + wheel_;
          list.AddLine(c, {c.x + std::cos(a) * r * 0.85f, c.y + std::sin(a) * r * 0.85f}, edge, line * 2);
        }
        list.AddCircleFilled(c, r * 0.18f, fill);
        continue;
      }
      case TouchPart::Stick:
        list.AddCircleFilled(c, r, IM_COL32(0, 0, 0, 60));
        list.AddCircle(c, r, edge, 48, line);
        // The knob travels 0.6 of the radius and is 0.4 wide, so at full deflection it just
        // touches the rim from inside.
        list.AddCircleFilled({c.x + stick_.x * r * 0.6f, c.y + stick_.y * r * 0.6f}, r * 0.4f, held ? fill : edge);
        continue;
      default: break;
    }
    const ImVec2 a{c.x - s.half.x, c.y - s.half.y}, b{c.x + s.half.x, c.y + s.half.y};
    list.AddRectFilled(a, b, fill, s.half.y * 0.25f);
    list.AddRect(a, b, edge, s.half.y * 0.25f, 0, line);
    if (s.part == TouchPart::Left || s.part == TouchPart::Right) {
      const float d = s.part == TouchPart::Left ? -1.0f : 1.0f, t = s.half.x * 0.5f;
      // Multiplying by d mirrors one triangle for both arrows.
      list.AddTriangleFilled({c.x + d * t, c.y}, {c.x - d * t, c.y - t}, {c.x - d * t, c.y + t}, edge);
      continue;
    }
    if (s.part == TouchPart::Tilt) {
      const float mx = c.x + tilt_ * s.half.x;
      list.AddRectFilled({mx - s.half.y * 0.3f, a.y}, {mx + s.half.y * 0.3f, b.y}, edge);
    }
    const float size = std::clamp(s.half.y * 0.5f, 9.0f, s.half.x * 0.45f);
    const ImVec2 ts = font->CalcTextSizeA(size, 1e9f, 0, s.label);
    // The tilt label goes above its bar because the marker slides through the middle. Other labels
    // are centred on their control.
    list.AddText(font, size, {c.x - ts.x / 2, s.part == TouchPart::Tilt ? a.y - ts.y : c.y - ts.y / 2}, IM_COL32(255, 255, 255, 230), s.label);
  }
}

}  // namespace slammed::frontend
