// Driving from the keyboard and game pads: smoothed keys and progressive pads turned into the
// player's vehicle inputs, the driving actions (respawn, camera change, pause) and the key map.
#pragma once

#include <cstdint>
#include <span>

#include <imgui.h>

#include "platform/vehicle/vehicle_rig.h"

namespace slammed {
class World;
}

namespace slammed::frontend {

// The driving keys held this frame (arrows or WASD, the handbrake and boost keys).
struct DriveKeys {
  bool throttle = false, brake = false, left = false, right = false;
  bool handbrake = false, boost = false;
  bool Any() const { return throttle || brake || left || right || handbrake || boost; }
};

// A game pad's driving controls this frame, already in the vehicle's ranges: steer -1..1,
// throttle and brake 0..1 (progressive), handbrake and boost 0 or 1.
struct PadDrive {
  bool connected = false;
  float steer = 0, throttle = 0, brake = 0, handbrake = 0, boost = 0;
  bool Any() const { return steer != 0 || throttle != 0 || brake != 0 || handbrake != 0 || boost != 0; }
};

// Two progressive sources together (a pad and the on-screen wheel or stick): on each control the
// one asking for more wins; connected when either is.
PadDrive Combine(const PadDrive& a, const PadDrive& b);

// A stick axis (-32768..32767) as -1..1 with a dead zone around the centre, rescaled so the
// output still reaches 0 just past it.
float StickAxis(std::int16_t raw, float deadZone = 0.12f);
// A trigger axis as 0..1: a released trigger rests at its minimum and reads 0 (a negative raw
// value, from a device that reports the full range, is 0 too).
float TriggerAxis(std::int16_t raw, float deadZone = 0.05f);

// The keyboard's smoothed pedal and steering positions, kept between frames.
struct DriveSmoothing {
  float throttle = 0, brake = 0, steer = 0;
  bool active = false;  // the keys or a pad drove the car last frame
};

// Moves the key positions toward the held keys (pedals reach full in 0.2 s and let go in 0.1 s;
// steering turns in 0.25 s and comes back faster), and combines them with the pad, the larger
// of the two winning, into this frame's inputs.
VehicleInputs SmoothDrive(const DriveKeys& keys, const PadDrive& pad, double dt, DriveSmoothing& state);

// Gives the inputs to the player's car (the same inputs the console's `drive` sets). Nothing is
// written while the car drives itself (autopilot, or after the finish), nor when neither the
// keys nor a pad drove it this frame or the last (so the on-screen pedals keep the car). Returns
// whether the car took them.
bool ApplyDrive(World& world, const VehicleInputs& inputs, bool driving, DriveSmoothing& state);

// Puts the player's car back on the track at its last path node (the race's respawn), for 3 s
// without collisions; false outside a running race or after the finish.
bool RespawnPlayer(World& world);

// The next view of the chase camera (near, far, low bumper); false without a chase camera.
bool NextChaseView(World& world);

// One line of the key map.
struct KeyBinding {
  const char* keys;
  const char* action;
};
std::span<const KeyBinding> KeyMap();

// The help overlay: the key map in a panel in the middle of the window.
void DrawKeyHelp(ImDrawList& list, float windowWidth, float windowHeight);
// "PAUSED" with its hint across the window.
void DrawPaused(ImDrawList& list, float windowWidth, float windowHeight);

}  // namespace slammed::frontend
