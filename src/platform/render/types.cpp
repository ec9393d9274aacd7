// Registers the render components, their scene fields and handlers.
#include "platform/render/types.h"

#include "platform/engine/registry.h"
#include "platform/render/camera.h"
#include "platform/render/lens_flare.h"
#include "platform/render/light.h"
#include "platform/render/post_process.h"
#include "platform/render/projector.h"
#include "platform/render/renderer.h"

namespace slammed {

// Describes each render component to the global registry: its content name, the members that
// content fields fill, and a "SetEnabled" handler. A static flag makes later calls return at once,
// so callers need not coordinate who registers first. The classes declare this function a friend
// because the fields are bound as pointers to private members. Those strings are the keys used in
// content, so renaming one changes the content format.
void RegisterRenderTypes() {
  static bool done = false;
  if (done) return;
  done = true;
  Registry& reg = Registry::Global();

  // Filling `shared_` directly bypasses SetSharedMaterials, yet stale copies are still noticed
  // because HasInstances() compares the list with the one they were made from.
  reg.Type<Renderer>("Renderer")
      .Field("materials", &Renderer::shared_)
      .Field("mesh", &Renderer::mesh_)
      .Handler("SetEnabled", &Component::SetEnabled);
  // Both kinds add no fields of their own and name Renderer as their base.
  reg.Type<MeshRenderer>("MeshRenderer").Base<Renderer>();
  reg.Type<SkinnedMeshRenderer>("SkinnedMeshRenderer").Base<Renderer>();

  reg.Type<Light>("Light")
      .Field("type", &Light::type_)
      .Field("color", &Light::color_)
      .Field("intensity", &Light::intensity_)
      .Field("range", &Light::range_)
      .Field("spotAngle", &Light::spotAngle_)
      .Handler("SetEnabled", &Component::SetEnabled);

  // The material is an inline object or null, converted by the FieldTraits in material.h.
  reg.Type<Projector>("Projector")
      .Field("material", &Projector::material_)
      .Field("fieldOfView", &Projector::fieldOfView_)
      .Field("orthographic", &Projector::orthographic_)
      .Field("orthographicSize", &Projector::orthographicSize_)
      .Field("nearClip", &Projector::nearClip_)
      .Field("farClip", &Projector::farClip_)
      .Handler("SetEnabled", &Component::SetEnabled);

  reg.Type<LensFlare>("LensFlare")
      .Field("color", &LensFlare::color_)
      .Field("brightness", &LensFlare::brightness_)
      .Field("fadeSpeed", &LensFlare::fadeSpeed_)
      .Field("flare", &LensFlare::flare_)
      .Handler("SetEnabled", &Component::SetEnabled);

  reg.Type<Camera>("Camera")
      .Field("fieldOfView", &Camera::fieldOfView_)
      .Field("depth", &Camera::depth_)
      .Field("nearClip", &Camera::nearClip_)
      .Field("farClip", &Camera::farClip_)
      .Field("backgroundColor", &Camera::backgroundColor_)
      .Handler("SetEnabled", &Component::SetEnabled);

  // "motionBlur" takes two member pointers because the effect sits one level down, inside the
  // volume's profile. Content therefore has no separate profile object.
  reg.Type<PostProcessVolume>("PostProcessVolume")
      .Field("isGlobal", &PostProcessVolume::isGlobal_)
      .Field("weight", &PostProcessVolume::weight_)
      .Field("priority", &PostProcessVolume::priority_)
      .Field("motionBlur", &PostProcessVolume::profile_, &PostProcessProfile::motionBlur)
      .Handler("SetEnabled", &Component::SetEnabled);
}

}  // namespace slammed
