// The platform components' load-time checks: walk the built copy and refuse what cannot run.
#include "platform/content/platform_checks.h"

#include <cmath>
#include <sstream>
#include <string>

#include "platform/content/content_library.h"
#include "platform/engine/scene.h"
#include "platform/physics/rigidbody.h"
#include "platform/race/race_tracker.h"
#include "platform/vehicle/vehicle_rig.h"

namespace slammed {
namespace {

// Stream formatting keeps six significant digits and drops trailing zeros, so 0.5 prints as "0.5"
// and not "0.500000".
std::string Number(float v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

// Returns when the value passes and otherwise ends in Fail, which throws, so the first bad value
// stops the walk of this copy. With floor 0, a mass of 0 is refused (orEqual false) while a torque
// of 0 passes (orEqual true).
void Above(const ContentCheck& check, const GameObject& o, const char* field, float v, float floor, bool orEqual) {
  if (orEqual ? v >= floor : v > floor) return;  // NaN fails both
  check.Fail(o, std::string(field) + ": expected a number " + (orEqual ? "of " + Number(floor) + " or more" : "above " + Number(floor)) +
                    ", found " + Number(v));
}

// Checks an object before its children, depth first, and hands Fail the object holding the
// component so the message points at that node.
void CheckObject(const ContentCheck& check, const GameObject& o) {
  for (const Rigidbody* body : o.GetComponents<Rigidbody>()) Above(check, o, "Rigidbody.mass", body->Mass(), 0, false);
  for (const VehicleRig* rig : o.GetComponents<VehicleRig>()) {
    const VehicleRigDef& d = rig->Def();
    Above(check, o, "VehicleRig.mass", d.mass, 0, false);
    Above(check, o, "VehicleRig.maxTorque", d.maxTorque, 0, true);
    Above(check, o, "VehicleRig.redlineRpm", d.redlineRpm, 0, false);
  }
  for (const RaceTracker* race : o.GetComponents<RaceTracker>()) {
    const auto& templates = race->Settings().opponentTemplates;
    for (std::size_t i = 0; i < templates.size(); ++i)
      if (!check.HasTemplate(templates[i]))
        check.Fail(o, "RaceTracker.opponentTemplates/" + std::to_string(i) + ": expected a loaded template, found no \"" +
                          templates[i] + "\"");
  }
  for (const auto& child : o.Children()) CheckObject(check, *child);
}

}  // namespace

void AddPlatformContentChecks(ContentLibrary& library) {
  // The empty prefix matches every resource path. Root() is dereferenced here because a template
  // has one; a scene's is null, so the scene check walks Roots() instead.
  library.AddTemplateValidator("", [](const ContentCheck& check) { CheckObject(check, *check.Root()); });
  library.AddSceneValidator([](const ContentCheck& check) {
    for (const auto& root : check.GetScene().Roots()) CheckObject(check, *root);
  });
}

}  // namespace slammed
