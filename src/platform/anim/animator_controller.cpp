// Animator controller lookups, validation and the content form.
#include "platform/anim/animator_controller.h"

#include <set>

namespace slammed {

const AnimatorParameter* AnimatorController::FindParameter(std::string_view n) const {
  for (auto& p : parameters)
    if (p.name == n) return &p;
  return nullptr;
}
const AnimationClip* AnimatorController::FindClip(std::string_view n) const {
  for (auto& c : clips)
    if (c.name == n) return &c;
  return nullptr;
}
const AnimatorState* AnimatorController::FindState(std::string_view n) const {
  for (auto& s : states)
    if (s.name == n) return &s;
  return nullptr;
}

void AnimatorController::Validate() const {
  auto fail = [&](const std::string& what) { throw ContentError("animator controller \"" + name + "\": " + what); };
  std::set<std::string> seen;
  for (auto& p : parameters)
    if (!seen.insert(p.name).second) fail("parameter \"" + p.name + "\" is defined twice");
  seen.clear();
  for (auto& s : states) {
    if (!seen.insert(s.name).second) fail("state \"" + s.name + "\" is defined twice");
    if (!s.clip.empty() && !FindClip(s.clip)) fail("state \"" + s.name + "\" plays a missing clip \"" + s.clip + "\"");
    if (!s.next.empty() && !FindState(s.next)) fail("state \"" + s.name + "\" moves on to a missing state \"" + s.next + "\"");
  }
  for (auto& t : transitions) {
    if (!t.from.empty() && !FindState(t.from)) fail("a transition starts at a missing state \"" + t.from + "\"");
    if (!FindState(t.to)) fail("a transition leads to a missing state \"" + t.to + "\"");
    const AnimatorParameter* p = FindParameter(t.trigger);
    if (!p || p->type != AnimatorParameterType::Trigger)
      fail("a transition waits for \"" + t.trigger + "\", which is not a trigger parameter");
  }
  if (!defaultState.empty() && !FindState(defaultState)) fail("the default state \"" + defaultState + "\" is missing");
}

namespace {

void ReadArg(HandlerArg& out, const Json& j) {
  if (j.is_null()) out = std::monostate{};
  else if (j.is_boolean()) out = j.get<bool>();
  else if (j.is_number_integer()) out = j.get<int>();
  else if (j.is_number()) out = j.get<float>();
  else if (j.is_string()) out = j.get<std::string>();
  else throw FieldError("expected a number, true/false, a text or null");
}

Json WriteArg(const HandlerArg& a) {
  if (auto* v = std::get_if<int>(&a)) return *v;
  if (auto* v = std::get_if<float>(&a)) return *v;
  if (auto* v = std::get_if<bool>(&a)) return *v;
  if (auto* v = std::get_if<std::string>(&a)) return *v;
  return nullptr;
}

// Calls fn(key, value) for each key of an object, naming the key in any error it throws.
template <class Fn>
void EachKey(const Json& j, const std::string& where, Fn fn) {
  if (!j.is_object()) throw FieldError(where + ": expected an object");
  for (auto& [key, value] : j.items()) {
    try {
      fn(key, value);
    } catch (const FieldError& e) {
      throw FieldError(where + "." + key + ": " + e.what());
    }
  }
}

template <class T, class Fn>
void EachItem(const Json& j, const std::string& where, std::vector<T>& out, Fn fn) {
  if (!j.is_array()) throw FieldError(where + ": expected a list");
  out.clear();
  for (std::size_t i = 0; i < j.size(); ++i) {
    out.emplace_back();
    fn(out.back(), j[i], where + "[" + std::to_string(i) + "]");
  }
}

[[noreturn]] void Unknown() { throw FieldError("unknown key"); }

}  // namespace

std::shared_ptr<const AnimatorController> AnimatorController::FromJson(const Json& j, const RefResolver& r) {
  auto c = std::make_shared<AnimatorController>();
  EachKey(j, "controller", [&](const std::string& key, const Json& v) {
    if (key == "name") {
      FieldTraits<std::string>::Read(c->name, v, r);
    } else if (key == "default") {
      FieldTraits<std::string>::Read(c->defaultState, v, r);
    } else if (key == "parameters") {
      EachItem(v, "", c->parameters, [&](AnimatorParameter& p, const Json& pj, const std::string& w) {
        EachKey(pj, w, [&](const std::string& k, const Json& x) {
          if (k == "name") FieldTraits<std::string>::Read(p.name, x, r);
          else if (k == "default") FieldTraits<float>::Read(p.defaultValue, x, r);
          else if (k == "type") {
            if (x == "float") p.type = AnimatorParameterType::Float;
            else if (x == "trigger") p.type = AnimatorParameterType::Trigger;
            else throw FieldError("expected \"float\" or \"trigger\"");
          } else Unknown();
        });
      });
    } else if (key == "clips") {
      EachItem(v, "", c->clips, [&](AnimationClip& clip, const Json& cj, const std::string& w) {
        EachKey(cj, w, [&](const std::string& k, const Json& x) {
          if (k == "name") FieldTraits<std::string>::Read(clip.name, x, r);
          else if (k == "length") FieldTraits<float>::Read(clip.length, x, r);
          else if (k == "loop") FieldTraits<bool>::Read(clip.loop, x, r);
          else if (k == "events") {
            EachItem(x, "", clip.events, [&](AnimationEvent& e, const Json& ej, const std::string& ew) {
              e.ownObject = true;
              EachKey(ej, ew, [&](const std::string& ek, const Json& ex) {
                if (ek == "time") FieldTraits<float>::Read(e.time, ex, r);
                else if (ek == "target") {
                  FieldTraits<Ref<GameObject>>::Read(e.binding.target, ex, r);
                  e.ownObject = ex.is_null();
                } else if (ek == "type") FieldTraits<std::string>::Read(e.binding.type, ex, r);
                else if (ek == "handler") FieldTraits<std::string>::Read(e.binding.handler, ex, r);
                else if (ek == "arg") ReadArg(e.binding.arg, ex);
                else Unknown();
              });
              if (e.binding.type.empty() || e.binding.handler.empty())
                throw FieldError(ew + ": an event needs a \"type\" and a \"handler\"");
            });
          } else Unknown();
        });
      });
    } else if (key == "states") {
      EachItem(v, "", c->states, [&](AnimatorState& s, const Json& sj, const std::string& w) {
        EachKey(sj, w, [&](const std::string& k, const Json& x) {
          if (k == "name") FieldTraits<std::string>::Read(s.name, x, r);
          else if (k == "clip") FieldTraits<std::string>::Read(s.clip, x, r);
          else if (k == "speed") FieldTraits<float>::Read(s.speed, x, r);
          else if (k == "next") FieldTraits<std::string>::Read(s.next, x, r);
          else Unknown();
        });
      });
    } else if (key == "transitions") {
      EachItem(v, "", c->transitions, [&](AnimatorTransition& t, const Json& tj, const std::string& w) {
        EachKey(tj, w, [&](const std::string& k, const Json& x) {
          if (k == "from") FieldTraits<std::string>::Read(t.from, x, r);
          else if (k == "to") FieldTraits<std::string>::Read(t.to, x, r);
          else if (k == "trigger") FieldTraits<std::string>::Read(t.trigger, x, r);
          else Unknown();
        });
      });
    } else {
      Unknown();
    }
  });
  try {
    c->Validate();
  } catch (const ContentError& e) {
    throw FieldError(e.what());
  }
  return c;
}

Json AnimatorController::ToJson() const {
  Json params = Json::array(), jclips = Json::array(), jstates = Json::array(), jtrans = Json::array();
  for (auto& p : parameters) {
    Json pj{{"name", p.name}, {"type", p.type == AnimatorParameterType::Float ? "float" : "trigger"}};
    if (p.type == AnimatorParameterType::Float) pj["default"] = p.defaultValue;
    params.push_back(pj);
  }
  for (auto& c : clips) {
    Json events = Json::array();
    for (auto& e : c.events) {
      Json ej{{"time", e.time}, {"type", e.binding.type}, {"handler", e.binding.handler}, {"arg", WriteArg(e.binding.arg)}};
      if (!e.ownObject) ej["target"] = FieldTraits<Ref<GameObject>>::Write(e.binding.target);
      events.push_back(ej);
    }
    jclips.push_back({{"name", c.name}, {"length", c.length}, {"loop", c.loop}, {"events", events}});
  }
  for (auto& s : states) jstates.push_back({{"name", s.name}, {"clip", s.clip}, {"speed", s.speed}, {"next", s.next}});
  for (auto& t : transitions) jtrans.push_back({{"from", t.from}, {"to", t.to}, {"trigger", t.trigger}});
  return Json{{"name", name},         {"parameters", params},    {"clips", jclips},
              {"states", jstates},    {"transitions", jtrans},  {"default", defaultState}};
}

}  // namespace slammed
