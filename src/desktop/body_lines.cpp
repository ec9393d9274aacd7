// Body lines from the mesh recipes, as the bodies are lofted from them.
#include "desktop/body_lines.h"

namespace slammed::desktop {

BodyLineLibrary BodyLinesOf(const frontend::MeshLibrary& meshes) {
  BodyLineLibrary library;
  for (const auto& [name, recipe] : meshes.Recipes()) {
    if (recipe.kind != frontend::MeshRecipe::Kind::Body || recipe.body.stations.empty()) continue;
    BodyLines& lines = library.bodies[name];
    for (const frontend::BodyArch& a : recipe.body.arches) lines.arches.push_back({a.z, a.radius, a.height});
    for (const frontend::BodyStation& s : recipe.body.stations)
      lines.sections.push_back({s.z, s.width / 2});
  }
  return library;
}

}  // namespace slammed::desktop
