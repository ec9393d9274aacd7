// The desktop game: an SDL window with an OpenGL 3.3 core context showing the running game, fed
// by the mouse, stepping the world at a fixed 1/60 s; also runs console scripts for tests.
#pragma once

#include <SDL.h>

#include <array>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/console.h"
#include "app/game.h"
#include "desktop/pad_input.h"
#include "frontend/drive_input.h"
#include "frontend/render_settings.h"
#include "frontend/scene_camera.h"
#include "frontend/scene_draw.h"
#include "frontend/scene_mesh.h"
#include "frontend/touch_controls.h"
#include "desktop/workshop_overlay.h"

namespace slammed::desktop {

class GlRenderer;
class AudioOut;

struct WindowOptions {
  GameOptions game;
  int width = 1280, height = 720;
  bool fullscreen = false;
  bool vsync = true;
  std::ostream* out = nullptr;  // where the script's output and photo lines go
};

class DesktopGame {
 public:
  static constexpr double kStep = 1.0 / 60.0;

  // Loads the mesh recipes and the game (content checked against them), opens the window.
  // Throws ContentError, PrefStoreError or std::runtime_error (no window, no GL 3.3).
  explicit DesktopGame(WindowOptions options);
  ~DesktopGame();
  DesktopGame(const DesktopGame&) = delete;
  DesktopGame& operator=(const DesktopGame&) = delete;

  // Plays until the window closes or the game quits. Returns the exit status.
  int Play();
  // Runs a console script; `screenshot FILE` saves the frame. A frame is drawn after each line
  // that ran the game on or worked a widget.
  // Returns 0 when every line succeeded, else 1.
  int RunScript(std::istream& in);

  // Draws one frame of the current world; `dt` is the real time the cameras advance.
  void DrawFrame(double dt);
  // Writes the frame just drawn as a PNG; false when it cannot be written.
  bool SaveFrame(const std::filesystem::path& file);
  void Swap();

  Game& GetGame() { return *game_; }
  World& GetWorld() { return game_->GetWorld(); }
  frontend::MeshLibrary& Meshes() { return meshes_; }
  frontend::CameraState& Camera() { return camera_; }
  const frontend::Drawing& LastDrawing() const { return drawing_; }
  WorkshopOverlay& Workshop() { return workshop_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  // Script mode snaps the cameras to each shot.
  void SetSnapCameras(bool snap) { snap_ = snap; }

 private:
  bool PhotoMode();
  void HandleEvent(const SDL_Event& e);
  // Driving keys and the pad, pause, help, respawn, camera and photo keys (window_input.cpp).
  bool HandleDrivingKey(const SDL_KeyboardEvent& key);
  void HandlePad(const SDL_Event& e);
  void TrackKey(const SDL_KeyboardEvent& key);
  // The on-screen controls: shown on a driving map with the player at the wheel; a press they
  // take is theirs (true), not the widgets' nor the camera's.
  bool TouchShown();
  bool TouchPress(frontend::PointerId id, float x, float y);
  void DriveStep(double dt);
  // Every waiting SDL event through HandleEvent.
  void PumpEvents();
  // Script commands that push SDL events into the window's own input paths (window_input.cpp).
  void AddInputCommands(CommandRegistry& commands);
  void DrawOverlays(ImDrawList& list, float w, float h);
  // What the options ask of this frame's drawing: quality, resolution, blur, mirror.
  frontend::RenderSettings RenderSettingsNow();
  void TakePhoto();
  void Say(const std::string& line);
  // Script lines for the workshop overlay: `click NAME` presses its part NAME, `type TEXT` types.
  void AddOverlayCommands(CommandRegistry& commands);

  WindowOptions options_;
  frontend::MeshLibrary meshes_;
  std::unique_ptr<Game> game_;
  std::unique_ptr<frontend::SceneCache> cache_;
  SDL_Window* window_ = nullptr;
  SDL_GLContext gl_ = nullptr;
  std::unique_ptr<GlRenderer> renderer_;
  std::unique_ptr<AudioOut> audio_;
  bool imgui_ = false;
  frontend::CameraState camera_;
  frontend::CameraInput input_;
  frontend::Drawing drawing_;
  int width_ = 0, height_ = 0;
  bool snap_ = false;
  bool dragging_ = false;
  bool quit_ = false;
  bool wasPhoto_ = false;
  bool photoPending_ = false;
  frontend::DriveSmoothing drive_;
  PadSlot pad_;
  std::array<bool, SDL_NUM_SCANCODES> held_{};  // driving keys down, from the key events
  frontend::OnScreenControls touch_;
  bool mouseOnTouch_ = false;  // the left button holds an on-screen control
  std::vector<SDL_Joystick*> virtualPads_;  // pads a script plugged in
  struct {
    int x = 0, y = 0;
    bool down = false;
  } scriptMouse_;  // where a script's mouse is
  bool help_ = false;
  bool paused_ = false;
  WorkshopOverlay workshop_{[this](const std::string& line) { Say(line); }};
  bool overlayPress_ = false;  // the held left button went to the workshop overlay
};

}  // namespace slammed::desktop
