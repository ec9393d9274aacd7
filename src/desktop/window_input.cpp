// The window's driving input: keys and game pads to the player's car, pause, help, respawn, camera and photo keys.
#include <SDL.h>

#include "desktop/window.h"
#include "frontend/race_screens.h"
#include "frontend/ui.h"
#include "gameplay/game_controller.h"
#include "gameplay/camera_print.h"
#include "platform/race/race_tracker.h"

namespace slammed::desktop {

namespace {

bool Held(const Uint8* keys, SDL_Scancode a, SDL_Scancode b = SDL_SCANCODE_UNKNOWN) {
  return keys[a] || (b != SDL_SCANCODE_UNKNOWN && keys[b]);
}

}  // namespace

void DesktopGame::HandlePad(const SDL_Event& e) {
  switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED:
      // The first pad plugged in drives; another waits until it is unplugged.
      if (!pad_) pad_ = SDL_GameControllerOpen(e.cdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (pad_ && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad_)) == e.cdevice.which) {
        SDL_GameControllerClose(pad_);
        pad_ = nullptr;
        // Another pad still plugged in takes over.
        for (int i = 0; i < SDL_NumJoysticks() && !pad_; ++i)
          if (SDL_IsGameController(i)) pad_ = SDL_GameControllerOpen(i);
      }
      break;
    case SDL_CONTROLLERBUTTONDOWN:
      if (!pad_ || SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad_)) != e.cbutton.which) break;
      switch (e.cbutton.button) {
        case SDL_CONTROLLER_BUTTON_Y: frontend::RespawnPlayer(GetWorld()); break;
        case SDL_CONTROLLER_BUTTON_BACK: frontend::NextChaseView(GetWorld()); break;
        case SDL_CONTROLLER_BUTTON_START:
          if (RaceTracker::Instance()) paused_ = !paused_;
          break;
        default: break;
      }
      break;
    default: break;
  }
}

bool DesktopGame::HandleDrivingKey(const SDL_KeyboardEvent& key) {
  World& world = GetWorld();
  // Keys go to a text field being edited, never to the car.
  if (frontend::EditingText(world) || key.repeat) return false;
  switch (key.keysym.sym) {
    case SDLK_F1:
    case SDLK_h: help_ = !help_; return true;
    case SDLK_r: frontend::RespawnPlayer(world); return true;
    case SDLK_c: frontend::NextChaseView(world); return true;
    case SDLK_p:
      // P enters photo mode; in photo mode it takes a photo.
      if (PhotoMode()) photoPending_ = true;
      else if (CameraPrint* print = world.FindObjectOfType<CameraPrint>())
        world.Guard("photo mode", [&] { print->EsconderMostrarUI(); });
      return true;
    case SDLK_ESCAPE:
      // Back out of the help, then photo mode; on a race map Escape pauses and goes on.
      if (help_) help_ = false;
      else if (PhotoMode()) {
        if (CameraPrint* print = world.FindObjectOfType<CameraPrint>())
          world.Guard("photo mode", [&] { print->EsconderMostrarUI(); });
      } else if (RaceTracker::Instance()) paused_ = !paused_;
      else return false;
      return true;
    default: return false;
  }
}

void DesktopGame::DriveStep(double dt) {
  World& world = GetWorld();
  frontend::DriveKeys keys;
  if (!frontend::EditingText(world) && SDL_GetKeyboardFocus() == window_) {
    const Uint8* k = SDL_GetKeyboardState(nullptr);
    keys.throttle = Held(k, SDL_SCANCODE_UP, SDL_SCANCODE_W);
    keys.brake = Held(k, SDL_SCANCODE_DOWN, SDL_SCANCODE_S);
    keys.left = Held(k, SDL_SCANCODE_LEFT, SDL_SCANCODE_A);
    keys.right = Held(k, SDL_SCANCODE_RIGHT, SDL_SCANCODE_D);
    keys.handbrake = Held(k, SDL_SCANCODE_SPACE);
    keys.boost = Held(k, SDL_SCANCODE_LSHIFT, SDL_SCANCODE_RSHIFT);
  }
  frontend::PadDrive pad;
  if (pad_) {
    pad.connected = true;
    pad.steer = frontend::StickAxis(SDL_GameControllerGetAxis(pad_, SDL_CONTROLLER_AXIS_LEFTX));
    pad.throttle = frontend::TriggerAxis(SDL_GameControllerGetAxis(pad_, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
    pad.brake = frontend::TriggerAxis(SDL_GameControllerGetAxis(pad_, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
    pad.handbrake = SDL_GameControllerGetButton(pad_, SDL_CONTROLLER_BUTTON_A) ? 1.0f : 0.0f;
    pad.boost = SDL_GameControllerGetButton(pad_, SDL_CONTROLLER_BUTTON_B) ? 1.0f : 0.0f;
  }
  const VehicleInputs inputs = frontend::SmoothDrive(keys, pad, dt, drive_);
  frontend::ApplyDrive(world, inputs, keys.Any() || pad.Any(), drive_);
}

void DesktopGame::DrawOverlays(ImDrawList& list, float w, float h) {
  frontend::RaceScreenInfo info;
  if (const GameController* gc = GetWorld().FindObjectOfType<GameController>()) info.prizeTrack = gc->premios.sceneName;
  // Photo mode keeps the picture clean.
  if (!PhotoMode()) frontend::DrawRaceScreens(GetWorld(), list, w, h, info);
  if (paused_) frontend::DrawPaused(list, w, h);
  if (help_) frontend::DrawKeyHelp(list, w, h);
}

}  // namespace slammed::desktop
