// Load-time checks that every car template's meshes have recipes that fit the car.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "frontend/scene_mesh.h"
#include "platform/content/content_library.h"

namespace slammed {
class GameObject;
}

namespace slammed::frontend {

// Problems of one car copy: a mesh without a recipe, a body outside the car's box collider (5 cm
// of tolerance), a wheel whose tyre is no tyre size (0.78 to 1.52 of it) of its holder's wheel radius, whose largest
// rim leaves no tyre, or whose widest stance stands more than 15 cm outside the body or reaches
// within 20 cm of the centre line. `where` names an object in a message.
std::vector<std::string> CheckCarMeshes(GameObject& car, const MeshLibrary& meshes,
                                        const std::function<std::string(const GameObject&)>& where);

// Registers the check for "Carros/" and "PlayerVehicles/" templates. `meshes` must outlive `library`'s loads.
void AddMeshChecks(ContentLibrary& library, const MeshLibrary& meshes);

}  // namespace slammed::frontend
