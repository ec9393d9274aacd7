// The desktop game's window, frame loop, mouse handling, scripts, screenshots and photos.
#include "desktop/window.h"

#include <epoxy/gl.h>
#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <utility>

#include "desktop/audio_out.h"
#include "desktop/body_lines.h"
#include "desktop/gl_renderer.h"
#include "desktop/pictures.h"
#include "frontend/render_settings.h"
#include "frontend/scene_check.h"
#include "frontend/scene_clock.h"
#include "frontend/ui.h"
#include "frontend/ui_layout.h"
#include "gameplay/camera_print.h"
#include "persistence/saved_bool.h"
#include "persistence/stored_keys.h"
#include "workshop/build_code.h"

namespace slammed::desktop {

namespace {

std::optional<std::string> Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::optional<std::string>(v) : std::nullopt;
}

}  // namespace

DesktopGame::DesktopGame(WindowOptions options) : options_(std::move(options)) {
  meshes_.LoadDirectory(options_.game.content);
  options_.game.contentChecks = [this](ContentLibrary& lib) { frontend::AddMeshChecks(lib, meshes_); };
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0) throw std::runtime_error(std::string("cannot open a window: ") + SDL_GetError());
  // The display's own size is the native size the resolution options take their shares of.
  if (SDL_DisplayMode mode; SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0)
    options_.game.screenWidth = mode.w, options_.game.screenHeight = mode.h;
  try {
    game_ = std::make_unique<Game>(std::move(options_.game));
  } catch (...) {
    SDL_Quit();
    throw;
  }
  // Fitment is judged against the bodies as drawn.
  GetWorld().EmplaceService<BodyLineLibrary>(BodyLinesOf(meshes_));
  cache_ = std::make_unique<frontend::SceneCache>(meshes_);

  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow("slammed", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options_.width, options_.height, flags);
  if (!window_) {
    SDL_Quit();
    throw std::runtime_error(std::string("cannot open a window: ") + SDL_GetError());
  }
  gl_ = SDL_GL_CreateContext(window_);
  if (!gl_) {
    SDL_DestroyWindow(window_);
    SDL_Quit();
    throw std::runtime_error(std::string("cannot get an OpenGL 3.3 core context: ") + SDL_GetError());
  }
  SDL_GL_MakeCurrent(window_, gl_);
  SDL_GL_SetSwapInterval(options_.vsync ? 1 : 0);
  SDL_GL_GetDrawableSize(window_, &width_, &height_);
  renderer_ = std::make_unique<GlRenderer>();

  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  frontend::LoadUiFonts(io);
  ImGui_ImplSDL2_InitForOpenGL(window_, gl_);
  ImGui_ImplOpenGL3_Init("#version 330 core");
  imgui_ = true;
  audio_ = std::make_unique<AudioOut>(std::cerr);
}

