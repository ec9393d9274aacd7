// Object templates and scene templates made from content files, parsed and checked once at load.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/math.h"
#include "platform/engine/game_object.h"
#include "platform/engine/registry.h"
#include "platform/engine/templates.h"

namespace slammed {

// One field assignment, kept as JSON: the registry converts it when a copy is built, once every
// object of the copy exists, so references may point forward.
struct ContentField {
  std::string name;   // dotted: "rodas.tamanhoPneu"
  Json value;
  std::string where;  // JSON path in its file, for messages
  // The field as its component's type last found it, while TypeInfo::fieldsGeneration is `found`'s.
  mutable const FieldInfo* found = nullptr;
  mutable std::uint64_t foundGeneration = ~std::uint64_t{0};
};

struct ContentComponent {
  const TypeInfo* type = nullptr;  // TypeInfo entries live as long as the registry
  std::vector<ContentField> fields;
};

// Field assignments aimed at one component inside an instanced template.
struct ContentOverride {
  std::string object;  // path below the instance root; empty for the root itself
  const TypeInfo* type = nullptr;
  std::vector<ContentField> fields;
  std::string where;
};

struct ContentTemplateData;

// One object node. In a plain node every optional is set; in an instance node only the values it
// overrides on the instanced root are.
struct ContentNode {
  std::string where;
  SharedName name;  // held by every copy's object, not copied into each
  std::optional<std::string> tag, layer;
  std::optional<bool> active;
  std::optional<Vec3> position, scale;
  std::optional<Quat> rotation;
  std::vector<ContentComponent> components;
  std::vector<ContentNode> children;
  std::shared_ptr<const ContentTemplateData> instance;
  std::vector<ContentOverride> overrides;
};

struct ContentTemplateData {
  std::string file;
  ContentNode root;
};

struct ContentSceneData {
  std::string file;
  std::string name;
  std::vector<ContentNode> objects;
};

// Maps each built object to the JSON path of the node that made it (objects of an instanced
// template map to the instance node). Filled only when a caller asks, for load-time checks.
using ContentWhereMap = std::unordered_map<const GameObject*, std::string>;

// Values read from a template's JSON once and shared by all its copies (RefResolver::Kept), by
// the JSON node they were read from.
using ContentKept = std::unordered_map<const Json*, std::shared_ptr<void>>;

// Throws ContentError "file: /json/path: what" when a copy cannot be built; the partly built
// objects are destroyed at the end of the frame, before any lifecycle step reaches them.
class ContentObjectTemplate : public ObjectTemplate {
 public:
  explicit ContentObjectTemplate(std::shared_ptr<const ContentTemplateData> data) : data_(std::move(data)) {}
  GameObject& Build(Scene& scene, GameObject* parent) const override;
  GameObject& Build(Scene& scene, GameObject* parent, ContentWhereMap* where) const;
  const ContentTemplateData& Data() const { return *data_; }
  const std::shared_ptr<const ContentTemplateData>& Shared() const { return data_; }

 private:
  std::shared_ptr<const ContentTemplateData> data_;
  mutable ContentKept kept_;  // keyed by nodes of data_, so it lives as long as they do
  mutable std::size_t pendingHint_ = 0;  // field assignments the last copy queued
};

class ContentSceneTemplate : public SceneTemplate {
 public:
  explicit ContentSceneTemplate(std::shared_ptr<const ContentSceneData> data) : data_(std::move(data)) {}
  void Build(Scene& scene) const override;
  void Build(Scene& scene, ContentWhereMap* where) const;
  const ContentSceneData& Data() const { return *data_; }

 private:
  std::shared_ptr<const ContentSceneData> data_;
};

// "file: where: what", where a registry message's leading "[i]: " list indices become "/i".
std::string ContentMessage(const std::string& file, std::string where, std::string_view what);

}  // namespace slammed
