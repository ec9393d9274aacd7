// Reward dispatch: what an earned rewarded video unlocks, by the kind stored under "tipoAds".
//
// The receivers (the menu and the workshop) build on the ad service, so the service cannot name
// them; each binds its own handler to its kinds when it registers its types, with a member
// pointer the compiler checks. The first active component of the bound type in the loaded scenes
// gets the handler called. The menu binds "carro" and "skin", the workshop "skinGamePlay".
#pragma once

#include <array>
#include <functional>
#include <string_view>
#include <typeindex>
#include <typeinfo>

namespace slammed {

class Component;
class World;

// Every reward kind a requester writes.
inline constexpr std::array<std::string_view, 3> kRewardKinds{"carro", "skin", "skinGamePlay"};

// Binds `kind` to `call` on components of exactly `type`. Throws GameError for a kind not in
// kRewardKinds, or one already bound to another type; binding the same type again replaces it.
void BindRewardReceiver(std::string_view kind, std::type_index type, std::function<void(Component&)> call);

template <class T>
void BindReward(std::string_view kind, void (T::*handler)()) {
  BindRewardReceiver(kind, std::type_index(typeid(T)), [handler](Component& c) { (static_cast<T&>(c).*handler)(); });
}

// Throws GameError naming every kind no receiver is bound to; the game calls it once all of its
// types are registered.
void CheckRewardReceivers();

// Calls the receiver of `kind`. False, doing nothing, for an unknown or unbound kind, or when no
// component of the receiver's type is active in the loaded scenes.
bool DispatchReward(World& world, std::string_view kind);

}  // namespace slammed
