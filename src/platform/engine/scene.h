// Scene: a named set of root objects, loaded and unloaded as a whole.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/game_object.h"

namespace slammed {

class World;

class Scene {
 public:
  Scene(World& world, std::string name) : world_(&world), name_(std::move(name)) {}
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& Name() const { return name_; }
  World& GetWorld() const { return *world_; }

  // A new object, active, under `parent` or as a root. Its components get their creation step
  // when added, unless the world is building (scene load, template copy).
  GameObject& CreateObject(std::string name, GameObject* parent = nullptr);
  GameObject& CreateObject(const SharedName& name, GameObject* parent = nullptr);
  // A root object by name, then a "/"-separated path below it; nullptr when absent.
  GameObject* Find(std::string_view path) const;
  const std::vector<std::unique_ptr<GameObject>>& Roots() const { return roots_; }

 private:
  friend class World;
  friend class GameObject;

  GameObject& Adopt(std::unique_ptr<GameObject> o, GameObject* parent);

  World* world_;
  std::string name_;
  std::vector<std::unique_ptr<GameObject>> roots_;
};

}  // namespace slammed
