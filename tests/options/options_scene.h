// Test helper: a store that logs its writes, and an options-screen scene with every widget.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "options/opceos_controller.h"
#include "persistence/save_controller.h"
#include "platform/audio/audio_source.h"
#include "platform/engine/scene.h"
#include "platform/engine/templates.h"
#include "platform/engine/world.h"
#include "platform/prefs/memory_pref_store.h"
#include "platform/render/post_process.h"
#include "platform/ui/widgets.h"

namespace slammed::testing {

// Keeps every write, in order, so a test can tell "saved nothing" from "saved the same value".
class WriteLogStore : public MemoryPrefStore {
 public:
  // Entries stay in call order and repeats are kept. Tests clear the list after their own set-up
  // writes, so what remains belongs to the step under test.
  std::vector<std::pair<std::string, PrefValue>> writes;

  // Each override logs first and then forwards to the base, so later reads through the same store
  // still see the value that was written.
  void SetInt(std::string_view k, std::int32_t v) override {
    writes.emplace_back(std::string(k), v);
    MemoryPrefStore::SetInt(k, v);
  }
  void SetFloat(std::string_view k, float v) override {
    writes.emplace_back(std::string(k), v);
    MemoryPrefStore::SetFloat(k, v);
  }
  void SetString(std::string_view k, std::string_view v) override {
    writes.emplace_back(std::string(k), std::string(v));
    MemoryPrefStore::SetString(k, v);
  }
};

// Three different names let a test tell a widget drawn as normal or selected from one the screen
// never touched.
inline const Sprite kNormal{"normal"};
inline const Sprite kSelected{"selected"};
inline const Sprite kAuthored{"authored"};

// Passing {} describes a menu screen whose profile has a motion-blur effect that starts disabled.
struct ScreenDef {
  bool menu = true;
  bool gameplay = false;
  // When false the profile gets no motion-blur effect at all, and motionBlurEnabled is not read.
  bool withMotionBlur = true;
  bool motionBlurEnabled = false;  // as the scene's profile is authored
};

// The widgets of one loaded options screen.
struct Screen {
  // These pointers own nothing. They point at components and objects created in the loaded scene,
  // so they are null before the first load and must not be used once that scene is gone.
  OpceosController* op = nullptr;
  std::array<Image*, 4> quality{};     // baixa, media, alta, ultra
  std::array<Image*, 4> resolution{};  // 360, 480, 720, 1080
  std::array<GameObject*, 4> control{};  // by catalog code: setas, volante, acelerometro, joystick
  Image* blurOn = nullptr;
  Image* blurOff = nullptr;
  Image* musicOn = nullptr;
  Image* musicOff = nullptr;
  Image* fpsBackground = nullptr;
  Text* fpsText = nullptr;
  Toggle* fps = nullptr;
  Toggle* speaker = nullptr;
  Toggle* mirrors = nullptr;
  Slider* engineVolume = nullptr;
  AudioSource* music = nullptr;
  PostProcessVolume* volume = nullptr;

  // Returns copies of the sprites as they are at the time of the call, so a result taken before an
  // action can be compared with one taken after it. The scene must have been loaded, since the
  // pointers are followed unchecked.
  std::array<Sprite, 4> QualityLooks() const { return Looks(quality); }
  std::array<Sprite, 4> ResolutionLooks() const { return Looks(resolution); }
  std::array<bool, 4> Highlights() const {
    return {control[0]->ActiveSelf(), control[1]->ActiveSelf(), control[2]->ActiveSelf(), control[3]->ActiveSelf()};
  }

 private:
  static std::array<Sprite, 4> Looks(const std::array<Image*, 4>& a) {
    return {a[0]->sprite, a[1]->sprite, a[2]->sprite, a[3]->sprite};
  }
};

// Registers scene `name`: a save controller and an options screen whose every widget is set and
// starts with the "authored" look (so a look the screen leaves alone shows). Loading it fills `out`.
inline void RegisterScreenScene(World& world, const std::string& name, ScreenDef def, Screen& out) {
  // The lambda keeps its own copy of def but only a reference to out, so the caller's Screen must
  // outlive every load of this scene. Each load overwrites it.
  world.Scenes().Register(name, std::make_shared<LambdaSceneTemplate>([def, &out](Scene& s) {
    s.CreateObject("SaveController").AddComponent<SaveController>();
    GameObject& root = s.CreateObject("Opcoes");
    auto image = [&](const std::string& n) {
      Image& i = s.CreateObject(n, &root).AddComponent<Image>();
      i.sprite = kAuthored;
      return &i;
    };
    Screen w;
    const char* q[] = {"baixa", "media", "alta", "ultra"};
    const char* r[] = {"360", "480", "720", "1080"};
    const char* c[] = {"setas", "volante", "acelerometro", "joystick"};
    // The index is the saved code, so the order of the three name lists matters: index 1 is
    // "media", "480" and "volante".
    for (int i = 0; i < 4; ++i) {
      w.quality[i] = image(q[i]);
      w.resolution[i] = image(r[i]);
      w.control[i] = &s.CreateObject(c[i], &root);
    }
    w.blurOn = image("blurOn");
    w.blurOff = image("blurOff");
    w.musicOn = image("musicOn");
    w.musicOff = image("musicOff");
    w.fpsBackground = image("fundoFps");
    w.fpsText = &s.CreateObject("fpsText", &root).AddComponent<Text>();
    w.fps = &s.CreateObject("fps", &root).AddComponent<Toggle>();
    w.speaker = &s.CreateObject("altoFalante", &root).AddComponent<Toggle>();
    w.mirrors = &s.CreateObject("retrovisores", &root).AddComponent<Toggle>();
    w.engineVolume = &s.CreateObject("volumeRonco", &root).AddComponent<Slider>();
    w.music = &s.CreateObject("musica", &root).AddComponent<AudioSource>();
    w.music->SetClip("MenuMusic");
    w.music->SetLoop(true);
    w.volume = &s.CreateObject("volume", &root).AddComponent<PostProcessVolume>();
    if (def.withMotionBlur) w.volume->AddMotionBlur().enabled = def.motionBlurEnabled;

    // Added after the widgets, so every pointer handed over below already exists.
    OpceosController& op = root.AddComponent<OpceosController>();
    op.bntNormal = kNormal;
    op.bntSelecionado = kSelected;
    op.volume = w.volume;
    op.menu = def.menu;
    op.gameplay = def.gameplay;
    op.motionBlurOP = {w.blurOn, w.blurOff};
    op.interfaceOp = {w.fpsText, w.fps, w.fpsBackground};
    // Designated initializers must follow the declaration order of the struct, not the code order,
    // hence the indexes 2, 3, 0, 1.
    op.controles = {.acelerometro = w.control[2], .joystick = w.control[3], .setas = w.control[0], .volante = w.control[1]};
    // Filled by position: 0 goes to the member ahead of the images, then come the images for codes
    // 0 to 3.
    op.resolucao = {0, w.resolution[0], w.resolution[1], w.resolution[2], w.resolution[3]};
    op.qualidade = {0, w.quality[0], w.quality[1], w.quality[2], w.quality[3]};
    op.opCarro = {w.speaker, w.mirrors, w.engineVolume};
    op.musicMenu = {w.music, w.musicOn, w.musicOff};
    w.op = &op;
    // Copied out in one go at the end, so the caller does not get a partly filled Screen.
    out = w;
  }));
}

}  // namespace slammed::testing
