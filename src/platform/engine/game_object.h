// GameObject: a node of a scene with a name, tag, layer, transform, children and components.
#pragma once

#include <cstdint>
#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/core/errors.h"
#include "platform/core/math.h"
#include "platform/engine/component.h"

namespace slammed {

class Scene;

// A name held by many objects without a copy each: the copies of one template node all hold the
// node's. Counted without atomics, as scenes are built and torn down on one thread.
class SharedName {
 public:
  SharedName() = default;
  explicit SharedName(std::string text) : block_(new Block{1, std::move(text)}) {}
  SharedName(const SharedName& other) : block_(other.block_) {
    if (block_) ++block_->refs;
  }
  SharedName(SharedName&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
  SharedName& operator=(SharedName other) noexcept {
    std::swap(block_, other.block_);
    return *this;
  }
  ~SharedName() {
    if (block_ && --block_->refs == 0) delete block_;
  }

  explicit operator bool() const { return block_ != nullptr; }
  // Only when set.
  const std::string& operator*() const { return block_->text; }
  const std::string* operator->() const { return &block_->text; }

 private:
  struct Block {
    std::size_t refs;
    std::string text;
  };
  Block* block_ = nullptr;
};

// The components of one object, in the order attached. The first two sit in the list itself, as
// most objects have no more; past that they move to a block of their own.
class ComponentList {
 public:
  using value_type = std::unique_ptr<Component>;
  using iterator = value_type*;
  using const_iterator = const value_type*;

  ComponentList() noexcept : inline_{} {}
  ComponentList(const ComponentList&) = delete;
  ComponentList& operator=(const ComponentList&) = delete;
  ~ComponentList() {
    clear();
    if (OnHeap()) delete[] heap_;
    else std::destroy_at(&inline_);
  }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  value_type* data() { return OnHeap() ? heap_ : inline_; }
  const value_type* data() const { return OnHeap() ? heap_ : inline_; }
  iterator begin() { return data(); }
  iterator end() { return data() + size_; }
  const_iterator begin() const { return data(); }
  const_iterator end() const { return data() + size_; }
  const value_type& operator[](std::size_t i) const { return data()[i]; }

  void push_back(value_type c) {
    if (size_ == capacity_) Grow();
    data()[size_++] = std::move(c);
  }
  // Like a vector's: the ones after move down one.
  iterator erase(const_iterator pos) {
    value_type* p = data() + (pos - data());
    std::move(p + 1, end(), p);
    data()[--size_].reset();
    return p;
  }
  // Destroys the components first to last.
  void clear() {
    for (value_type& c : *this) c.reset();
    size_ = 0;
  }

 private:
  static constexpr std::uint32_t kInline = 2;
  bool OnHeap() const { return capacity_ > kInline; }
  void Grow() {
    auto* grown = new value_type[capacity_ * 2];
    std::move(begin(), end(), grown);
    if (OnHeap()) delete[] heap_;
    else std::destroy_at(&inline_);
    heap_ = grown;
    capacity_ *= 2;
  }

  std::uint32_t size_ = 0;
  std::uint32_t capacity_ = kInline;
  union {
    value_type inline_[kInline];
    value_type* heap_;
  };
};

class GameObject : public Object {
 public:
  ~GameObject() override;

  const std::string& Name() const { return nameShared_ ? *sharedName_ : ownName_; }
  void SetName(std::string name);
  // Holds `name` itself rather than a copy of its text; an unset one names the object "".
  void SetName(const SharedName& name);
  // Tags and layers are read as they were set; objects share one copy of each distinct one.
  const std::string& Tag() const { return InternedName(tag_); }
  void SetTag(std::string_view tag) { tag_ = Intern(tag); }
  const std::string& Layer() const { return InternedName(layer_); }
  void SetLayer(std::string_view layer) { layer_ = Intern(layer); }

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
        if (auto* t = As<T>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = As<T>(c.get())) out.push_back(t);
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
  const ComponentList& Components() const { return components_; }
  // Moves on whenever a component is attached or removed: equal numbers mean the same list.
  std::uint32_t ComponentsVersion() const { return componentsVersion_; }
  const std::vector<std::unique_ptr<GameObject>>& Children() const { return children_; }
  // Room for `count` children in all, for a builder that knows how many it adds.
  void ReserveChildren(std::size_t count) { children_.reserve(count); }

 private:
  friend class Scene;
  friend class World;
  GameObject(Scene& scene, std::string name);
  GameObject(Scene& scene, const SharedName& name);

  // `c` as a T, or nullptr. For a type nothing derives from, comparing the exact type is much
  // cheaper than a cast through the class tree that fails.
  template <class T>
  static T* As(Component* c) {
    if constexpr (std::is_final_v<T>) return typeid(*c) == typeid(T) ? static_cast<T*>(c) : nullptr;
    else return dynamic_cast<T*>(c);
  }
  void Attach(std::unique_ptr<Component> c);
  void DropName();

  // The index of a tag or layer in the process's table of them, which only grows.
  static std::uint16_t Intern(std::string_view name);
  static const std::string& InternedName(std::uint16_t index);
  static constexpr std::uint16_t kUntagged = 0, kDefaultLayer = 1;

  // What the frame, the walks and the teardown read first, then the transform; the names,
  // which only lookups and messages read, last.
  bool activeSelf_ = true;
  bool destroyQueued_ = false;
  bool nameShared_ = false;  // sharedName_ is the name, not ownName_
  GameObject* parent_ = nullptr;
  std::uint32_t componentsVersion_ = 0;
  std::uint16_t tag_ = kUntagged;
  std::uint16_t layer_ = kDefaultLayer;
  ComponentList components_;
  std::vector<std::unique_ptr<GameObject>> children_;
  Scene* scene_;
  Vec3 localPosition_{};
  Quat localRotation_{};
  Vec3 localScale_{1, 1, 1};
  union {
    std::string ownName_;
    SharedName sharedName_;
  };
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
