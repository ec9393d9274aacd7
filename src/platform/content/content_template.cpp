// Building copies of content templates and scenes: objects first, then every field.
#include "platform/content/content_template.h"

#include <cctype>
#include <deque>

#include "platform/engine/scene.h"
#include "platform/engine/world.h"

namespace slammed {

std::string ContentMessage(const std::string& file, std::string where, std::string_view what) {
  // Lists report the failing element as a "[i]: " prefix, and values read with a JsonReader a
  // "/json/path: " one; fold those into the path.
  while (what.size() > 3 && (what[0] == '[' || what[0] == '/')) {
    if (what[0] == '/') {
      std::size_t colon = what.find(": ");
      if (colon == std::string_view::npos || what.substr(0, colon).find(' ') != std::string_view::npos) break;
      where += what.substr(0, colon);
      what.remove_prefix(colon + 2);
      continue;
    }
    std::size_t close = what.find("]: ");
    if (close == std::string_view::npos || close == 1) break;
    std::string_view digits = what.substr(1, close - 1);
    bool allDigits = true;
    for (char c : digits) allDigits = allDigits && std::isdigit(static_cast<unsigned char>(c));
    if (!allDigits) break;
    where += "/";
    where += digits;
    what.remove_prefix(close + 3);
  }
  std::string out = file + ": ";
  if (!where.empty()) out += where + ": ";
  out += what;
  return out;
}

namespace {

// In a scene, paths start at a root object's name.
class SceneRootResolver : public RefResolver {
 public:
  explicit SceneRootResolver(Scene& scene) : scene_(&scene) {}
  GameObject* ResolveObject(std::string_view path) const override {
    return path.empty() ? nullptr : scene_->Find(path);
  }

 private:
  Scene* scene_;
};

// Paths from a copy's root object; values kept for the template's later copies in `kept`, when
// there is one.
class CopyResolver : public ObjectPathResolver {
 public:
  CopyResolver(GameObject& root, ContentKept* kept) : ObjectPathResolver(root), kept_(kept) {}
  std::shared_ptr<void>* Kept(const Json& json) const override { return kept_ ? &(*kept_)[&json] : nullptr; }

 private:
  ContentKept* kept_;
};

bool IsOfType(const Registry& reg, const Component& c, const TypeInfo* type) {
  for (const TypeInfo* t = reg.FindFor(c); t; t = t->base)
    if (t == type) return true;
  return false;
}

class ContentBuilder {
 public:
  ContentBuilder(Scene& scene, const std::string& file, ContentWhereMap* where, ContentKept* kept = nullptr)
      : scene_(scene), file_(file), where_(where), kept_(kept) {}

  // `resolver` is the one for references written in `file`; nullptr when `n` is the root of a
  // template, whose own object then anchors them. `instanceWhere` is set below an instance node.
  GameObject& Node(const ContentNode& n, const std::string& file, GameObject* parent, const RefResolver* resolver,
                   const std::string* instanceWhere) {
    if (n.instance) {
      GameObject& o = Node(n.instance->root, n.instance->file, parent, nullptr, instanceWhere ? instanceWhere : &n.where);
      ApplyObjectValues(o, n);
      const RefResolver* own = resolver ? resolver : &resolvers_.emplace_back(o, kept_);
      for (const ContentOverride& ov : n.overrides) {
        GameObject* target = ov.object.empty() ? &o : o.Find(ov.object);
        if (!target)
          throw ContentError(ContentMessage(file, ov.where + "/object", "no object \"" + ov.object + "\" in the template"));
        Component* comp = nullptr;
        for (auto& c : target->Components())
          if (IsOfType(registry_, *c, ov.type)) {
            comp = c.get();
            break;
          }
        if (!comp)
          throw ContentError(ContentMessage(file, ov.where + "/type", "\"" + target->Path() + "\" has no " + ov.type->name));
        for (const ContentField& f : ov.fields) pending_.push_back({comp, ov.type, &f, own, &file, instanceWhere});
      }
      return o;
    }
    GameObject& o = scene_.CreateObject(n.name, parent);
    o.ReserveChildren(n.children.size());
    if (!first_) first_ = &o;
    ApplyObjectValues(o, n);
    if (where_) (*where_)[&o] = instanceWhere ? *instanceWhere : n.where;
    const RefResolver* own = resolver ? resolver : &resolvers_.emplace_back(o, kept_);
    for (const ContentComponent& cc : n.components) {
      Component& c = cc.type->add(o);
      for (const ContentField& f : cc.fields) pending_.push_back({&c, cc.type, &f, own, &file, instanceWhere});
    }
    for (const ContentNode& child : n.children) Node(child, file, &o, own, instanceWhere);
    return o;
  }

