// Scene objects: hierarchy, activation and transform.
#include "platform/engine/game_object.h"

#include <algorithm>
#include <deque>
#include <limits>
#include <unordered_map>

#include "platform/engine/scene.h"
#include "platform/engine/world.h"

namespace slammed {

namespace {

// Every tag and layer name set on an object, in the order first set. A deque's elements never
// move, so the views the index keys on stay valid.
struct InternTable {
  // The order fixes the indices: "Untagged" is 0 and "Default" is 1, matching kUntagged and
  // kDefaultLayer. `index` reads `names`, so `names` must stay declared first.
  std::deque<std::string> names{"Untagged", "Default"};
  std::unordered_map<std::string_view, std::uint16_t> index{{names[0], 0}, {names[1], 1}};
};

InternTable& Interned() {
  static InternTable table;
  return table;
}

}  // namespace

std::uint16_t GameObject::Intern(std::string_view name) {
  InternTable& t = Interned();
  if (auto it = t.index.find(name); it != t.index.end()) return it->second;
  // With 65535 names stored one more still fits, as index 65535; with 65536 this throws before the
  // cast below would wrap to 0.
  if (t.names.size() > std::numeric_limits<std::uint16_t>::max())
    throw GameError("too many different tags and layers (" + std::to_string(t.names.size()) + ")");
  const auto i = static_cast<std::uint16_t>(t.names.size());
  // Keyed on the stored copy, as the characters behind `name` belong to the caller and may not
  // last.
  t.index.emplace(t.names.emplace_back(name), i);
  return i;
}

const std::string& GameObject::InternedName(std::uint16_t index) { return Interned().names[index]; }

GameObject::GameObject(Scene& scene, std::string name) : scene_(&scene), ownName_(std::move(name)) {}

GameObject::GameObject(Scene& scene, const SharedName& name) : scene_(&scene), ownName_() {
  SetName(name);
}

GameObject::~GameObject() {
  // Components go before children, first to last, as they always have.
  components_.clear();
  DropName();
}

// Ends the life of whichever name the union holds. Except in the destructor, the caller must then
// build a new one in its place and set nameShared_ to match.
void GameObject::DropName() {
  if (nameShared_) sharedName_.~SharedName();
  else ownName_.~basic_string();
}

void GameObject::SetName(std::string name) {
  if (!nameShared_) {
    ownName_ = std::move(name);
    return;
  }
  DropName();
  // Built in place: an assignment would treat the bytes of the dead SharedName as a string.
  new (&ownName_) std::string(std::move(name));
  nameShared_ = false;
}

void GameObject::SetName(const SharedName& name) {
  if (!name) {
    SetName(std::string());
    return;
  }
  SharedName held = name;  // before the old one goes, which may be the same
  DropName();
  new (&sharedName_) SharedName(std::move(held));
  nameShared_ = true;
}

World& GameObject::GetWorld() const { return scene_->GetWorld(); }

bool GameObject::ActiveInHierarchy() const {
  for (const GameObject* o = this; o; o = o->parent_)
    if (!o->activeSelf_) return false;
  return true;
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  ++GetWorld().shapeChanges_;
  if (active) GetWorld().NoteSearchable();
  if (!GetWorld().Building()) GetWorld().RefreshSubtree(*this);
}

GameObject& GameObject::Child(int index) const {
  if (index < 0 || index >= ChildCount())
    throw IndexOutOfRangeError("child " + std::to_string(index) + " of \"" + Path() + "\", which has " +
                               std::to_string(ChildCount()) + " children");
  return *children_[static_cast<std::size_t>(index)];
}

// An empty path gives this object, and "A//B" or "A/./B" equals "A/B". Each step takes the first
// child of that name, hidden or not, without going back: if two children are called "Wheel" and
// just the second has a "Rim", "Wheel/Rim" gives nullptr.
GameObject* GameObject::Find(std::string_view path) const {
  const GameObject* cur = this;
  while (!path.empty() && cur) {
    std::size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    const GameObject* next = nullptr;
    for (auto& c : cur->children_)
      if (c->Name() == part) {
        next = c.get();
        break;
      }
    cur = next;
  }
  return const_cast<GameObject*>(cur);
}

void GameObject::SetParent(GameObject* parent) {
  if (parent == parent_) return;
  // Starts at the new parent itself, so an object cannot go under itself either, and runs before
  // any change so that a throw leaves the tree as it was.
  for (GameObject* p = parent; p; p = p->parent_)
    if (p == this) throw GameError("cannot make \"" + Path() + "\" a child of its own descendant");
  GetWorld().NoteSearchable();
  ++GetWorld().shapeChanges_;
  auto& from = parent_ ? parent_->children_ : scene_->roots_;
  auto it = std::find_if(from.begin(), from.end(), [&](auto& u) { return u.get() == this; });
  // Ownership comes out first: erasing a slot that still held the pointer would destroy this
  // object and its subtree.
  std::unique_ptr<GameObject> self = std::move(*it);
  from.erase(it);
  parent_ = parent;
  if (parent) {
    if (parent->scene_ != scene_) {
      // Each object keeps its own scene pointer, so the whole subtree has to be switched, not just
      // its top.
      std::vector<GameObject*> stack{this};
      while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        o->scene_ = parent->scene_;
        for (auto& c : o->children_) stack.push_back(c.get());
      }
    }
    parent->children_.push_back(std::move(self));
  } else {
    scene_->roots_.push_back(std::move(self));
  }
  if (!GetWorld().Building()) GetWorld().RefreshSubtree(*this);
}

