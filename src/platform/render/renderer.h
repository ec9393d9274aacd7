// Renderer: what draws an object with a list of materials; mesh and skinned-mesh kinds.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/component.h"
#include "platform/render/material.h"

namespace slammed {

void RegisterRenderTypes();

using MaterialList = std::vector<std::shared_ptr<Material>>;
// An authored material list; copies of one template share it (a race holds hundreds of cars).
using SharedMaterialList = std::shared_ptr<const MaterialList>;

// A mesh resource name; copies of one template share it.
struct MeshName {
  std::shared_ptr<const std::string> name;
};

class Renderer : public Component {
 public:
  using MaterialList = slammed::MaterialList;

  // The authored materials, possibly shared with other renderers (scene field "materials").
  const MaterialList& SharedMaterials() const { return shared_ ? *shared_ : kNone; }
  void SetSharedMaterials(MaterialList materials);
  // The renderer's own copies of its shared materials, every slot copied on first access (and
  // again after the shared list is replaced), each named "<authored name> (Instance)". Changing
  // them never touches the shared materials. An empty slot stays empty.
  const MaterialList& Materials();
  // The renderer's own copy of slot `index`, made on first access of that slot alone (the other
  // slots keep drawing the shared materials until they are asked for); throws
  // IndexOutOfRangeError past the list and MissingPartError on an empty slot.
  Material& MaterialAt(int index);
  // Index of the first slot whose own copy is (or would be) named `name` exactly, or -1. Makes
  // no copies.
  int FindMaterialIndex(std::string_view name) const;
  int MaterialCount() const { return static_cast<int>(SharedMaterials().size()); }
  // What draws now, without making copies: per slot, the renderer's own copy once one was made
  // (and the shared list was not replaced since), else the shared material. Front ends read this.
  const MaterialList& DrawnMaterials() const { return HasInstances() ? own_->drawn : SharedMaterials(); }
  // True once a slot has its own copy.
  bool HasInstances() const {
    return own_ && (own_->from == shared_ || (own_->from && shared_ && *own_->from == *shared_));
  }

  // Which mesh the back end draws (a resource name; scene field "mesh").
  const std::string& Mesh() const { return mesh_.name ? *mesh_.name : kNoMesh; }
  void SetMesh(std::string mesh) { mesh_.name = std::make_shared<const std::string>(std::move(mesh)); }

 private:
  friend void RegisterRenderTypes();
  static const MaterialList kNone;
  static const std::string kNoMesh;

  // Made with the first own copy: only renderers whose materials change pay for it.
  struct Own {
    MaterialList drawn;       // the shared list with the slots' own copies in place
    SharedMaterialList from;  // the shared list the copies were made from
  };
  // Own copy of the slot, or the shared material while the slot has none.
  bool OwnsSlot(std::size_t i) const { return own_->drawn[i] && own_->drawn[i] != (*own_->from)[i]; }
  // Starts the drawn list as the shared one when no slot has a copy of the current list yet.
  void StartInstances();

  SharedMaterialList shared_;
  std::unique_ptr<Own> own_;
  MeshName mesh_;
};

class MeshRenderer : public Renderer {};

// A renderer whose mesh follows a skeleton (the wheel models carry one).
class SkinnedMeshRenderer : public Renderer {};

// The content forms: a list of materials (see Material::FromJson) and a mesh name. Copies of one
// template share what the first copy read.
template <>
struct FieldTraits<SharedMaterialList> {
  static void Read(SharedMaterialList& out, const Json& j, const RefResolver& r) {
    out = ReadKept<const MaterialList>(
        j, r,
        [&] {
          auto list = std::make_shared<MaterialList>();
          FieldTraits<MaterialList>::Read(*list, j, r);
          return list;
        },
        [](const MaterialList&) { return true; });
  }
  static Json Write(const SharedMaterialList& m) { return FieldTraits<MaterialList>::Write(m ? *m : MaterialList{}); }
};

template <>
struct FieldTraits<MeshName> {
  static void Read(MeshName& out, const Json& j, const RefResolver& r) {
    if (!j.is_string()) throw FieldError("expected a text");
    out.name = ReadKept<const std::string>(
        j, r, [&] { return std::make_shared<const std::string>(j.get<std::string>()); },
        [](const std::string&) { return true; });
  }
  static Json Write(const MeshName& m) { return m.name ? *m.name : std::string(); }
};

}  // namespace slammed