  // Fields are set node by node in tree order, an instance's own before the overrides written
  // around it; within one component, in key order.
  void ApplyFields() {
    for (const Pending& p : pending_) {
      try {
        // The type was looked up at load; finding the field on it skips the registry's lookup by
        // dynamic type. A field gone since (types registered again) gets the registry's error.
        const ContentField& cf = *p.field;
        if (cf.foundGeneration != TypeInfo::fieldsGeneration) {
          cf.found = p.type->FindField(cf.name);
          cf.foundGeneration = TypeInfo::fieldsGeneration;
        }
        if (const FieldInfo* f = cf.found; f && f->set) f->set(*p.component, p.field->value, *p.resolver);
        else registry_.SetField(*p.component, p.field->name, p.field->value, *p.resolver);
      } catch (const std::exception& e) {
        std::string msg = ContentMessage(*p.file, p.field->where, e.what());
        // A field of an instanced template: say which instance of the built file failed.
        if (p.instanceWhere) msg = ContentMessage(file_, *p.instanceWhere, "in the instanced template: " + msg);
        throw ContentError(msg);
      }
    }
  }

  GameObject* First() const { return first_; }
  // Room for the field assignments a copy is expected to queue, so the list is not grown by steps.
  void ReservePending(std::size_t count) { pending_.reserve(count); }
  std::size_t PendingCount() const { return pending_.size(); }

 private:
  struct Pending {
    Component* component;
    const TypeInfo* type;
    const ContentField* field;
    const RefResolver* resolver;
    const std::string* file;
    const std::string* instanceWhere;  // the outermost instance node, in the built file
  };

  static void ApplyObjectValues(GameObject& o, const ContentNode& n) {
    if (n.name) o.SetName(n.name);
    if (n.tag) o.SetTag(*n.tag);
    if (n.layer) o.SetLayer(*n.layer);
    if (n.position) o.SetLocalPosition(*n.position);
    if (n.rotation) o.SetLocalRotation(*n.rotation);
    if (n.scale) o.SetLocalScale(*n.scale);
    if (n.active) o.SetActive(*n.active);
  }

  const Registry& registry_ = Registry::Global();
  Scene& scene_;
  const std::string& file_;
  ContentWhereMap* where_;
  ContentKept* kept_;
  GameObject* first_ = nullptr;
  std::vector<Pending> pending_;
  std::deque<CopyResolver> resolvers_;  // stable addresses for pending_
};

}  // namespace

GameObject& ContentObjectTemplate::Build(Scene& scene, GameObject* parent) const { return Build(scene, parent, nullptr); }

GameObject& ContentObjectTemplate::Build(Scene& scene, GameObject* parent, ContentWhereMap* where) const {
  ContentBuilder b(scene, data_->file, where, &kept_);
  b.ReservePending(pendingHint_);
  try {
    GameObject& root = b.Node(data_->root, data_->file, parent, nullptr, nullptr);
    pendingHint_ = b.PendingCount();
    b.ApplyFields();
    return root;
  } catch (...) {
    if (GameObject* first = b.First()) scene.GetWorld().Destroy(*first);
    throw;
  }
}

void ContentSceneTemplate::Build(Scene& scene) const { Build(scene, nullptr); }

void ContentSceneTemplate::Build(Scene& scene, ContentWhereMap* where) const {
  // A failed scene is unloaded whole by the world.
  ContentBuilder b(scene, data_->file, where);
  SceneRootResolver roots(scene);
  for (const ContentNode& n : data_->objects) b.Node(n, data_->file, nullptr, &roots, nullptr);
  b.ApplyFields();
}

}  // namespace slammed
