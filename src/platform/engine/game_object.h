// GameObject: a node of a scene with a name, tag, layer, transform, children and components.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/errors.h"
#include "platform/core/math.h"
#include "platform/engine/component.h"

namespace slammed {

class Scene;

class GameObject : public Object {
 public:
  ~GameObject() override;

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& Tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  const std::string& Layer() const { return layer_; }
  void SetLayer(std::string layer) { layer_ = std::move(layer); }

  bool ActiveSelf() const { return activeSelf_; }
  bool ActiveInHierarchy() const;
  // Showing runs the creation step of components never created yet, then enable steps;
  // hiding runs disable steps and stops the routines of every component below.
  void SetActive(bool active);

  GameObject* Parent() const { return parent_; }
  int ChildCount() const { return static_cast<int>(children_.size()); }
  // Throws IndexOutOfRangeError past the children.
  GameObject& Child(int index) const;
  // Descendant by a "/"-separated path of names, or nullptr.
  GameObject* Find(std::string_view path) const;
  // Re-parents, keeping the local transform. nullptr makes it a root of its scene.
  void SetParent(GameObject* parent);
  // "Root/Child/Grandchild".
  std::string Path() const;

  Scene& GetScene() const { return *scene_; }
  World& GetWorld() const;

  // Transform. Positions and rotations without "Local" are in world space.
  Vec3 LocalPosition() const { return localPosition_; }
  void SetLocalPosition(Vec3 p) { localPosition_ = p; }
  Quat LocalRotation() const { return localRotation_; }
  void SetLocalRotation(Quat q) { localRotation_ = q; }
  Vec3 LocalScale() const { return localScale_; }
  void SetLocalScale(Vec3 s) { localScale_ = s; }
  Vec3 Position() const;
  void SetPosition(Vec3 p);
  Quat Rotation() const;
  void SetRotation(Quat q);
  Vec3 Forward() const { return Rotation().Rotate({0, 0, 1}); }
  // Product of the scales up the hierarchy (exact while rotations and scales do not skew).
  Vec3 LossyScale() const;
  // A point from this object's local space to world space (scale, rotate, move, up every parent).
  Vec3 TransformPoint(Vec3 local) const;
  // A world point into this object's local space; a zero scale axis maps to 0.
  Vec3 InverseTransformPoint(Vec3 world) const;

  template <class T, class... Args>
  T& AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *c;
    Attach(std::move(c));
    return ref;
  }
  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (!c->destroyQueued_)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  // This object first, then its descendants depth first.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !ActiveInHierarchy()) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (auto& ch : children_)
      if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }
  // Moves on whenever a component is attached or removed: equal numbers mean the same list.
  std::uint32_t ComponentsVersion() const { return componentsVersion_; }
  const std::vector<std::unique_ptr<GameObject>>& Children() const { return children_; }

 private:
  friend class Scene;
  friend class World;
  GameObject(Scene& scene, std::string name);

  void Attach(std::unique_ptr<Component> c);

  Scene* scene_;
  std::string name_;
  std::string tag_ = "Untagged";
  std::string layer_ = "Default";
  bool activeSelf_ = true;
  bool destroyQueued_ = false;
  std::uint32_t componentsVersion_ = 0;
  GameObject* parent_ = nullptr;
  std::vector<std::unique_ptr<GameObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  Vec3 localPosition_{};
  Quat localRotation_{};
  Vec3 localScale_{1, 1, 1};
};

// Shows or hides the object a scene reference names; an unset or destroyed one is skipped
// (scenes leave optional controls unset).
inline void SetActiveIfPresent(const Ref<GameObject>& object, bool active) {
  if (GameObject* o = object.get()) o->SetActive(active);
}

template <class T>
T* Component::GetComponent() const {
  return owner_->GetComponent<T>();
}

}  // namespace slammed
