// ContentLibrary: reads car templates and scenes from JSON files into the world's libraries.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/content/content_template.h"
#include "platform/core/errors.h"

namespace slammed {

class World;

// Every problem of one load, one line each ("file: /json/path: what"); what() joins them.
class ContentLoadError : public ContentError {
 public:
  explicit ContentLoadError(std::vector<std::string> problems);
  const std::vector<std::string>& Problems() const { return problems_; }

 private:
  std::vector<std::string> problems_;
};

// A folder of object templates; a file "<dir>/Sub/Name.json" answers prefix + "Sub/Name" for
// every prefix.
struct ContentFolder {
  std::string dir;
  std::vector<std::string> prefixes;
};

struct ContentSettings {
  std::vector<ContentFolder> templateFolders = {
      {.dir = "cars", .prefixes = {"Carros/", "PlayerVehicles/"}},
      {.dir = "resources", .prefixes = {""}},
  };
  std::string sceneFolder = "scenes";
};

// One file to load, for callers that do not read a directory (tools, tests).
struct ContentFile {
  enum class Kind { Template, Scene };
  std::string path;  // as shown in messages
  std::string text;
  Kind kind = Kind::Template;
  std::vector<std::string> resourcePaths;  // what a template answers; a scene answers its name
};

// Content files read, parsed and turned into templates and scenes, not yet checked or registered:
// everything of a load that needs no world, so it can be done before the world exists. The
// problems found so far wait for ContentLibrary::Bind, which reports them with its own.
class ParsedContent {
 public:
  ParsedContent() = default;
  ParsedContent(ParsedContent&&) noexcept = default;
  ParsedContent& operator=(ParsedContent&&) noexcept = default;

 private:
  friend class ContentLibrary;
  struct Item {
    std::string file;
    std::vector<std::string> resourcePaths;  // empty for a scene
    std::shared_ptr<ContentTemplateData> tmpl;
    std::shared_ptr<ContentSceneData> scene;
  };
  std::vector<Item> items_;  // the files that parsed, in load order
  std::set<std::string> answered_;  // every resource path a file of the batch answers
  std::vector<std::string> problems_;
  std::string sceneDir_;  // set when read from a directory
};

// What a check sees: a copy built once, outside every loaded scene; no lifecycle step has run.
class ContentCheck {
 public:
  using TemplateLookup = std::function<bool(const std::string& resourcePath)>;
  ContentCheck(const std::string& file, const std::string& key, Scene& scene, GameObject* root,
               const ContentWhereMap& where, const TemplateLookup& hasTemplate)
      : file_(file), key_(key), scene_(scene), root_(root), where_(where), hasTemplate_(hasTemplate) {}

  const std::string& File() const { return file_; }
  // The resource path (the one the check was registered for) or the scene name.
  const std::string& Key() const { return key_; }
  Scene& GetScene() const { return scene_; }
  // The template's root object; nullptr for a scene.
  GameObject* Root() const { return root_; }
  // JSON path of the node that made `o`.
  std::string WhereOf(const GameObject& o) const;
  // Whether a template answers `resourcePath` once this load is done (one loaded before, or one
  // of the files being loaded), for content that names templates in text fields.
  bool HasTemplate(const std::string& resourcePath) const { return hasTemplate_(resourcePath); }

  // Refuse the file: "file: /json/path (object path): what".
  [[noreturn]] void Fail(const GameObject& at, std::string_view what) const;
  [[noreturn]] void Fail(std::string_view what) const;

 private:
  const std::string& file_;
  const std::string& key_;
  Scene& scene_;
  GameObject* root_;
  const ContentWhereMap& where_;
  const TemplateLookup& hasTemplate_;
};

// Throws (anything; ContentCheck::Fail words it best) to refuse the file. A check only reads the
// copy it is given; it must not build into the world's scenes.
using ContentValidator = std::function<void(const ContentCheck&)>;

class ContentLibrary {
 public:
  explicit ContentLibrary(ContentSettings settings = {});

  // Runs at load on every template answering a resource path that starts with `prefix`, once
  // per template (the car code checks "Carros/" templates for the parts it needs).
  void AddTemplateValidator(std::string prefix, ContentValidator fn);
  // Runs at load on every scene.
  void AddSceneValidator(ContentValidator fn);

  // Reads every *.json below the template folders and the scene folder of `root`, checks each by
  // building it once, and registers the templates in world.Resources() and the scenes in
  // world.Scenes(). All or nothing: on any problem it throws ContentLoadError naming every
  // failing file, and neither this library nor the world changes. Call after every component type
  // is registered. Returns how many templates and scenes were loaded.
  struct Loaded {
    int templates = 0;
    int scenes = 0;
  };
  Loaded LoadDirectory(const std::filesystem::path& root, World& world);
  Loaded Load(const std::vector<ContentFile>& files, World& world);

  // LoadDirectory in two steps: ParseDirectory reads and parses the files and needs no world
  // (it throws only what LoadDirectory throws before parsing: no directory, an unreadable
  // file); Bind then checks and registers them as LoadDirectory does, reporting every problem of
  // both steps. Templates it instances must be loaded before the parse or be among its files.
  ParsedContent ParseDirectory(const std::filesystem::path& root) const;
  ParsedContent Parse(const std::vector<ContentFile>& files) const;
  Loaded Bind(ParsedContent parsed, World& world);

  // Builds every loaded template and scene once more and runs every check; one line per problem.
  std::vector<std::string> ValidateAll(World& world) const;

  const ContentObjectTemplate* FindTemplate(const std::string& resourcePath) const;
  const ContentSceneTemplate* FindScene(const std::string& name) const;
  // Throws ContentError naming the scene folder searched (and the scenes found there) when no
  // scene `name` was loaded.
  void RequireScene(const std::string& name) const;
  std::vector<std::string> TemplatePaths() const;
  std::vector<std::string> SceneNames() const;

 private:
  struct Validator {
    std::string prefix;
    ContentValidator fn;
  };
  struct TemplateEntry {
    std::shared_ptr<const ContentObjectTemplate> tmpl;
    std::vector<std::string> paths;
  };

  void Check(World& world, const TemplateEntry& t, const ContentCheck::TemplateLookup& has,
             std::vector<std::string>& problems) const;
  void Check(World& world, const ContentSceneTemplate& s, const ContentCheck::TemplateLookup& has,
             std::vector<std::string>& problems) const;

  ContentSettings settings_;
  std::vector<Validator> templateValidators_;
  std::vector<ContentValidator> sceneValidators_;
  // By resource path; the paths of one file share their entry.
  std::map<std::string, std::shared_ptr<const TemplateEntry>> templates_;
  std::map<std::string, std::shared_ptr<const ContentSceneTemplate>> scenes_;
  std::string sceneDir_;  // where LoadDirectory looked for scenes; empty when none was read
};

}  // namespace slammed
