// Load-time checks of car templates against their mesh recipes: every mesh has a recipe, the
// body fits the car's collider, every wheel design fits its holder's wheel.
#include "frontend/scene_check.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "platform/anim/animator.h"
#include "platform/engine/game_object.h"
#include "platform/physics/collider.h"
#include "platform/render/renderer.h"
#include "platform/vehicle/vehicle_rig.h"

namespace slammed::frontend {

namespace {

std::string Metres(float v) {
  std::ostringstream s;
  s.precision(3);
  s << v << " m";
  return s.str();
}

// Depth first, the object itself before its children. Active state is not tested, so switched-off
// parts are visited too.
template <class F>
void Walk(GameObject& o, const F& fn) {
  fn(o);
  for (auto& c : o.Children()) Walk(*c, fn);
}

// Climbs from the object itself to the nearest one whose animator has the "aro" parameter, which
// is what marks a wheel holder here; nullptr when the root is passed without a match.
const GameObject* HolderOf(const GameObject& o) {
  for (const GameObject* p = &o; p; p = p->Parent())
    if (auto* a = p->GetComponent<Animator>(); a && a->HasParameter("aro")) return p;
  return nullptr;
}

}  // namespace

// Problems are gathered rather than stopping at the first, so one load reports them all; an empty
// result means every check that applied passed. Without a box collider the body fit and the
// wheels' sideways limits are skipped.
std::vector<std::string> CheckCarMeshes(GameObject& car, const MeshLibrary& meshes,
                                        const std::function<std::string(const GameObject&)>& where) {
  std::vector<std::string> problems;
  auto fail = [&](const GameObject& at, const std::string& what) { problems.push_back(where(at) + ": " + what); };
  const VehicleRig* rig = car.GetComponent<VehicleRig>();
  const BoxCollider* box = car.GetComponentInChildren<BoxCollider>(true);
  Walk(car, [&](GameObject& o) {
    for (Renderer* r : o.GetComponents<Renderer>()) {
      if (r->Mesh().empty()) continue;
      const MeshRecipe* recipe = meshes.FindRecipe(r->Mesh());
      if (!recipe) {
        fail(o, "no mesh recipe \"" + r->Mesh() + "\" in meshes/");
        continue;
      }
      if (recipe->kind == MeshRecipe::Kind::Body && box) {
        Mesh m = BuildBody(r->Mesh(), recipe->body, {});
        const Vec3 c = box->Center(), h = box->Size() * 0.5f;
        // Only the object's own local position is added, so the comparison expects the body's
        // parent and the collider to share one frame, unrotated and unscaled.
        const Vec3 p = o.LocalPosition();
        constexpr float tol = 0.05f;
        const Bounds& b = m.bounds;
        if (b.min.x + p.x < c.x - h.x - tol || b.max.x + p.x > c.x + h.x + tol)
          fail(o, "body \"" + r->Mesh() + "\" is " + Metres(b.max.x - b.min.x) + " wide; the collider " + Metres(box->Size().x));
        if (b.min.z + p.z < c.z - h.z - tol || b.max.z + p.z > c.z + h.z + tol)
          fail(o, "body \"" + r->Mesh() + "\" runs from z " + Metres(b.min.z + p.z) + " to " + Metres(b.max.z + p.z) +
                      "; the collider from " + Metres(c.z - h.z) + " to " + Metres(c.z + h.z));
        if (b.max.y + p.y > c.y + h.y + tol || b.min.y + p.y < c.y - h.y - tol)
          fail(o, "body \"" + r->Mesh() + "\" stands from " + Metres(b.min.y + p.y) + " to " + Metres(b.max.y + p.y) +
                      "; the collider from " + Metres(c.y - h.y) + " to " + Metres(c.y + h.y));
      }
      if (recipe->kind == MeshRecipe::Kind::Wheel) {
        const GameObject* holder = HolderOf(o);
        // The holder's parent is needed as well, since its position places the wheel on the car.
        if (!holder || !holder->Parent()) {
          fail(o, "wheel \"" + r->Mesh() + "\" is not under a wheel holder");
          continue;
        }
        const WheelRecipe& w = recipe->wheel;
        const float scale = holder->LocalScale().y;
        const Vec3 at = holder->Parent()->LocalPosition();
        // Front left is 0, front right 1, rear left 2, rear right 3: a parent at x 0.7, z -1.3
        // gives 2 + 1 = 3.
        const int index = (at.z > 0 ? 0 : 2) + (at.x < 0 ? 0 : 1);
        // Without a rig the design's own radius stands in, so the ratio below becomes 1 / scale.
        const float radius = rig ? rig->Def().wheels[index].radius : w.tyreRadius;
        // The rig's radius follows the tyre size (holder scale 0.8 to 1.5 of the design's); a
        // template may start on any of them, so the design must fit that range.
        const float ratio = radius / (w.tyreRadius * scale);
        // Negated so that a ratio that is not a number is reported too. A 0.3 m design at scale 1
        // on a 0.33 m wheel gives 1.1 and passes.
        if (!(ratio > 0.78f && ratio < 1.52f))
          fail(o, "wheel \"" + r->Mesh() + "\" has a tyre radius of " + Metres(w.tyreRadius * scale) + "; its holder's wheel " +
                      Metres(radius) + " is no tyre size of it");
        const WheelStance widest{1, 1, 1};
        const float rimMax = widest.RimDiameterInches(w) * WheelStance::kInch / 2;
        // At least 3 cm of tyre must remain around the largest rim: a 0.32 m tyre takes a rim
        // radius up to 0.29 m.
        if (rimMax > w.tyreRadius - 0.03f)
          fail(o, "wheel \"" + r->Mesh() + "\": its largest rim (" + Metres(rimMax) + " radius) leaves no tyre within " +
                      Metres(w.tyreRadius));
        if (box) {
          const float outer = std::fabs(at.x) + widest.OffsetMetres() + widest.TyreWidthMetres(w) / 2;
          // The offset counts only towards the outer edge; the inner edge is measured from the
          // unshifted wheel position.
          const float inner = std::fabs(at.x) - widest.TyreWidthMetres(w) / 2;
          // Tyres may stand 15 cm beyond the collider's side: a 1.8 m wide box allows 1.05 m from
          // the centre line.
          const float side = box->Size().x / 2 + 0.15f;
          if (outer > side)
            fail(o, "wheel \"" + r->Mesh() + "\" at its widest stands " + Metres(outer) + " out; the body allows " + Metres(side));
          if (inner < 0.2f) fail(o, "wheel \"" + r->Mesh() + "\" at its widest reaches " + Metres(inner) + " from the centre line");
        }
      }
    }
  });
  return problems;
}

// The validator keeps a reference to the mesh library, which must therefore outlive every check
// the content library runs.
void AddMeshChecks(ContentLibrary& library, const MeshLibrary& meshes) {
  library.AddTemplateValidator("", [&meshes](const ContentCheck& check) {
    if (!check.Key().starts_with("Carros/") && !check.Key().starts_with("PlayerVehicles/")) return;
    if (!check.Root()) return;
    auto problems = CheckCarMeshes(*check.Root(), meshes, [&](const GameObject& o) {
      return check.WhereOf(o) + " (" + o.Path() + ")";
    });
    // All problems of one template go into a single failure, parted by semicolons.
    if (!problems.empty()) {
      std::string all;
      for (auto& p : problems) all += (all.empty() ? "" : "; ") + p;
      check.Fail(all);
    }
  });
}

}  // namespace slammed::frontend