std::string GameObject::Path() const {
  std::string p = Name();
  for (const GameObject* o = parent_; o; o = o->parent_) p = o->Name() + "/" + p;
  return p;
}

Vec3 GameObject::LossyScale() const {
  Vec3 s{1, 1, 1};
  for (const GameObject* o = this; o; o = o->parent_) {
    Vec3 l = o->localScale_;
    s = {s.x * l.x, s.y * l.y, s.z * l.z};
  }
  return s;
}

// Works outwards from this object. Without rotations, the origin of a child at x = 1 under a root
// at x = 10 with scale 2 becomes 1, then 10 + 1 * 2 = 12.
Vec3 GameObject::TransformPoint(Vec3 p) const {
  for (const GameObject* o = this; o; o = o->parent_) {
    Vec3 s = o->localScale_;
    p = o->localPosition_ + o->localRotation_.Rotate({p.x * s.x, p.y * s.y, p.z * s.z});
  }
  return p;
}

// Undoes TransformPoint in reverse, outermost parent first: in the same example 12 becomes (12 -
// 10) / 2 = 1, then 1 - 1 = 0. The conjugate is the inverse of a rotation only at unit length.
Vec3 GameObject::InverseTransformPoint(Vec3 p) const {
  if (parent_) p = parent_->InverseTransformPoint(p);
  Vec3 l = localRotation_.Conjugate().Rotate(p - localPosition_);
  auto div = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
  return {div(l.x, localScale_.x), div(l.y, localScale_.y), div(l.z, localScale_.z)};
}

Vec3 GameObject::Position() const { return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_; }

void GameObject::SetPosition(Vec3 p) { localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p; }

Quat GameObject::Rotation() const { return parent_ ? parent_->Rotation() * localRotation_ : localRotation_; }

// Solves parent * local = q, so the conjugate goes on the left: under a parent turned 90 degrees
// about y, a world turn of 120 about y is stored as 30.
void GameObject::SetRotation(Quat q) { localRotation_ = parent_ ? parent_->Rotation().Conjugate() * q : q; }

void GameObject::Attach(std::unique_ptr<Component> c) {
  // Set before the world sees the component, as gameObject() dereferences the owner without a
  // check.
  c->owner_ = this;
  Component& ref = *c;
  components_.push_back(std::move(c));
  ++componentsVersion_;
  World& w = GetWorld();
  w.Register(ref);
  if (!w.Building() && ActiveInHierarchy()) w.Refresh(ref);
}

// ---- Scene ----

Scene::~Scene() = default;

GameObject& Scene::CreateObject(std::string name, GameObject* parent) {
  // A parent decides the scene, even when this is called on another one. Plain new, as
  // std::make_unique cannot reach the private constructor.
  return Adopt(std::unique_ptr<GameObject>(new GameObject(parent ? *parent->scene_ : *this, std::move(name))), parent);
}

GameObject& Scene::CreateObject(const SharedName& name, GameObject* parent) {
  return Adopt(std::unique_ptr<GameObject>(new GameObject(parent ? *parent->scene_ : *this, name)), parent);
}

GameObject& Scene::Adopt(std::unique_ptr<GameObject> o, GameObject* parent) {
  ++world_->objectsCreated_;
  GameObject& ref = *o;
  if (parent) {
    o->parent_ = parent;
    parent->children_.push_back(std::move(o));
  } else {
    roots_.push_back(std::move(o));
  }
  return ref;
}

// The first part must equal a root's name exactly, so "/Car" looks for a root named "". When the
// rest of the path is not found under one root, the next root of the same name is tried.
GameObject* Scene::Find(std::string_view path) const {
  std::size_t slash = path.find('/');
  std::string_view head = path.substr(0, slash);
  for (auto& r : roots_)
    if (r->Name() == head) {
      if (slash == std::string_view::npos) return r.get();
      if (GameObject* f = r->Find(path.substr(slash + 1))) return f;
    }
  return nullptr;
}

}  // namespace slammed
