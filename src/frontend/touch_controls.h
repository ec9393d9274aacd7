// The on-screen driving controls of the kit's control mode (arrow buttons, steering wheel, tilt,
// joystick), held with the mouse or fingers and read as driving keys and progressive controls.
#pragma once

#include <cstdint>
#include <vector>

#include <imgui.h>

#include "frontend/drive_input.h"
#include "platform/vehicle/vehicle_registry.h"

namespace slammed::frontend {

// Who holds a control: the mouse, or a touch finger by its id.
using PointerId = std::int64_t;
inline constexpr PointerId kMousePointer = -1;

enum class TouchPart { Left, Right, Throttle, Brake, Handbrake, Boost, Wheel, Stick, Tilt };

// One control of a scheme in window pixels (origin top left): a rectangle, or a disc of radius
// `half.x` for the wheel and the stick.
struct TouchShape {
  TouchPart part;
  ImVec2 centre, half;
  const char* label;
  bool Round() const { return part == TouchPart::Wheel || part == TouchPart::Stick; }
  bool Contains(float x, float y) const;
};

// The controls of a scheme for a window, laid out on the scenes' 1280 x 720 canvas fitted to it
// so they keep clear of the driving scenes' own buttons: steering on the left below the track map,
// pedals and the handbrake and boost buttons on the right above the car buttons. Every scheme has
// the pedals, handbrake and boost; the touch buttons add the arrows, the wheel a steering wheel,
// tilt a tilt bar (the mouse or a finger stands in for tilting), the joystick a stick that also
// drives the pedals. Empty for a degenerate window.
std::vector<TouchShape> TouchLayout(ControlMode mode, float windowWidth, float windowHeight);

class OnScreenControls {
 public:
  // The scheme and window the controls follow; a change of either lets go of every control.
  void Configure(ControlMode mode, float windowWidth, float windowHeight);
  ControlMode Mode() const { return mode_; }

  // A press at a window point: taken (true) when it lands on a control, which the pointer then
  // holds until it is released, wherever it moves. A pointer holds one control at a time.
  bool Press(PointerId id, float x, float y);
  void Move(PointerId id, float x, float y);
  void Release(PointerId id);
  void ReleaseAll();
  // Whether a window point lies on a control.
  bool Hit(float x, float y) const;
  bool Held(TouchPart part) const;

  // This frame's driving: the buttons as keys (smoothed like keys), the wheel, tilt and stick as
  // progressive controls (steer -1..1 with right positive, pedals 0..1).
  DriveKeys Keys() const;
  PadDrive Analog() const;

  // The scheme's controls, brighter where held. Needs a current ImGui frame.
  void Draw(ImDrawList& list) const;

 private:
  struct Grip {
    PointerId id;
    TouchPart part;
    float angle;  // the wheel: the pointer's last angle around its centre
  };
  const TouchShape* Find(TouchPart part) const;
  void Follow(Grip& g, float x, float y);
  void LetGo(TouchPart part);

  ControlMode mode_ = ControlMode::TouchButtons;
  float width_ = 0, height_ = 0;
  std::vector<TouchShape> shapes_;
  std::vector<Grip> grips_;
  float wheel_ = 0;         // the wheel's turn in radians, right positive
  ImVec2 stick_{0, 0};      // the stick's knob, -1..1 each way, y down
  float tilt_ = 0;          // -1..1, right positive
};

}  // namespace slammed::frontend
