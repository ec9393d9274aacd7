// A world with an in-memory store and one empty scene, for widget tests.
#pragma once

#include <memory>

#include "platform/engine/scene.h"
#include "platform/engine/world.h"
#include "platform/prefs/memory_pref_store.h"
#include "platform/ui/types.h"

namespace slammed {

struct UiTestWorld {
  UiTestWorld() : world(std::make_unique<MemoryPrefStore>()), scene(&world.CreateScene("UiTest")) {
    RegisterUiTypes();
  }
  GameObject& Object(const char* name, GameObject* parent = nullptr) { return scene->CreateObject(name, parent); }

  World world;
  Scene* scene;
};

}  // namespace slammed
