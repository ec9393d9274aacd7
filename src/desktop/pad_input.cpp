// The driving game pad: plugging in and out, and its stick, triggers and buttons as driving controls.
#include "desktop/pad_input.h"

namespace slammed::desktop {

// Keeps at most one SDL controller open in pad_, which device events fill and empty and Read
// samples on demand. Pads plugged in while one is held stay unopened.
void PadSlot::OnDevice(const SDL_Event& e) {
  switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED:
      // For an added device `which` is a device index, as the open call takes; for a removed one
      // it is an instance id.
      if (!pad_) pad_ = SDL_GameControllerOpen(e.cdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (!Drives(e.cdevice.which)) break;
      Close();
      // Close has emptied pad_, so the search ends at the first pad that opens.
      for (int i = 0; i < SDL_NumJoysticks() && !pad_; ++i)
        if (SDL_IsGameController(i) && SDL_JoystickGetDeviceInstanceID(i) != e.cdevice.which) pad_ = SDL_GameControllerOpen(i);
      break;
    default: break;
  }
}

bool PadSlot::Drives(SDL_JoystickID instance) const {
  return pad_ && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad_)) == instance;
}

frontend::PadDrive PadSlot::Read() const {
  frontend::PadDrive pad;
  // A pad can be gone before its removal event is handled; the default controls are returned then.
  if (!pad_ || !SDL_GameControllerGetAttached(pad_)) return pad;
  pad.connected = true;
  pad.steer = frontend::StickAxis(SDL_GameControllerGetAxis(pad_, SDL_CONTROLLER_AXIS_LEFTX));
  pad.throttle = frontend::TriggerAxis(SDL_GameControllerGetAxis(pad_, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
  pad.brake = frontend::TriggerAxis(SDL_GameControllerGetAxis(pad_, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
  pad.handbrake = SDL_GameControllerGetButton(pad_, SDL_CONTROLLER_BUTTON_A) ? 1.0f : 0.0f;
  pad.boost = SDL_GameControllerGetButton(pad_, SDL_CONTROLLER_BUTTON_B) ? 1.0f : 0.0f;
  return pad;
}

void PadSlot::Close() {
  if (pad_) SDL_GameControllerClose(pad_);
  pad_ = nullptr;
}

}  // namespace slammed::desktop
