// Every key the game reads and writes in its preference store, built in this one place.
#pragma once

#include <string>
#include <string_view>

namespace slammed::stored_keys {

// ---- per car and skin: the name, the car number, "_" and the skin number ----
inline std::string PerCarSkin(std::string_view name, int idCarro, int skin) {
  std::string key(name);
  key += std::to_string(idCarro);
  key += '_';
  key += std::to_string(skin);
  return key;
}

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
