// Registration of the render components with the type registry.
#pragma once

namespace slammed {

// Registers Renderer, MeshRenderer, SkinnedMeshRenderer, Light, Projector, LensFlare, Camera and
// PostProcessVolume with their scene fields. Idempotent.
void RegisterRenderTypes();

}  // namespace slammed
