// Animator controller lookups, validation and the content form.
#include "platform/anim/animator_controller.h"

#include <set>

#include "platform/core/json_reader.h"

namespace slammed {

// Stores an animator's data by name, checks that the names refer to something, and converts the
// whole to and from JSON. FromJson fills a fresh controller list by list, runs Validate on the
// result and only then returns it behind a pointer to const, so a controller obtained that way has
// passed the checks. Validate relies on the three finders, which are linear searches returning the
// first match or nullptr. The pointers they return lead into the controller's own vectors, so they
// hold only until that vector changes. ToJson writes the same form that FromJson reads.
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
  // Throws at once, so Validate reports the first problem it meets and the later checks may assume
  // the earlier ones held.
  auto fail = [&](const std::string& what) { throw ContentError("animator controller \"" + name + "\": " + what); };
  std::set<std::string> seen;
  for (auto& p : parameters)
    if (!seen.insert(p.name).second) fail("parameter \"" + p.name + "\" is defined twice");
  // Starting over here lets a parameter and a state share a name; only two of the same kind clash.
  seen.clear();
  for (auto& s : states) {
    if (!seen.insert(s.name).second) fail("state \"" + s.name + "\" is defined twice");
    // An empty clip is a state with nothing to play, so only a name that was actually given has to
    // be found.
    if (!s.clip.empty() && !FindClip(s.clip)) fail("state \"" + s.name + "\" plays a missing clip \"" + s.clip + "\"");
    // The lookup covers the whole list, so `next` may name a state further down or the state
    // itself.
    if (!s.next.empty() && !FindState(s.next)) fail("state \"" + s.name + "\" moves on to a missing state \"" + s.next + "\"");
  }
  for (auto& t : transitions) {
    // An empty `from` means any state and is skipped; `to` has no such special form and is
    // therefore looked up without an emptiness test.
    if (!t.from.empty() && !FindState(t.from)) fail("a transition starts at a missing state \"" + t.from + "\"");
    if (!FindState(t.to)) fail("a transition leads to a missing state \"" + t.to + "\"");
    // Existence alone is not enough: a transition waiting for a float parameter such as "speed" is
    // refused like one that names no parameter.
    const AnimatorParameter* p = FindParameter(t.trigger);
    if (!p || p->type != AnimatorParameterType::Trigger)
      fail("a transition waits for \"" + t.trigger + "\", which is not a trigger parameter");
  }
  if (!defaultState.empty() && !FindState(defaultState)) fail("the default state \"" + defaultState + "\" is missing");
}

namespace {

// Picks the argument's type from the JSON value. Integers are tested before numbers in general
// because is_number() is true for both: 2 becomes an int, while 2.0 becomes a float. The error
// carries no path; ReadEvent catches it and adds the place.
void ReadArg(HandlerArg& out, const Json& j) {
  if (j.is_null()) out = std::monostate{};
  else if (j.is_boolean()) out = j.get<bool>();
  else if (j.is_number_integer()) out = j.get<int>();
  else if (j.is_number()) out = j.get<float>();
  else if (j.is_string()) out = j.get<std::string>();
  else throw FieldError("expected a number, true/false, a text or null");
}

// The reverse of ReadArg. An argument holding none of the four value types is the monostate and
// comes out as null, which ReadArg turns back into the monostate.
Json WriteArg(const HandlerArg& a) {
  if (auto* v = std::get_if<int>(&a)) return *v;
  if (auto* v = std::get_if<float>(&a)) return *v;
  if (auto* v = std::get_if<bool>(&a)) return *v;
  if (auto* v = std::get_if<std::string>(&a)) return *v;
  return nullptr;
}

AnimationEvent ReadEvent(const JsonReader& r, const RefResolver& resolver) {
  r.Object("an event {\"time\", \"target\", \"type\", \"handler\", \"arg\"}", {"time", "target", "type", "handler", "arg"});
  AnimationEvent e;
  r.Read("time", e.time);
  // Holds for an event without a "target"; the block below replaces it when the key is present.
  e.ownObject = true;
  if (auto target = r.Optional("target")) {
    try {
      // The traits know only the value, so their FieldError is raised again through `target`,
      // which knows where in the JSON it stands.
      FieldTraits<Ref<GameObject>>::Read(e.binding.target, target->Value(), resolver);
    } catch (const FieldError& err) {
      target->Fail(err.what());
    }
    // A target written as null means the same as leaving it out: the event goes to the animator's
    // own object.
    e.ownObject = target->Value().is_null();
  }
  r.Read("type", e.binding.type);
  r.Read("handler", e.binding.handler);
  if (auto arg = r.Optional("arg")) {
    try {
      ReadArg(e.binding.arg, arg->Value());
    } catch (const FieldError& err) {
      arg->Fail(err.what());
    }
  }
  // Checked after both reads, so a missing key and an empty text end in the same message.
  if (e.binding.type.empty() || e.binding.handler.empty()) r.Fail("an event needs a \"type\" and a \"handler\"");
  return e;
}

}  // namespace

