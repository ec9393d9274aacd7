// Reward dispatch through the receivers' own bindings.
#include "ads/reward_dispatch.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/errors.h"
#include "platform/engine/world.h"

namespace slammed {
namespace {

// Keeps one list of handlers for the whole process, keyed by reward kind, and calls the matching
// one on a live component. Binding comes first, then the check that no kind lacks a receiver, then
// dispatch; all go through the same static list. A component is matched by its exact dynamic type.
struct Binding {
  std::string_view kind;
  std::type_index type = std::type_index(typeid(void));
  std::function<void(Component&)> call;
};

// Filled while the game's types are registered, before any world runs; read only afterwards.
std::vector<Binding>& Bindings() {
  static std::vector<Binding> bindings;
  return bindings;
}

const Binding* Find(std::string_view kind) {
  for (const Binding& b : Bindings())
    if (b.kind == kind) return &b;
  return nullptr;
}

}  // namespace

void BindRewardReceiver(std::string_view kind, std::type_index type, std::function<void(Component&)> call) {
  auto known = std::find(kRewardKinds.begin(), kRewardKinds.end(), kind);
  if (known == kRewardKinds.end()) throw GameError("reward kind \"" + std::string(kind) + "\" is no kind a requester writes");
  for (Binding& b : Bindings())
    if (b.kind == kind) {
      if (b.type != type)
        throw GameError("reward kind \"" + std::string(kind) + "\" is already bound to another receiver type");
      b.call = std::move(call);
      return;
    }
  // Stores the view from kRewardKinds, which refers to a string literal, because the caller's kind
  // may point at text that does not live as long.
  Bindings().push_back({*known, type, std::move(call)});
}

void CheckRewardReceivers() {
  std::string missing;
  for (std::string_view kind : kRewardKinds)
    if (!Find(kind)) missing += (missing.empty() ? "\"" : ", \"") + std::string(kind) + "\"";
  if (!missing.empty()) throw GameError("no receiver is bound to the reward kinds " + missing);
}

bool DispatchReward(World& world, std::string_view kind) {
  const Binding* b = Find(kind);
  if (!b) return false;
  Component* target = nullptr;
  world.ForEachActiveComponent([&](Component& c) {
    // typeid gives the object's own class, so an instance of a class derived from the bound type
    // is passed over.
    if (std::type_index(typeid(c)) == b->type) target = &c;
    return target == nullptr;
  });
  if (!target) return false;
  b->call(*target);
  return true;
}

}  // namespace slammed
