// Renderer material lists: shared materials and the renderer's own copies.
#include "platform/render/renderer.h"

#include "platform/engine/game_object.h"

namespace slammed {

const Renderer::MaterialList Renderer::kNone;
const std::string Renderer::kNoMesh;

void Renderer::SetSharedMaterials(MaterialList materials) {
  shared_ = std::make_shared<const MaterialList>(std::move(materials));
  // Must drop the copies explicitly: HasInstances also accepts a list with equal contents, so
  // setting the same materials again would otherwise keep drawing the old copies. References
  // obtained from Materials() or MaterialAt() end here.
  own_.reset();
}

void Renderer::StartInstances() {
  if (HasInstances()) return;
  if (!own_) own_ = std::make_unique<Own>();
  own_->drawn = SharedMaterials();
  // OwnsSlot compares each drawn pointer with this list, so it has to be the one drawn was just
  // filled from.
  own_->from = shared_;
}

const Renderer::MaterialList& Renderer::Materials() {
  StartInstances();
  MaterialList& drawn = own_->drawn;
  // Slots already copied through MaterialAt are skipped, which preserves their changes.
  for (std::size_t i = 0; i < drawn.size(); ++i)
    if (drawn[i] && !OwnsSlot(i)) drawn[i] = drawn[i]->MakeInstance();
  return drawn;
}

Material& Renderer::MaterialAt(int index) {
  if (index < 0 || index >= MaterialCount())
    throw IndexOutOfRangeError("material " + std::to_string(index) + " of " + std::to_string(MaterialCount()) +
                               " on \"" + gameObject().Path() + "\"");
  const std::size_t i = static_cast<std::size_t>(index);
  // Checked before StartInstances, so a failed call leaves the renderer's state untouched.
  if (!SharedMaterials()[i])
    throw MissingPartError("material slot " + std::to_string(index) + " on \"" + gameObject().Path() +
                           "\" is empty");
  StartInstances();
  if (!OwnsSlot(i)) own_->drawn[i] = own_->drawn[i]->MakeInstance();
  return *own_->drawn[i];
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