std::shared_ptr<const AnimatorController> AnimatorController::FromJson(const Json& j, const RefResolver& resolver) {
  // The controller is a field value: its paths are relative to the field, and the content reader
  // that called puts them after the field's own path and file.
  static const std::string kNoFile;
  // Built as non-const so it can be filled here; the return type makes it read-only for everyone
  // else.
  auto c = std::make_shared<AnimatorController>();
  try {
    const JsonReader r(j, kNoFile);
    r.Object("a controller {\"name\", \"parameters\", \"clips\", \"states\", \"transitions\", \"default\"}",
             {"name", "parameters", "clips", "states", "transitions", "default"});
    r.Read("name", c->name);
    r.Read("default", c->defaultState);
    if (auto list = r.Optional("parameters"))
      for (const JsonReader& pr : list->List("a list of parameters")) {
        pr.Object("a parameter {\"name\", \"type\", \"default\"}", {"name", "type", "default"});
        // The reference stays good for this pass because nothing else is appended to the vector
        // until the next one.
        AnimatorParameter& p = c->parameters.emplace_back();
        pr.Read("name", p.name);
        pr.Read("default", p.defaultValue);
        // Without a "type" the parameter keeps the struct's default, Float. A value that is not a
        // text equals neither name and so reaches Fail too.
        if (auto type = pr.Optional("type")) {
          if (type->Value() == "float") p.type = AnimatorParameterType::Float;
          else if (type->Value() == "trigger") p.type = AnimatorParameterType::Trigger;
          else type->Fail("expected \"float\" or \"trigger\"");
        }
      }
    if (auto list = r.Optional("clips"))
      for (const JsonReader& cr : list->List("a list of clips")) {
        cr.Object("a clip {\"name\", \"length\", \"loop\", \"events\"}", {"name", "length", "loop", "events"});
        AnimationClip& clip = c->clips.emplace_back();
        cr.Read("name", clip.name);
        cr.Read("length", clip.length);
        cr.Read("loop", clip.loop);
        // Event targets are resolved now, during the read, so `resolver` must already be able to
        // answer for them.
        if (auto events = cr.Optional("events"))
          for (const JsonReader& er : events->List("a list of events")) clip.events.push_back(ReadEvent(er, resolver));
      }
    if (auto list = r.Optional("states"))
      for (const JsonReader& sr : list->List("a list of states")) {
        sr.Object("a state {\"name\", \"clip\", \"speed\", \"next\"}", {"name", "clip", "speed", "next"});
        AnimatorState& st = c->states.emplace_back();
        sr.Read("name", st.name);
        sr.Read("clip", st.clip);
        sr.Read("speed", st.speed);
        sr.Read("next", st.next);
      }
    if (auto list = r.Optional("transitions"))
      for (const JsonReader& tr : list->List("a list of transitions")) {
        tr.Object("a transition {\"from\", \"to\", \"trigger\"}", {"from", "to", "trigger"});
        AnimatorTransition& t = c->transitions.emplace_back();
        tr.Read("from", t.from);
        tr.Read("to", t.to);
        tr.Read("trigger", t.trigger);
      }
    // Has to wait until all lists are read: a state may name one listed after it, and transitions
    // refer to parameters and states.
    c->Validate();
  } catch (const ContentError& e) {
    // Turns a ContentError, such as the one from Validate, into the error type this function
    // promises, with the text unchanged.
    throw FieldError(e.what());
  }
  return c;
}

Json AnimatorController::ToJson() const {
  Json params = Json::array(), jclips = Json::array(), jstates = Json::array(), jtrans = Json::array();
  for (auto& p : parameters) {
    Json pj{{"name", p.name}, {"type", p.type == AnimatorParameterType::Float ? "float" : "trigger"}};
    // Triggers have no default worth keeping; on reading back they get the struct's 0.
    if (p.type == AnimatorParameterType::Float) pj["default"] = p.defaultValue;
    params.push_back(pj);
  }
  for (auto& c : clips) {
    Json events = Json::array();
    for (auto& e : c.events) {
      Json ej{{"time", e.time}, {"type", e.binding.type}, {"handler", e.binding.handler}, {"arg", WriteArg(e.binding.arg)}};
      // Leaving the key out is what makes ReadEvent set ownObject again, so the event stays tied
      // to whichever object owns the animator.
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
