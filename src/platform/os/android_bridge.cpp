// The Android object model: a handful of objects whose fields and methods answer by name.
#include "platform/os/android_bridge.h"

namespace slammed {

namespace android_detail {

// Answers calls and field reads by name from maps kept in nodes. The runtime builds one activity
// node whose method hands out a package manager node, and FindClass makes a statics node whose
// field leads to that activity. CallValue looks a method up, checks the arguments against its
// declared kinds and runs the stored function. All nodes share one State, so lookups land in a
// single call record and a package query reads the settings as they are at that moment.
enum class Kind { Int, Bool, Float, Text, Object };

struct Method {
  std::vector<Kind> params;
  std::function<AndroidValue(const std::vector<AndroidValue>&)> fn;
};

// The shared state keeps a node usable after the runtime that made it is gone. State holds no
// nodes itself, so this makes no ownership cycle.
struct Node {
  std::string className;
  std::map<std::string, AndroidValue, std::less<>> fields;
  std::map<std::string, Method, std::less<>> methods;
  std::shared_ptr<AndroidRuntime::State> state;

  // Can be const although it appends: the pointer is const here, not the State behind it. Objects
  // hold their nodes as const and still need to record.
  void Record(std::string call) const { state->calls.push_back(std::move(call)); }
};

// The case numbers are positions in the AndroidValue variant, so a change to the order of its
// alternatives must be repeated here.
std::string KindName(const AndroidValue& v) {
  switch (v.index()) {
    case 0: return "nothing";
    case 1: return "a whole number";
    case 2: return "a flag";
    case 3: return "a number";
    case 4: return "a text";
    default: return std::get<AndroidObject>(v).IsNull() ? "null" : "an object";
  }
}

namespace {

const char* KindWord(Kind k) {
  switch (k) {
    case Kind::Int: return "int";
    case Kind::Bool: return "boolean";
    case Kind::Float: return "float";
    case Kind::Text: return "String";
    default: return "Object";
  }
}

// Kinds must match exactly, with no conversion: an int does not fit a Float parameter. An empty
// value fits no kind at all, while a null AndroidObject does fit Object.
bool Fits(Kind k, const AndroidValue& v) {
  switch (k) {
    case Kind::Int: return std::holds_alternative<int>(v);
    case Kind::Bool: return std::holds_alternative<bool>(v);
    case Kind::Float: return std::holds_alternative<float>(v);
    case Kind::Text: return std::holds_alternative<std::string>(v);
    default: return std::holds_alternative<AndroidObject>(v);
  }
}

// How an argument reads in the call record.
std::string Describe(const AndroidValue& v) {
  struct V {
    std::string operator()(std::monostate) const { return "null"; }
    std::string operator()(int i) const { return std::to_string(i); }
    std::string operator()(bool b) const { return b ? "true" : "false"; }
    std::string operator()(float f) const { return std::to_string(f); }
    // The quotes tell the text "1" from the number 1 in the record.
    std::string operator()(const std::string& s) const { return "\"" + s + "\""; }
    std::string operator()(const AndroidObject& o) const { return o.ClassName(); }
  };
  return std::visit(V{}, v);
}

std::shared_ptr<Node> NewNode(std::string className, const std::shared_ptr<AndroidRuntime::State>& state) {
  auto n = std::make_shared<Node>();
  n->className = std::move(className);
  n->state = state;
  return n;
}

AndroidObject PackageInfo(const std::string& name, const std::shared_ptr<AndroidRuntime::State>& state) {
  auto n = NewNode("PackageInfo", state);
  n->fields["packageName"] = name;
  return AndroidObject(n);
}

// A snapshot of the installed packages, as the platform hands one out per query.
AndroidObject PackageList(const std::shared_ptr<AndroidRuntime::State>& state) {
  // Both methods below capture this one vector, which keeps it alive as long as the list node.
  // Later changes to the settings do not alter a list already handed out.
  auto items = std::make_shared<std::vector<AndroidObject>>();
  for (auto& p : state->settings.installedPackages) items->push_back(PackageInfo(p, state));
  auto n = NewNode("List", state);
  n->methods["size"] = {{}, [items](const std::vector<AndroidValue>&) -> AndroidValue {
                          return static_cast<int>(items->size());
                        }};
  n->methods["get"] = {{Kind::Int}, [items](const std::vector<AndroidValue>& a) -> AndroidValue {
                         int i = std::get<int>(a[0]);
                         // With two packages, 0 and 1 pass while -1 and 2 throw; an empty list
                         // refuses every index.
                         if (i < 0 || static_cast<std::size_t>(i) >= items->size())
                           throw AndroidBridgeError("List.get(" + std::to_string(i) + "): index out of range, size " +
                                                    std::to_string(items->size()));
                         return (*items)[static_cast<std::size_t>(i)];
                       }};
  return AndroidObject(n);
}

}  // namespace
}  // namespace android_detail

using android_detail::Kind;

const std::string& AndroidObject::ClassName() const {
  static const std::string null = "null";
  return node_ ? node_->className : null;
}

AndroidValue AndroidObject::CallValue(std::string_view method, const std::vector<AndroidValue>& args) const {
  // Comes before the recording, as a null object has neither a class name nor a state to record
  // in. Such a call leaves no trace in the record.
  if (!node_) throw AndroidBridgeError("call of " + std::string(method) + " on a null object");
  std::string call = node_->className + "." + std::string(method) + "(";
  for (std::size_t i = 0; i < args.size(); ++i) call += (i ? ", " : "") + android_detail::Describe(args[i]);
  call += ")";
  // Recorded before the lookup and the argument check, so a call that then throws still shows in
  // the record.
  node_->Record(call);
  auto it = node_->methods.find(method);
  if (it == node_->methods.end())
    throw AndroidBridgeError(node_->className + " has no method \"" + std::string(method) + "\"");
  const android_detail::Method& m = it->second;
  // The count is compared first because the loop indexes the parameters by argument position; it
  // stops at the first argument that does not fit.
  bool fits = args.size() == m.params.size();
  for (std::size_t i = 0; fits && i < args.size(); ++i) fits = android_detail::Fits(m.params[i], args[i]);
  if (!fits) {
    std::string want;
    for (std::size_t i = 0; i < m.params.size(); ++i) want += (i ? ", " : "") + std::string(android_detail::KindWord(m.params[i]));
    throw AndroidBridgeError(call + ": " + node_->className + "." + std::string(method) + " takes (" + want + ")");
  }
  return m.fn(args);
}

AndroidValue AndroidObject::GetValue(std::string_view field) const {
  if (!node_) throw AndroidBridgeError("read of " + std::string(field) + " on a null object");
  // As with calls, a read of an unknown field is recorded before it throws.
  node_->Record(node_->className + "." + std::string(field));
  auto it = node_->fields.find(field);
  if (it == node_->fields.end())
    throw AndroidBridgeError(node_->className + " has no field \"" + std::string(field) + "\"");
  return it->second;
}

AndroidRuntime::AndroidRuntime(AndroidSettings settings) : state_(std::make_shared<State>()) {
  state_->settings = std::move(settings);
  auto packageManager = android_detail::NewNode("PackageManager", state_);
  // The int argument is required by the check in CallValue but has no effect on the answer. Each
  // call builds a new list.
  packageManager->methods["getInstalledPackages"] = {
      {Kind::Int}, [state = state_](const std::vector<AndroidValue>&) -> AndroidValue {
        return android_detail::PackageList(state);
      }};
  auto activity = android_detail::NewNode("Activity", state_);
  // The activity's method holds the package manager, so every call returns the same node and the
  // results compare equal.
  activity->methods["getPackageManager"] = {
      {}, [pm = AndroidObject(packageManager)](const std::vector<AndroidValue>&) -> AndroidValue { return pm; }};
  activity_ = AndroidObject(activity);
}

AndroidClass AndroidRuntime::FindClass(std::string_view name) const {
  state_->calls.push_back("class " + std::string(name));
  if (name != state_->settings.playerActivityClass) throw AndroidBridgeError("no class \"" + std::string(name) + "\"");
  // Each lookup makes a new statics node, but the activity in it is the runtime's own, so
  // currentActivity compares equal from one lookup to the next.
  auto statics = android_detail::NewNode(std::string(name), state_);
  statics->fields["currentActivity"] = activity_;
  return AndroidClass(AndroidObject(statics));
}

}  // namespace slammed
