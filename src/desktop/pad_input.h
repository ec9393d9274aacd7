// The game pad that drives: the first one plugged in (handed on to another when unplugged), read
// into the driving controls through SDL's game-controller layer.
#pragma once

#include <SDL.h>

#include "frontend/drive_input.h"

namespace slammed::desktop {

class PadSlot {
 public:
  PadSlot() = default;
  ~PadSlot() { Close(); }
  PadSlot(const PadSlot&) = delete;
  PadSlot& operator=(const PadSlot&) = delete;

  // Takes SDL_CONTROLLERDEVICEADDED and SDL_CONTROLLERDEVICEREMOVED: the first pad plugged in
  // drives; when it is unplugged another pad still plugged in takes over. Other events are ignored.
  void OnDevice(const SDL_Event& e);
  // Whether a button or axis event of this joystick instance comes from the driving pad.
  bool Drives(SDL_JoystickID instance) const;
  bool Connected() const { return pad_ != nullptr; }
  // The driving controls now: left stick steers, right trigger throttle, left trigger brake,
  // A handbrake, B boost. Not connected (all zero) without a pad.
  frontend::PadDrive Read() const;
  void Close();

 private:
  SDL_GameController* pad_ = nullptr;
};

}  // namespace slammed::desktop
