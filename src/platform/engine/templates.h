// Templates: what resources and scenes are made from. A template builds objects; content files
// and tests both provide them.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace slammed {

class GameObject;
class Scene;

// Builds one object tree (a car, a prop) into a scene.
class ObjectTemplate {
 public:
  virtual ~ObjectTemplate() = default;
  virtual GameObject& Build(Scene& scene, GameObject* parent) const = 0;
};

// Fills a freshly created scene with its objects.
class SceneTemplate {
 public:
  virtual ~SceneTemplate() = default;
  virtual void Build(Scene& scene) const = 0;
};

class LambdaObjectTemplate : public ObjectTemplate {
 public:
  using Fn = std::function<GameObject&(Scene&, GameObject*)>;
  explicit LambdaObjectTemplate(Fn fn) : fn_(std::move(fn)) {}
  GameObject& Build(Scene& scene, GameObject* parent) const override { return fn_(scene, parent); }

 private:
  Fn fn_;
};

class LambdaSceneTemplate : public SceneTemplate {
 public:
  using Fn = std::function<void(Scene&)>;
  explicit LambdaSceneTemplate(Fn fn) : fn_(std::move(fn)) {}
  void Build(Scene& scene) const override { fn_(scene); }

 private:
  Fn fn_;
};

// Templates by path ("Carros/Fusca") or by scene name.
template <class T>
class Library {
 public:
  void Register(std::string key, std::shared_ptr<const T> item) { items_[std::move(key)] = std::move(item); }
  const T* Find(const std::string& key) const {
    auto it = items_.find(key);
    return it == items_.end() ? nullptr : it->second.get();
  }
  std::vector<std::string> Keys() const {
    std::vector<std::string> out;
    for (auto& [k, v] : items_) out.push_back(k);
    return out;
  }

 private:
  std::map<std::string, std::shared_ptr<const T>> items_;
};

using ResourceLibrary = Library<ObjectTemplate>;
using SceneLibrary = Library<SceneTemplate>;

}  // namespace slammed
