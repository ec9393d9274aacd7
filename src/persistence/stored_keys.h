// Every key the game reads and writes in its preference store, built in this one place.
#pragma once

#include <algorithm>
#include <array>
#include <charconv>
#include <string>
#include <string_view>

namespace slammed::stored_keys {

// ---- per car and skin: the name, the car number, "_" and the skin number ----
// Built in place: the game's names fit, so reading a per-car entry needs no heap memory (some
// are read every frame). A longer name goes to the heap.
class PerCarSkinKey {
 public:
  PerCarSkinKey(std::string_view name, int idCarro, int skin) {
    constexpr std::size_t kNumbers = 2 * 11 + 1;  // two signed 32-bit numbers and "_"
    char* out = inline_.data();
    if (name.size() + kNumbers > inline_.size()) {
      heap_.resize(name.size() + kNumbers);
      out = heap_.data();
    }
    char* end = std::copy(name.begin(), name.end(), out);
    end = std::to_chars(end, end + 11, idCarro).ptr;
    *end++ = '_';
    end = std::to_chars(end, end + 11, skin).ptr;
    view_ = std::string_view(out, static_cast<std::size_t>(end - out));
  }
  PerCarSkinKey(const PerCarSkinKey&) = delete;
  PerCarSkinKey& operator=(const PerCarSkinKey&) = delete;
  operator std::string_view() const { return view_; }
  std::string_view View() const { return view_; }

 private:
  std::array<char, 64> inline_;
  std::string heap_;
  std::string_view view_;
};

// ---- car choice, unlocks, skins (no skin suffix) ----
inline constexpr std::string_view kChosenCar = "carro";
// A price is an unlock flag: 0 unlocked, anything else locked.
inline std::string CarPrice(int idCarro) { return "carro_" + std::to_string(idCarro); }
inline std::string SkinPrice(int idCarro, int skin) {
  return CarPrice(idCarro) + "_Skin_" + std::to_string(skin);
}
inline std::string ChosenSkin(int idCarro) { return "skinCarro" + std::to_string(idCarro); }

// ---- tracks: "Mapa " + the scene name; 0 open, anything else (and none) locked ----
inline std::string MapLock(std::string_view sceneName) { return "Mapa " + std::string(sceneName); }

// ---- game mode and options ----
inline constexpr std::string_view kGameMode = "ModoGame";
inline constexpr std::string_view kQuality = "Qualidade";
inline constexpr std::string_view kResolution = "Resolucao";
inline constexpr std::string_view kControls = "TipoControle";
inline constexpr std::string_view kThrottle = "TipoAcelerador";
inline constexpr std::string_view kManualGearbox = "CambioManual";
inline constexpr std::string_view kShowFps = "fpsShow";
inline constexpr std::string_view kMotionBlur = "MotionBlur";
inline constexpr std::string_view kRealisticSpeaker = "SomRealista";
inline constexpr std::string_view kRealisticMirrors = "RetrovisoresRealista";
inline constexpr std::string_view kEngineVolume = "VolumeRoncoCarro";
// The options screen's own: whether the native screen size was taken, that size, menu music.
inline constexpr std::string_view kInitResolution = "initResolucao";
inline constexpr std::string_view kResolutionWidth = "Resolucao_Largura";
inline constexpr std::string_view kResolutionHeight = "Resolucao_Altura";
inline constexpr std::string_view kMenuMusic = "MusicMenu";

// ---- menu and rewards ----
// The player's name, read by the racing kit in races.
inline constexpr std::string_view kPlayerName = "PlayerName";
// The reward kind written right before a rewarded video is asked for.
inline constexpr std::string_view kRewardKind = "tipoAds";

}  // namespace slammed::stored_keys
