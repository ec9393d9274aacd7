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

class Renderer : public Component {
 public:
  using MaterialList = std::vector<std::shared_ptr<Material>>;

  // The authored materials, possibly shared with other renderers (scene field "materials").
  const MaterialList& SharedMaterials() const { return shared_; }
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
  int MaterialCount() const { return static_cast<int>(shared_.size()); }
  // What draws now, without making copies: per slot, the renderer's own copy once one was made
  // (and the shared list was not replaced since), else the shared material. Front ends read this.
  const MaterialList& DrawnMaterials() const { return HasInstances() ? instances_ : shared_; }
  // True once a slot has its own copy.
  bool HasInstances() const { return instanced_ && instancedFrom_ == shared_; }

  // Which mesh the back end draws (a resource name; scene field "mesh").
  const std::string& Mesh() const { return mesh_; }
  void SetMesh(std::string mesh) { mesh_ = std::move(mesh); }

 private:
  friend void RegisterRenderTypes();
  MaterialList shared_;
  // Own copy of the slot, or the shared material while the slot has none (instancedFrom_[i]).
  bool OwnsSlot(std::size_t i) const { return instances_[i] && instances_[i] != instancedFrom_[i]; }
  // Starts the drawn list as the shared one when no slot has a copy of the current list yet.
  void StartInstances();

  MaterialList instances_;      // the drawn list: shared_ with the slots' own copies in place
  MaterialList instancedFrom_;  // the shared list the copies were made from
  bool instanced_ = false;
  std::string mesh_;
};

class MeshRenderer : public Renderer {};

// A renderer whose mesh follows a skeleton (the wheel models carry one).
class SkinnedMeshRenderer : public Renderer {};

}  // namespace slammed
