// The type registry and the plumbing that runs scene bindings.
#include "platform/engine/registry.h"

#include <limits>

#include "platform/engine/event.h"
#include "platform/engine/scene.h"
#include "platform/engine/world.h"

namespace slammed {

// Maps names found in content to component types, fields and handlers, and runs calls through
// them. Registration fills TypeInfo records, whose base links let lookups fall back from a derived
// type to its bases, so types must be registered before content naming them is read. ReadBinding
// checks a binding against these records when it is loaded; InvokeBinding looks up the component
// and handler again at each firing, since the target may have changed in between. Failed lookups
// throw errors worded with the names involved.
std::string DescribeArg(const HandlerArg& arg) {
  // One overload per variant alternative, so a bool is not described as a number through
  // conversion.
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

// The root's descendants win over the scene: "Panel" means a child of that name if there is one,
// and a scene root only otherwise.
GameObject* ObjectPathResolver::ResolveObject(std::string_view path) const {
  if (path.empty() || path == ".") return root_;
  if (GameObject* o = root_->Find(path)) return o;
  return root_->GetScene().Find(path);
}

// The most derived type is searched first, so its handler hides a base handler of the same name.
// The result points into a vector and may dangle once another handler is added to that type.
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

// Built on first use, so registration code may run during static initialisation in any order.
Registry& Registry::Global() {
  static Registry registry;
  return registry;
}

TypeInfo& Registry::Entry(std::string name, std::type_index type) {
  if (auto it = byType_.find(type); it != byType_.end()) {
    // Registering again adds to the description (fields and handlers by name replace their
    // earlier selves), so registration functions may run twice and in any order.
    return *it->second;
  }
  // Reached only for a new C++ type, so a taken name here belongs to a different type.
  if (auto it = byName_.find(name); it != byName_.end())
    throw GameError("two component types registered under the name \"" + name + "\"");
  // Allocated separately so that the maps, builders and base links keep valid pointers while
  // types_ grows.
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

// Uses the run-time type of the target, so handlers of a derived component are found through a
// base reference. The argument's kind is checked inside the stored call, not here.
void Registry::Call(Component& target, std::string_view handler, const HandlerArg& arg) const {
  const TypeInfo* info = FindFor(target);
  if (!info) throw GameError("component type is not registered, so it has no handler \"" + std::string(handler) + "\"");
  const HandlerInfo* h = info->FindHandler(handler);
  if (!h) throw GameError(info->name + " has no handler \"" + std::string(handler) + "\"");
  h->call(target, arg);
}

namespace {
bool HasFieldsUnder(const TypeInfo* info, std::string_view prefix) {
  // Requiring a dot after the prefix makes "rodas" match "rodas.tamanhoPneu" but not a field
  // called "rodasX".
  for (const TypeInfo* t = info; t; t = t->base)
    for (auto& f : t->fields)
      if (f.name.size() > prefix.size() && f.name.compare(0, prefix.size(), prefix) == 0 && f.name[prefix.size()] == '.')
        return true;
  return false;
}
}  // namespace

void Registry::SetField(Component& target, std::string_view field, const Json& value,
                        const RefResolver& resolver) const {
  const TypeInfo* info = FindFor(target);
  if (!info) throw FieldError("component type is not registered");
  // An exact field name comes first, so a field whose own value is a JSON object is not split into
  // parts.
  if (const FieldInfo* f = info->FindField(field)) {
    if (!f->set) throw FieldError(info->name + ": field \"" + std::string(field) + "\" is not set from content");
    f->set(target, value, resolver);
    return;
  }
  if (value.is_object() && HasFieldsUnder(info, field)) {
    // Each level adds its key to the dotted name and recurses. Keys set before a failing one keep
    // their new values.
    for (auto& [key, v] : value.items()) {
      try {
        SetField(target, std::string(field) + "." + key, v, resolver);
      } catch (const FieldError& e) {
        // Prefixes the key on the way out, so nested failures read like "a: b: expected a number".
        throw FieldError(key + ": " + e.what());
      }
    }
    return;
  }
  throw FieldError(info->name + " has no field \"" + std::string(field) + "\"");
}

Json Registry::Dump(const Component& c) const {
  Json out = Json::object();
  const TypeInfo* info = FindFor(c);
  std::vector<const TypeInfo*> chain;
  // Bases go to the front, so a derived field of the same name is written last and wins. An
  // unregistered type leaves the chain empty and yields {}.
  for (const TypeInfo* t = info; t; t = t->base) chain.insert(chain.begin(), t);
  for (const TypeInfo* t : chain)
    for (auto& f : t->fields) {
      Json* node = &out;
      std::string_view name = f.name;
      std::size_t dot;
      while ((dot = name.find('.')) != std::string_view::npos) {
        // Indexing creates the missing level: "rodas.tamanhoPneu" goes into out["rodas"] first,
        // then sets "tamanhoPneu" there.
        node = &(*node)[std::string(name.substr(0, dot))];
        name = name.substr(dot + 1);
      }
      (*node)[std::string(name)] = f.get(c);
    }
  return out;
}

// ---- bindings ----

namespace {
// Compares registered names, so a derived component counts as its base only if that base was
// declared to the registry. A null type matches nothing.
bool IsType(const TypeInfo* t, std::string_view name) {
  for (; t; t = t->base)
    if (t->name == name) return true;
  return false;
}

const char* KindWords(ArgKind k) {
  switch (k) {
    case ArgKind::Int: return "a whole number";
    case ArgKind::Float: return "a number";
    case ArgKind::Bool: return "true or false";
    case ArgKind::Text: return "a text";
    default: return "nothing";
  }
}

// JSON 2 fits both Int and Float, but 2.0 is stored as a float and does not fit Int.
bool ArgFits(ArgKind handler, const Json& j) {
  switch (handler) {
    case ArgKind::Int: return j.is_number_integer();
    case ArgKind::Float: return j.is_number();
    case ArgKind::Bool: return j.is_boolean();
    case ArgKind::Text: return j.is_string();
    default: return false;
  }
}

// The event's own value is handed over when no fixed argument is given; a number handler also
// takes a whole number, as ArgTraits<float> does.
bool ValueFits(ArgKind handler, ArgKind value) {
  // The widening goes one way: a whole number event can feed a Float handler, but a Float event
  // cannot feed an Int one.
  return handler == value || (handler == ArgKind::Float && value == ArgKind::Int);
}

// An empty text is refused like a missing one. The returned reference points into j and lives no
// longer than it.
const std::string& TextKey(const Json& j, const char* key) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_string() || it->get_ref<const std::string&>().empty())
    throw FieldError(std::string("expected \"") + key + "\" as a text");
  return it->get_ref<const std::string&>();
}
}  // namespace

Binding ReadBinding(const Json& j, const RefResolver& resolver, ArgKind eventValue) {
  if (!j.is_object()) throw FieldError("expected a binding {\"target\", \"type\", \"handler\"}");
  // A misspelt key such as "args" is reported here instead of being silently ignored.
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& key = it.key();
    if (key != "target" && key != "type" && key != "handler" && key != "arg")
      throw FieldError("unknown key \"" + key + "\" in a binding (expected target, type, handler, arg)");
  }
  Binding b;
  b.type = TextKey(j, "type");
  b.handler = TextKey(j, "handler");
  const std::string& path = TextKey(j, "target");
  const Registry& reg = Registry::Global();
  const TypeInfo* type = reg.Find(b.type);
  if (!type) throw FieldError("no component type \"" + b.type + "\"");
  const HandlerInfo* h = type->FindHandler(b.handler);
  if (!h) throw FieldError(b.type + " has no handler \"" + b.handler + "\"");
  GameObject* target = resolver.ResolveObject(path);
  if (!target) throw FieldError("no object at \"" + path + "\"");
  bool carries = false;
  // A component of a derived type is accepted too, matching the test InvokeBinding makes later.
  for (auto& c : target->Components())
    if (IsType(reg.FindFor(*c), b.type)) carries = true;
  if (!carries) throw FieldError("object \"" + path + "\" has no " + b.type);
  b.target = target;