DesktopGame::~DesktopGame() {
  audio_.reset();
  pad_.Close();
  for (SDL_Joystick* j : virtualPads_) {
    const SDL_JoystickID id = SDL_JoystickInstanceID(j);
    SDL_JoystickClose(j);
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
      if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
  }
  if (imgui_) {
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
  }
  renderer_.reset();
  if (gl_) SDL_GL_DeleteContext(gl_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_Quit();
  game_.reset();
}

frontend::RenderSettings DesktopGame::RenderSettingsNow() {
  const bool mirrors = SavedBool::Read(GetWorld().Prefs(), stored_keys::kRealisticMirrors, false);
  return frontend::ReadRenderSettings(GetWorld(), camera_, mirrors);
}

void DesktopGame::Say(const std::string& line) {
  std::ostream& out = options_.out ? *options_.out : std::cout;
  out << line << "\n" << std::flush;
}

bool DesktopGame::PhotoMode() {
  // Found, not through the accessor that caches: drawing never changes the game.
  const CameraPrint* print = GetWorld().FindObjectOfType<CameraPrint>();
  return print && print->EscondendoUI();
}

void DesktopGame::DrawFrame(double dt) {
  audio_->Feed(GetWorld());
  SDL_GL_GetDrawableSize(window_, &width_, &height_);
  const bool photo = PhotoMode();
  if (photo && !wasPhoto_) photoPending_ = true;
  wasPhoto_ = photo;
  frontend::UpdateCamera(GetWorld(), {.photoMode = photo, .snap = snap_}, input_, dt, camera_);
  input_ = {};
  frontend::BuildDrawing(GetWorld(), camera_, *cache_, drawing_);
  renderer_->Draw(drawing_, RenderSettingsNow(), width_, height_);

  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  int ww = 0, wh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  frontend::DrawUi(GetWorld(), *ImGui::GetBackgroundDrawList(), static_cast<float>(ww), static_cast<float>(wh));
  // The workshop's additions sit with the widgets, under the race screens and never in a photo.
  if (!photo) workshop_.Draw(GetWorld(), *ImGui::GetBackgroundDrawList(), static_cast<float>(ww), static_cast<float>(wh));
  DrawOverlays(*ImGui::GetForegroundDrawList(), static_cast<float>(ww), static_cast<float>(wh));
  ImGui::Render();
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
  meshes_.TrimCache(2048);
  // Entering photo mode takes the first picture of the clean screen.
  if (photoPending_) {
    photoPending_ = false;
    TakePhoto();
  }
}

bool DesktopGame::SaveFrame(const std::filesystem::path& file) {
  frontend::Image img = renderer_->ReadFrame(width_, height_);
  // Every picture carries the current car's build code (none away from a car).
  return WritePng(file, img.width, img.height, img.rgba.data(), CurrentBuildCode(GetWorld()));
}

void DesktopGame::TakePhoto() {
  const std::filesystem::path folder = PicturesFolder(Env);
  std::error_code ec;
  if (folder.empty() || (std::filesystem::create_directories(folder, ec), !std::filesystem::is_directory(folder, ec))) {
    Say("photo not saved: no pictures folder");
    return;
  }
  const auto now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  const auto file = PhotoPath(folder, now);
  if (SaveFrame(file)) Say("photo saved to " + file.string());
  else Say("photo not saved: cannot write " + file.string());
}

void DesktopGame::Swap() { SDL_GL_SwapWindow(window_); }

void DesktopGame::HandleEvent(const SDL_Event& e) {
  ImGui_ImplSDL2_ProcessEvent(&e);
  World& world = GetWorld();
  int ww = 0, wh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  const float fw = static_cast<float>(ww), fh = static_cast<float>(wh);
  using frontend::PointerEvent;
  switch (e.type) {
    case SDL_QUIT: quit_ = true; break;
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.button == SDL_BUTTON_LEFT) {
        overlayPress_ = !PhotoMode() && workshop_.Press(world, float(e.button.x), float(e.button.y), fw, fh);
        if (overlayPress_) break;
        // A press on a control belongs to the widgets, then to the on-screen driving controls;
        // anywhere else it turns the camera. A finger's own events hold the driving controls, so
        // the mouse press the system makes from a touch only keeps the camera still there.
        const frontend::UiView view = frontend::ViewForWindow(fw, fh);
        const float x = static_cast<float>(e.button.x), y = static_cast<float>(e.button.y);
        const bool onUi = frontend::HitTest(world, view.ToCanvas({x, y})) != nullptr;
        const bool fromTouch = e.button.which == SDL_TOUCH_MOUSEID;
        if (!onUi && (fromTouch ? TouchShown() && touch_.Hit(x, y) : TouchPress(frontend::kMousePointer, x, y))) {
          mouseOnTouch_ = !fromTouch;
          break;
        }
        dragging_ = !onUi;
        frontend::HandlePointer(world, {PointerEvent::Down, x, y}, fw, fh);
      }
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.button == SDL_BUTTON_LEFT) {
        if (std::exchange(overlayPress_, false)) break;
        if (mouseOnTouch_) touch_.Release(frontend::kMousePointer);
        mouseOnTouch_ = false;
        frontend::HandlePointer(world, {PointerEvent::Up, float(e.button.x), float(e.button.y)}, fw, fh);
        dragging_ = false;
      }
      break;
    case SDL_MOUSEMOTION:
      if (overlayPress_) break;
      if (mouseOnTouch_) {
        touch_.Move(frontend::kMousePointer, float(e.motion.x), float(e.motion.y));
        break;
      }
      if (e.motion.state & SDL_BUTTON_LMASK)
        frontend::HandlePointer(world, {PointerEvent::Move, float(e.motion.x), float(e.motion.y)}, fw, fh);
      if (dragging_) input_.dragX += static_cast<float>(e.motion.xrel), input_.dragY += static_cast<float>(e.motion.yrel);
      break;
    // Fingers hold the on-screen driving controls, several at once (window fractions 0..1).
    case SDL_FINGERDOWN: TouchPress(static_cast<frontend::PointerId>(e.tfinger.fingerId), e.tfinger.x * fw, e.tfinger.y * fh); break;
    case SDL_FINGERMOTION: touch_.Move(static_cast<frontend::PointerId>(e.tfinger.fingerId), e.tfinger.x * fw, e.tfinger.y * fh); break;
    case SDL_FINGERUP: touch_.Release(static_cast<frontend::PointerId>(e.tfinger.fingerId)); break;
    case SDL_WINDOWEVENT:
      // Keys and controls held when the window loses the keyboard or the pointer are let go.
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) held_.fill(false);
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_LEAVE) {
        if (mouseOnTouch_) touch_.Release(frontend::kMousePointer);
        mouseOnTouch_ = false;
      }
      break;
    case SDL_MOUSEWHEEL: input_.wheel += static_cast<float>(e.wheel.y); break;
    case SDL_TEXTINPUT:
      if (!workshop_.Text(e.text.text)) frontend::HandleText(world, e.text.text);
      break;
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
    case SDL_CONTROLLERBUTTONDOWN: HandlePad(e); break;
    case SDL_KEYUP: TrackKey(e.key); break;
    case SDL_KEYDOWN: {
      TrackKey(e.key);
      // The workshop overlay's keys and paste field come first; none of them drives. Ctrl and
      // Shift count when held (events a script pushes carry no modifiers of their own).
      SDL_KeyboardEvent key = e.key;
      if (held_[SDL_SCANCODE_LCTRL] || held_[SDL_SCANCODE_RCTRL]) key.keysym.mod = static_cast<Uint16>(key.keysym.mod | KMOD_CTRL);
      if (held_[SDL_SCANCODE_LSHIFT] || held_[SDL_SCANCODE_RSHIFT]) key.keysym.mod = static_cast<Uint16>(key.keysym.mod | KMOD_SHIFT);
      if (workshop_.Key(world, key) || HandleDrivingKey(e.key)) break;
      switch (e.key.keysym.sym) {
        case SDLK_BACKSPACE: frontend::HandleKey(world, frontend::UiKey::Backspace); break;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: frontend::HandleKey(world, frontend::UiKey::Enter); break;
        case SDLK_ESCAPE: frontend::HandleKey(world, frontend::UiKey::Escape); break;
        // F12 takes a photo of the frame (P in photo mode too: see HandleDrivingKey).
        case SDLK_F12: photoPending_ = true; break;
        default: break;
      }
      break;
    }
    default: break;
  }
}

