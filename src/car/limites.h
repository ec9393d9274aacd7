// What the game's controls allow for each stored value of a car: the workshop's slider ranges
// (tools/make_scenes.py builds the sliders with these) and the lists the selectors offer.
#pragma once

namespace slammed::limites {

inline constexpr float kRodaMin = 0, kRodaMax = 1;                // rim size, rim width, wheel offsets
inline constexpr float kSuspensaoMin = 0, kSuspensaoMax = 0.6f;   // ride height, front and rear
inline constexpr float kCambagemMin = -15, kCambagemMax = 15;     // camber, front and rear
inline constexpr float kAcabamentoMin = 0, kAcabamentoMax = 1;    // gloss and metal, body and wheels
inline constexpr float kAlfaVidroMin = 0, kAlfaVidroMax = 1;      // glass tint strength
inline constexpr float kVolumeMin = 0, kVolumeMax = 1;            // the player's engine volume
inline constexpr float kCanalMin = 0, kCanalMax = 1;              // every colour channel
inline constexpr int kTamanhoPneuMin = 0, kTamanhoPneuMax = 12;   // tyre-size codes
inline constexpr int kTracaoMin = 1, kTracaoMax = 3;              // drive types

}  // namespace slammed::limites