  std::string what = b.type + "." + b.handler;
  auto arg = j.find("arg");
  bool hasArg = arg != j.end();
  switch (h->arg) {
    case ArgKind::None:
      if (hasArg) throw FieldError(what + " takes no argument, so \"arg\" must be left out");
      break;
    case ArgKind::Component:
      if (hasArg) throw FieldError(what + " takes the widget that fires it, so \"arg\" must be left out");
      break;
    default:
      // A fixed argument takes precedence over the event's value, whose kind matters only when
      // "arg" is absent.
      if (hasArg) {
        if (!ArgFits(h->arg, *arg)) throw FieldError(what + " takes " + KindWords(h->arg) + ": \"arg\" must be one");
        if (h->arg == ArgKind::Int && (*arg < std::numeric_limits<int>::min() || *arg > std::numeric_limits<int>::max()))
          throw FieldError(what + " takes a whole number: \"arg\" is out of range");
        if (h->arg == ArgKind::Int) b.arg = arg->get<int>();
        else if (h->arg == ArgKind::Float) b.arg = ReadFloatValue(*arg, "expected a number");
        else if (h->arg == ArgKind::Bool) b.arg = arg->get<bool>();
        else b.arg = arg->get<std::string>();
      } else if (!ValueFits(h->arg, eventValue)) {
        throw FieldError(what + " takes " + KindWords(h->arg) + " and this event carries " + KindWords(eventValue) +
                         ": give \"arg\"");
      }
  }
  return b;
}

