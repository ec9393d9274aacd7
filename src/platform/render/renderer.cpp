// Renderer material lists: shared materials and the renderer's own copies.
#include "platform/render/renderer.h"

#include "platform/engine/game_object.h"

namespace slammed {

// Manages a shared material list and a lazily built list of private copies, kept slot for slot in
// step. Replacing the shared list drops the copies, and the next access through Materials(),
// directly or by index or name, builds new ones.
void Renderer::SetSharedMaterials(MaterialList materials) {
  shared_ = std::move(materials);
  instanced_ = false;
  instances_.clear();
  instancedFrom_.clear();
}

const Renderer::MaterialList& Renderer::Materials() {
  if (!HasInstances()) {
    instances_.clear();
    instances_.reserve(shared_.size());
    // Empty slots are pushed as null so that indices match the shared list.
    for (auto& m : shared_) instances_.push_back(m ? m->MakeInstance() : nullptr);
    instancedFrom_ = shared_;
    instanced_ = true;
  }
  return instances_;
}

Material& Renderer::MaterialAt(int index) {
  const MaterialList& list = Materials();
  if (index < 0 || index >= static_cast<int>(list.size()))
    throw IndexOutOfRangeError("material " + std::to_string(index) + " of " + std::to_string(list.size()) +
                               " on \"" + gameObject().Path() + "\"");
  if (!list[index])
    throw MissingPartError("material slot " + std::to_string(index) + " on \"" + gameObject().Path() +
                           "\" is empty");
  return *list[index];
}

// Copies carry the suffix, so an authored "Body" is found as "Body (Instance)". The search itself
// may create the copies.
int Renderer::FindMaterialIndex(std::string_view name) {
  const MaterialList& list = Materials();
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i] && list[i]->Name() == name) return static_cast<int>(i);
  return -1;
}

}  // namespace slammed
