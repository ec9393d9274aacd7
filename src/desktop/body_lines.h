// The body lines the workshop judges fitment against, taken from the cars' mesh recipes.
#pragma once

#include "frontend/scene_mesh.h"
#include "workshop/fitment.h"

namespace slammed::desktop {

// Every body recipe's arches and sections (their widths).
BodyLineLibrary BodyLinesOf(const frontend::MeshLibrary& meshes);

}  // namespace slammed::desktop
