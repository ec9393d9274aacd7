// Reward dispatch: what an earned rewarded video unlocks, by the kind stored under "tipoAds".
//
// The receivers (the menu and the workshop) build on the ad service, so the service reaches
// them by name through the type registry instead of linking them: the first active component
// of the registered type in the loaded scenes gets the registered handler called, with no
// argument. The menu controller registers as "MenuController" with the handlers
// "LiberarCarroDpsDoAds" and "LiberarSkinCarroDpsDoAds", the workshop as "Oficina" with
// "LiberarSkinCarroDpsDoAds".
#pragma once

#include <array>
#include <string_view>

namespace slammed {

class World;

struct RewardReceiver {
  std::string_view kind;     // value of "tipoAds"
  std::string_view type;     // registered component type
  std::string_view handler;  // registered handler of that type
};

inline constexpr std::array<RewardReceiver, 3> kRewardReceivers{{
    {"carro", "MenuController", "LiberarCarroDpsDoAds"},
    {"skin", "MenuController", "LiberarSkinCarroDpsDoAds"},
    {"skinGamePlay", "Oficina", "LiberarSkinCarroDpsDoAds"},
}};

// Calls the receiver of `kind`. False, doing nothing, for an unknown kind or when no component
// of the receiver's type is in the loaded scenes. A receiver type that lacks its handler is a
// GameError.
bool DispatchReward(World& world, std::string_view kind);

}  // namespace slammed
