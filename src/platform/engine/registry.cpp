// The type registry and the plumbing that runs scene bindings.
#include "platform/engine/registry.h"

#include "platform/engine/event.h"
#include "platform/engine/scene.h"
#include "platform/engine/world.h"

namespace slammed {

std::string DescribeArg(const HandlerArg& arg) {
  struct V {
    std::string operator()(std::monostate) const { return "nothing"; }
    std::string operator()(int v) const { return "the whole number " + std::to_string(v); }
    std::string operator()(float v) const { return "the number " + std::to_string(v); }
    std::string operator()(bool v) const { return v ? "true" : "false"; }
    std::string operator()(const std::string& v) const { return "the text \"" + v + "\""; }
    std::string operator()(Component* c) const {
      return c ? "a " + std::string(c->TypeName()) + " on \"" + c->gameObject().Path() + "\"" : "no component";
    }
  };
  return std::visit(V{}, arg);
}

GameObject* ObjectPathResolver::ResolveObject(std::string_view path) const {
  if (path.empty() || path == ".") return root_;
  if (GameObject* o = root_->Find(path)) return o;
  return root_->GetScene().Find(path);
}

const HandlerInfo* TypeInfo::FindHandler(std::string_view n) const {
  for (const TypeInfo* t = this; t; t = t->base)
    for (auto& h : t->handlers)
      if (h.name == n) return &h;
  return nullptr;
}

const FieldInfo* TypeInfo::FindField(std::string_view n) const {
  for (const TypeInfo* t = this; t; t = t->base)
    for (auto& f : t->fields)
      if (f.name == n) return &f;
  return nullptr;
}

Registry& Registry::Global() {
  static Registry registry;
  return registry;
}

TypeInfo& Registry::Entry(std::string name, std::type_index type) {
  if (auto it = byType_.find(type); it != byType_.end()) {
    // Registering again replaces the description, so registration functions may run twice.
    TypeInfo& t = *it->second;
    t.fields.clear();
    t.handlers.clear();
    return t;
  }
  auto info = std::make_unique<TypeInfo>();
  info->name = name;
  info->type = type;
  TypeInfo& ref = *info;
  types_.push_back(std::move(info));
  byName_[name] = &ref;
  byType_.emplace(type, &ref);
  return ref;
}

const TypeInfo* Registry::Find(std::string_view name) const {
  auto it = byName_.find(std::string(name));
  return it == byName_.end() ? nullptr : it->second;
}

const TypeInfo* Registry::Find(std::type_index type) const {
  auto it = byType_.find(type);
  return it == byType_.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> Registry::Types() const {
  std::vector<const TypeInfo*> out;
  for (auto& t : types_) out.push_back(t.get());
  return out;
}

void Registry::Call(Component& target, std::string_view handler, const HandlerArg& arg) const {
  const TypeInfo* info = FindFor(target);
  if (!info) throw GameError("component type is not registered, so it has no handler \"" + std::string(handler) + "\"");
  const HandlerInfo* h = info->FindHandler(handler);
  if (!h) throw GameError(info->name + " has no handler \"" + std::string(handler) + "\"");
  h->call(target, arg);
}

void Registry::SetField(Component& target, std::string_view field, const Json& value,
                        const RefResolver& resolver) const {
  const TypeInfo* info = FindFor(target);
  if (!info) throw FieldError("component type is not registered");
  const FieldInfo* f = info->FindField(field);
  if (!f) throw FieldError(info->name + " has no field \"" + std::string(field) + "\"");
  f->set(target, value, resolver);
}

Json Registry::Dump(const Component& c) const {
  Json out = Json::object();
  const TypeInfo* info = FindFor(c);
  std::vector<const TypeInfo*> chain;
  for (const TypeInfo* t = info; t; t = t->base) chain.insert(chain.begin(), t);
  for (const TypeInfo* t : chain)
    for (auto& f : t->fields) {
      Json* node = &out;
      std::string_view name = f.name;
      std::size_t dot;
      while ((dot = name.find('.')) != std::string_view::npos) {
        node = &(*node)[std::string(name.substr(0, dot))];
        name = name.substr(dot + 1);
      }
      (*node)[std::string(name)] = f.get(c);
    }
  return out;
}

// ---- bindings ----

namespace {
bool IsType(const TypeInfo* t, std::string_view name) {
  for (; t; t = t->base)
    if (t->name == name) return true;
  return false;
}
}  // namespace

void InvokeBinding(const Binding& b, Component* sender, const HandlerArg& value) {
  World* w = World::Current();
  auto run = [&] {
    GameObject* target = b.target.get();
    if (!target) throw GameError("its target object is gone");
    Component* comp = nullptr;
    const Registry& reg = Registry::Global();
    for (auto& c : target->Components())
      if (c->Alive() && IsType(reg.FindFor(*c), b.type)) {
        comp = c.get();
        break;
      }
    if (!comp) throw GameError("\"" + target->Path() + "\" has no " + b.type);
    const HandlerInfo* h = reg.FindFor(*comp)->FindHandler(b.handler);
    if (!h) throw GameError(b.type + " has no handler \"" + b.handler + "\"");
    HandlerArg arg = b.arg;
    if (std::holds_alternative<std::monostate>(arg)) arg = h->arg == ArgKind::Component ? HandlerArg(sender) : value;
    h->call(*comp, arg);
  };
  std::string what = "handler " + b.type + "." + b.handler;
  if (w) w->Guard(what, run);
  else run();
}

}  // namespace slammed
