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
  // The renderer's own copies of its shared materials, made on first access (and again after the
  // shared list is replaced), each named "<authored name> (Instance)". Changing them never touches
  // the shared materials. An empty slot stays empty.
  const MaterialList& Materials();
  // Materials()[index]; throws IndexOutOfRangeError past the list and MissingPartError on an
  // empty slot.
  Material& MaterialAt(int index);
  // Index of the first of Materials() whose name equals `name` exactly, or -1.
  int FindMaterialIndex(std::string_view name);
  int MaterialCount() const { return static_cast<int>(shared_.size()); }
  // What draws now, without making copies: the renderer's own copies once Materials() made them
  // (and the shared list was not replaced since), else the shared materials. Front ends read this.
  const MaterialList& DrawnMaterials() const { return HasInstances() ? instances_ : shared_; }
  // True once Materials() has made the copies.
  bool HasInstances() const { return instanced_ && instancedFrom_ == shared_; }

  // Which mesh the back end draws (a resource name; scene field "mesh").
  const std::string& Mesh() const { return mesh_; }
  void SetMesh(std::string mesh) { mesh_ = std::move(mesh); }

 private:
  friend void RegisterRenderTypes();
  MaterialList shared_;
  MaterialList instances_;
  MaterialList instancedFrom_;  // the shared list the copies were made from
  bool instanced_ = false;
  std::string mesh_;
};

class MeshRenderer : public Renderer {};

// A renderer whose mesh follows a skeleton (the wheel models carry one).
class SkinnedMeshRenderer : public Renderer {};

}  // namespace slammed