// Writes the full path from the scene root, or null once the target is gone. An empty argument
// adds no "arg" key, which ReadBinding takes as a request for the event's value.
Json WriteBinding(const Binding& b) {
  Json j = Json::object();
  j["target"] = b.target ? Json(b.target->Path()) : Json(nullptr);
  j["type"] = b.type;
  j["handler"] = b.handler;
  if (auto* i = std::get_if<int>(&b.arg)) j["arg"] = *i;
  else if (auto* f = std::get_if<float>(&b.arg)) j["arg"] = *f;
  else if (auto* v = std::get_if<bool>(&b.arg)) j["arg"] = *v;
  else if (auto* t = std::get_if<std::string>(&b.arg)) j["arg"] = *t;
  return j;
}

void InvokeBinding(const Binding& b, Component* sender, const HandlerArg& value) {
  World* w = World::Current();
  auto run = [&] {
    GameObject* target = b.target.get();
    if (!target) throw GameError("its target object is gone");
    Component* comp = nullptr;
    const Registry& reg = Registry::Global();
    // Picks the first live component of the bound type, so a replacement added after loading is
    // found as well.
    for (auto& c : target->Components())
      if (c->Alive() && IsType(reg.FindFor(*c), b.type)) {
        comp = c.get();
        break;
      }
    if (!comp) throw GameError("\"" + target->Path() + "\" has no " + b.type);
    // Looked up from the component's actual type, not b.type, so a derived type's own handler
    // takes over.
    const HandlerInfo* h = reg.FindFor(*comp)->FindHandler(b.handler);
    if (!h) throw GameError(b.type + " has no handler \"" + b.handler + "\"");
    HandlerArg arg = b.arg;
    // Without a fixed argument, a component handler receives the sender and other handlers the
    // event's value. The local copy keeps the binding unchanged for its next firing.
    if (std::holds_alternative<std::monostate>(arg)) arg = h->arg == ArgKind::Component ? HandlerArg(sender) : value;
    h->call(*comp, arg);
  };
  // The label names the handler for Guard; with no current world the call runs bare and exceptions
  // reach the caller.
  std::string what = "handler " + b.type + "." + b.handler;
  if (w) w->Guard(what, run);
  else run();
}

void InvokeListener(const std::function<void()>& fn) {
  if (World* w = World::Current()) w->Guard("event listener", fn);
  else fn();
}

}  // namespace slammed