int DesktopGame::Play() {
  using Clock = std::chrono::steady_clock;
  auto last = Clock::now();
  frontend::FixedStepClock clock{.step = kStep};
  while (!quit_ && !game_->Bridge().QuitRequested()) {
    PumpEvents();
    // The system's text input (and its on-screen keyboard) only while a field is edited.
    const bool editing = frontend::EditingText(GetWorld()) || workshop_.Editing();
    if (editing != (SDL_IsTextInputActive() == SDL_TRUE)) {
      if (editing) SDL_StartTextInput();
      else SDL_StopTextInput();
    }
    const auto now = Clock::now();
    double dt = std::chrono::duration<double>(now - last).count();
    last = now;
    // Paused, the game stands still (the clock drops the time so it does not catch up after).
    for (int n = clock.Advance(dt); n > 0; --n)
      if (!paused_) {
        DriveStep(kStep);
        GetWorld().Step(kStep);
      }
    DrawFrame(dt);
    Swap();
  }
  return 0;
}

int DesktopGame::RunScript(std::istream& in) {
  snap_ = true;
  std::ostream& out = options_.out ? *options_.out : std::cout;
  ConsoleHooks hooks = game_->Hooks();
  // Waits step the world at 1/60 s; every 30th frame is drawn so the window shows the run.
  long long frames = 0;
  double drawnAt = GetWorld().Time();
  // Every step takes the window's input first, as playing does, so pushed keys, pointers and
  // pads drive the game through the same paths.
  hooks.step = [this, &frames, &drawnAt](double dt) {
    PumpEvents();
    DriveStep(dt);
    GetWorld().Step(dt);
    if (++frames % 30 == 0) {
      DrawFrame(GetWorld().Time() - drawnAt);
      drawnAt = GetWorld().Time();
      Swap();
    }
  };
  CommandRegistry commands = GameCommands();
  commands.Add("screenshot", {.input = false,
                              .usage = "screenshot FILE",
                              .help = "write the current frame as a PNG",
                              .run = [this, &drawnAt](Console& c, const std::vector<std::string>& args, std::string_view) {
                                if (args.size() != 1) throw CommandError("usage: screenshot FILE");
                                DrawFrame(GetWorld().Time() - drawnAt);
                                drawnAt = GetWorld().Time();
                                if (!SaveFrame(args[0])) throw CommandError("cannot write " + args[0]);
                                Swap();
                                c.Out() << "screenshot " << args[0] << "\n";
                              }});
  AddInputCommands(commands);
  AddOverlayCommands(commands);
  // Lines that neither ran the game on nor worked a widget (the readouts, queued key and pointer
  // events) draw no frame of their own: the next one shows their effect.
  auto drawsFrame = [&commands, this, &drawnAt](const std::string& line) {
    if (GetWorld().Time() != drawnAt) return true;
    std::istringstream words(line);
    std::string name;
    words >> name;
    const Command* c = commands.Find(name);
    return !c || c->input;
  };
  Console console(GetWorld(), out, hooks, commands);
  int status = 0;
  std::string line;
  int number = 0;
  DrawFrame(0);
  while (!quit_ && std::getline(in, line)) {
    ++number;
    if (!console.RunLine(line, number)) status = 1;
    // Each line's answer goes out at once, so a program feeding the script can read it.
    out.flush();
    if (console.QuitRequested() || game_->Bridge().QuitRequested()) break;
    PumpEvents();
    if (!drawsFrame(line)) continue;
    DrawFrame(GetWorld().Time() - drawnAt);
    drawnAt = GetWorld().Time();
    Swap();
  }
  return status;
}

}  // namespace slammed::desktop
