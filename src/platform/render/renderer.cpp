// Renderer material lists: shared materials and the renderer's own copies.
#include "platform/render/renderer.h"

#include "platform/engine/game_object.h"

namespace slammed {

void Renderer::SetSharedMaterials(MaterialList materials) {
  shared_ = std::move(materials);
  instanced_ = false;
  instances_.clear();
  instancedFrom_.clear();
}

void Renderer::StartInstances() {
  if (HasInstances()) return;
  instances_ = shared_;
  instancedFrom_ = shared_;
  instanced_ = true;
}

const Renderer::MaterialList& Renderer::Materials() {
  StartInstances();
  for (std::size_t i = 0; i < instances_.size(); ++i)
    if (instances_[i] && !OwnsSlot(i)) instances_[i] = instances_[i]->MakeInstance();
  return instances_;
}

Material& Renderer::MaterialAt(int index) {
  if (index < 0 || index >= MaterialCount())
    throw IndexOutOfRangeError("material " + std::to_string(index) + " of " + std::to_string(MaterialCount()) +
                               " on \"" + gameObject().Path() + "\"");
  const std::size_t i = static_cast<std::size_t>(index);
  if (!shared_[i])
    throw MissingPartError("material slot " + std::to_string(index) + " on \"" + gameObject().Path() +
                           "\" is empty");
  StartInstances();
  if (!OwnsSlot(i)) instances_[i] = instances_[i]->MakeInstance();
  return *instances_[i];
}

int Renderer::FindMaterialIndex(std::string_view name) const {
  const bool instanced = HasInstances();
  const MaterialList& list = DrawnMaterials();
  const std::string_view suffix = Material::kInstanceSuffix;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (!list[i]) continue;
    const std::string& n = list[i]->Name();
    // A slot without its own copy matches by the name its copy would get.
    const bool match = instanced && OwnsSlot(i)
                           ? n == name
                           : name.size() == n.size() + suffix.size() && name.starts_with(n) && name.ends_with(suffix);
    if (match) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace slammed
