// Keyboard and pad driving: smoothing, pad axes, the player's car inputs, respawn, chase views, key map.
#include "frontend/drive_input.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/race/race_tracker.h"
#include "platform/vehicle/chase_camera.h"
#include "platform/vehicle/vehicle_registry.h"

namespace slammed::frontend {

namespace {

// Moves `v` toward `target` by at most `rate * dt`.
float Toward(float v, float target, float rate, float dt) {
  // The min and max below stop exactly on the target and never overshoot. ApplyDrive relies on
  // this when it compares the smoothed positions with 0.
  const float step = rate * dt;
  if (v < target) return std::min(target, v + step);
  return std::max(target, v - step);
}

VehicleRig* PlayerRig() {
  VehicleRegistry* registry = VehicleRegistry::Existing();
  return registry ? registry->ActivePlayerVehicle() : nullptr;
}

}  // namespace

PadDrive Combine(const PadDrive& a, const PadDrive& b) {
  // A disconnected source is ignored as a whole, whatever its fields hold. If neither is
  // connected, the result is disconnected too.
  if (!a.connected) return b;
  if (!b.connected) return a;
  // Magnitudes are compared but the sign is kept: steering of -0.6 against 0.4 gives -0.6. On a
  // tie the first source wins.
  auto larger = [](float x, float y) { return std::fabs(y) > std::fabs(x) ? y : x; };
  return {.connected = true,
          .steer = larger(a.steer, b.steer),
          .throttle = larger(a.throttle, b.throttle),
          .brake = larger(a.brake, b.brake),
          .handbrake = larger(a.handbrake, b.handbrake),
          .boost = larger(a.boost, b.boost)};
}

float StickAxis(std::int16_t raw, float deadZone) {
  // -32768 / 32767 lies just below -1, hence the lower limit.
  const float v = std::max(-1.0f, static_cast<float>(raw) / 32767.0f);
  const float a = std::fabs(v);
  if (a <= deadZone) return 0;
  // The range outside the dead zone is stretched back to 0..1, so the output does not jump at its
  // edge. Half deflection with the default zone gives (0.5 - 0.12) / 0.88, about 0.43. A dead zone
  // of 1 has already returned above, before this could divide by zero.
  return std::copysign((a - deadZone) / (1 - deadZone), v);
}

float TriggerAxis(std::int16_t raw, float deadZone) {
  const float v = std::clamp(static_cast<float>(raw) / 32767.0f, 0.0f, 1.0f);
  if (v <= deadZone) return 0;
  return (v - deadZone) / (1 - deadZone);
}

VehicleInputs SmoothDrive(const DriveKeys& keys, const PadDrive& pad, double dt, DriveSmoothing& s) {
  // A negative dt moves nothing, and a long stall counts as a quarter of a second at most.
  const float t = static_cast<float>(std::clamp(dt, 0.0, 0.25));
  s.throttle = Toward(s.throttle, keys.throttle ? 1.0f : 0.0f, keys.throttle ? 5.0f : 10.0f, t);
  s.brake = Toward(s.brake, keys.brake ? 1.0f : 0.0f, keys.brake ? 5.0f : 10.0f, t);
  // Holding left and right together cancels to 0, so the wheel returns to the centre.
  const float steerTarget = (keys.right ? 1.0f : 0.0f) - (keys.left ? 1.0f : 0.0f);
  // Back to the centre (or across it) faster than away from it, as a wheel returns by itself.
  const bool returning = steerTarget == 0 || (s.steer != 0 && (steerTarget > 0) != (s.steer > 0));
  // With the wheel at 0.5 right and only the left key held, it moves at 6 per second until it has
  // crossed the centre, then at 4 per second toward full left.
  s.steer = Toward(s.steer, steerTarget, returning ? 6.0f : 4.0f, t);

  VehicleInputs in;
  in.throttle = std::max(s.throttle, pad.connected ? pad.throttle : 0.0f);
  in.brake = std::max(s.brake, pad.connected ? pad.brake : 0.0f);
  const float padSteer = pad.connected ? pad.steer : 0.0f;
  // The source turned further wins with its sign, and a tie goes to the keyboard. Unlike the
  // pedals, steering can be negative, so a plain max would lose left turns.
  in.steer = std::clamp(std::fabs(padSteer) > std::fabs(s.steer) ? padSteer : s.steer, -1.0f, 1.0f);
  in.handbrake = std::max(keys.handbrake ? 1.0f : 0.0f, pad.connected ? pad.handbrake : 0.0f);
  in.boost = std::max(keys.boost ? 1.0f : 0.0f, pad.connected ? pad.boost : 0.0f);
  return in;
}

bool ApplyDrive(World&, const VehicleInputs& inputs, bool driving, DriveSmoothing& state) {
  // After a key is let go its position still eases out, and the car has to keep receiving those
  // values. Call this after SmoothDrive with the same state, or the release is judged on last
  // frame's positions.
  const bool smoothing = state.throttle != 0 || state.brake != 0 || state.steer != 0;
  const bool active = driving || smoothing;
  const bool wasActive = state.active;
  // Stored before the checks below, so the state follows the controls even while there is no car
  // or it drives itself.
  state.active = active;
  if (!active && !wasActive) return false;
  VehicleRig* rig = PlayerRig();
  if (!rig || rig->AiControlled()) return false;
  // The last frame of driving lets go of everything once, so the car does not keep a pedal down.
  rig->SetThrottle(active ? inputs.throttle : 0);
  rig->SetBrake(active ? inputs.brake : 0);
  rig->SetSteer(active ? inputs.steer : 0);
  rig->SetHandbrake(active ? inputs.handbrake : 0);
  rig->SetBoost(active ? inputs.boost : 0);
  return true;
}

bool RespawnPlayer(World& world) {
  RaceTracker* race = RaceTracker::Instance();
  if (!race || !race->Player()) return false;
  bool done = false;
  // `done` changes only once Respawn has returned, so the caller gets false if the guarded call
  // does not complete.
  world.Guard("respawn", [&] { done = race->Respawn(race->Player()->gameObject(), 3); });
  return done;
}

bool NextChaseView(World& world) {
  ChaseCamera* cam = world.FindObjectOfType<ChaseCamera>();
  if (!cam) return false;
  // Near, far, low: chosen by the distance the camera has now.
  struct View {
    float distance, height;
  };
  static constexpr std::array<View, 3> kViews{{{6, 2}, {9, 3}, {3.5f, 0.9f}}};
  // A distance that matches none of the views, such as one set elsewhere, leads to the first one.
  // Otherwise the order is 6, 9, 3.5 and back to 6.
  std::size_t next = 0;
  for (std::size_t i = 0; i < kViews.size(); ++i)
    if (std::fabs(cam->Def().distance - kViews[i].distance) < 0.01f) next = (i + 1) % kViews.size();
  cam->SetDistance(kViews[next].distance);
  cam->SetHeight(kViews[next].height);
  return true;
}

std::span<const KeyBinding> KeyMap() {
  // Static storage keeps the returned span valid after the call.
  static constexpr std::array<KeyBinding, 13> kMap{{
      {"Up / W", "throttle"},
      {"Down / S", "brake, then reverse"},
      {"Left / A, Right / D", "steer"},
      {"Space", "handbrake"},
      {"Shift", "boost"},
      {"R", "back on the track"},
      {"C", "change camera"},
      {"P", "photo mode (P again: take a photo)"},
      {"F12", "take a photo"},
      {"Escape", "back / pause"},
      {"F1 / H", "this help"},
      {"Pad", "left stick steers, right trigger throttle, left trigger brake, A handbrake, B boost, Y respawn, Back camera, Start pause"},
      {"Mouse / touch", "the on-screen controls: arrows, wheel, tilt bar or stick (chosen in Opções), pedals, handbrake, boost"},
  }};
  return kMap;
}

void DrawKeyHelp(ImDrawList& list, float w, float h) {
  ImFont* font = ImGui::GetFont();
  const float size = std::max(14.0f, h / 40);
  const float line = size * 1.4f;
  const auto map = KeyMap();
  // The five extra lines make room for the heading and for actions that wrap onto more than one
  // line.
  const float panelW = std::min(w * 0.9f, size * 34), panelH = line * static_cast<float>(map.size() + 5);
  const ImVec2 a{(w - panelW) / 2, (h - panelH) / 2}, b{a.x + panelW, a.y + panelH};
  list.AddRectFilled(a, b, IM_COL32(0, 0, 0, 200), size * 0.4f);
  list.AddText(font, size * 1.1f, {a.x + size, a.y + line * 0.3f}, IM_COL32(255, 210, 60, 255), "Keys");
  float y = a.y + line * 1.4f;
  for (const KeyBinding& k : map) {
    list.AddText(font, size, {a.x + size, y}, IM_COL32(255, 255, 255, 255), k.keys);
    list.AddText(font, size, {a.x + size * 11, y}, IM_COL32(220, 220, 220, 255), k.action, nullptr, panelW - size * 12);
    // Moves down by as many rows as the wrapped action takes. Text two lines high gives ceil(2 -
    // 0.01) = 2. The small subtraction keeps a rounding error from adding an empty row.
    y += line * std::ceil(font->CalcTextSizeA(size, 1e9f, panelW - size * 12, k.action).y / size - 0.01f);
  }
}

void DrawPaused(ImDrawList& list, float w, float h) {
  ImFont* font = ImGui::GetFont();
  const float size = std::max(24.0f, h / 12);
  list.AddRectFilled({0, 0}, {w, h}, IM_COL32(0, 0, 0, 110));
  const char* text = "PAUSED";
  const ImVec2 ts = font->CalcTextSizeA(size, w, 0, text);
  list.AddText(font, size, {(w - ts.x) / 2, (h - ts.y) / 2}, IM_COL32(255, 255, 255, 255), text);
  const char* hint = "Escape: go on   F1: keys";
  const float hs = size / 3;
  const ImVec2 hsz = font->CalcTextSizeA(hs, w, 0, hint);
  // (h + ts.y) / 2 is the bottom edge of the centred word, so the hint starts one hint height
  // below it.
  list.AddText(font, hs, {(w - hsz.x) / 2, (h + ts.y) / 2 + hs}, IM_COL32(230, 230, 230, 255), hint);
}

}  // namespace slammed::frontend
