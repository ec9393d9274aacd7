// Reading content files: parse once, turn each into a checked tree, build a copy to check it, and
// register everything only when every file passed.
#include "platform/content/content_library.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <set>

#include "platform/engine/scene.h"
#include "platform/engine/world.h"

namespace slammed {

ContentLoadError::ContentLoadError(std::vector<std::string> problems)
    : ContentError([&] {
        std::string all;
        for (auto& p : problems) all += (all.empty() ? "" : "\n") + p;
        return all;
      }()),
      problems_(std::move(problems)) {}

namespace {

// Deep enough for any real object tree; stops a hostile file from exhausting the stack.
constexpr int kMaxDepth = 64;

std::string Escape(std::string_view key) {
  std::string out;
  for (char c : key) {
    if (c == '~') out += "~0";
    else if (c == '/') out += "~1";
    else out += c;
  }
  return out;
}

std::string Child(const std::string& where, std::string_view key) { return where + "/" + Escape(key); }
std::string Child(const std::string& where, std::size_t index) { return where + "/" + std::to_string(index); }

class CompileError : public ContentError {
 public:
  CompileError(std::string where, std::string what) : ContentError(what), where_(std::move(where)) {}
  const std::string& Where() const { return where_; }

 private:
  std::string where_;
};

// One file of the batch being loaded.
struct Source {
  const ContentFile* file = nullptr;
  Json json;
  enum class State { Todo, Busy, Done, Failed } state = State::Todo;
  std::shared_ptr<ContentTemplateData> tmpl;
  std::shared_ptr<ContentSceneData> scene;
};

using Previous = std::function<std::shared_ptr<const ContentTemplateData>(const std::string&)>;

class Compiler {
 public:
  Compiler(std::map<std::string, Source*>& byPath, Previous previous, std::vector<std::string>& problems)
      : byPath_(byPath), previous_(std::move(previous)), problems_(problems) {}

  // Compiles `s` (and, first, every template it instances); false when it failed, with the
  // problem recorded once.
  bool Compile(Source& s) {
    if (s.state == Source::State::Done) return true;
    if (s.state == Source::State::Failed) return false;
    s.state = Source::State::Busy;
    try {
      if (s.file->kind == ContentFile::Kind::Scene) s.scene = SceneData(s);
      else s.tmpl = Template(s);
      s.state = Source::State::Done;
    } catch (const CompileError& e) {
      problems_.push_back(ContentMessage(s.file->path, e.Where(), e.what()));
      s.state = Source::State::Failed;
    }
    return s.state == Source::State::Done;
  }

 private:
  [[noreturn]] static void Fail(const std::string& where, std::string what) { throw CompileError(where, std::move(what)); }

  std::shared_ptr<ContentTemplateData> Template(Source& s) {
    auto data = std::make_shared<ContentTemplateData>();
    data->file = s.file->path;
    std::string stem = std::filesystem::path(s.file->path).stem().string();
    data->root = Node(s.json, "", 0, &stem);
    return data;
  }

  std::shared_ptr<ContentSceneData> SceneData(Source& s) {
    Json& j = s.json;
    if (!j.is_object()) Fail("", "expected a scene {\"name\", \"objects\"}");
    Keys(j, "", {"name", "objects", "comment"});
    auto data = std::make_shared<ContentSceneData>();
    data->file = s.file->path;
    data->name = Name(j, "", nullptr);
    auto objects = j.find("objects");
    if (objects != j.end()) {
      std::string where = "/objects";
      if (!objects->is_array()) Fail(where, "expected a list of objects");
      for (std::size_t i = 0; i < objects->size(); ++i) data->objects.push_back(Node((*objects)[i], Child(where, i), 0, nullptr));
    }
    return data;
  }

  static void Keys(const Json& j, const std::string& where, std::initializer_list<std::string_view> allowed) {
    for (auto it = j.begin(); it != j.end(); ++it) {
      if (std::find(allowed.begin(), allowed.end(), it.key()) != allowed.end()) continue;
      std::string list;
      for (auto a : allowed)
        if (a != "comment") list += (list.empty() ? "" : ", ") + std::string(a);
      Fail(Child(where, it.key()), "unknown key (expected one of " + list + ")");
    }
  }

  static std::string Text(const Json& j, const std::string& where, std::string_view key) {
    auto it = j.find(key);
    std::string at = Child(where, key);
    if (it == j.end()) Fail(where, "expected \"" + std::string(key) + "\"");
    if (!it->is_string() || it->get_ref<const std::string&>().empty()) Fail(at, "expected a non-empty text");
    return it->get<std::string>();
  }

  // `fallback` is the name a template root takes from its file when it has none.
  static std::string Name(const Json& j, const std::string& where, const std::string* fallback) {
    if (fallback && !j.contains("name")) return *fallback;
    std::string name = Text(j, where, "name");
    if (name.find('/') != std::string::npos) Fail(Child(where, "name"), "a name may not contain \"/\"");
    return name;
  }

  static float Number(const Json& j, const std::string& where) {
    if (!j.is_number()) Fail(where, "expected a number");
    float f = j.get<float>();
    if (!std::isfinite(f)) Fail(where, "expected a number within float range");
    return f;
  }

  static Vec3 ReadVec3(const Json& j, const std::string& where) {
    if (!j.is_array() || j.size() != 3) Fail(where, "expected [x, y, z]");
    return {Number(j[0], Child(where, 0)), Number(j[1], Child(where, 1)), Number(j[2], Child(where, 2))};
  }

  // Euler angles in degrees [x, y, z], turned about z, then x, then y; or a quaternion [x, y, z, w].
  static Quat ReadRotation(const Json& j, const std::string& where) {
    if (j.is_array() && j.size() == 3) {
      Vec3 e = ReadVec3(j, where);
      return Quat::AxisAngle({0, 1, 0}, e.y) * Quat::AxisAngle({1, 0, 0}, e.x) * Quat::AxisAngle({0, 0, 1}, e.z);
    }
    if (!j.is_array() || j.size() != 4) Fail(where, "expected Euler degrees [x, y, z] or a quaternion [x, y, z, w]");
    Quat q{Number(j[0], Child(where, 0)), Number(j[1], Child(where, 1)), Number(j[2], Child(where, 2)),
           Number(j[3], Child(where, 3))};
    float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (!(n > 1e-6f) || !std::isfinite(n)) Fail(where, "expected a quaternion of non-zero length");
    return {q.x / n, q.y / n, q.z / n, q.w / n};
  }

  static const TypeInfo* Type(const Json& j, const std::string& where) {
    std::string name = Text(j, where, "type");
    const TypeInfo* t = Registry::Global().Find(name);
    if (!t) Fail(Child(where, "type"), "no component type \"" + name + "\"");
    return t;
  }

  // Field values are moved out of the parsed file, which is dropped after the load.
  static std::vector<ContentField> Fields(Json& j, const std::string& where, const TypeInfo& type) {
    std::vector<ContentField> out;
    auto it = j.find("fields");
    if (it == j.end()) return out;
    std::string at = Child(where, "fields");
    if (!it->is_object()) Fail(at, "expected {\"field name\": value}");
    for (auto f = it->begin(); f != it->end(); ++f) Field(type, f.key(), f.value(), Child(at, f.key()), out, 0);
    return out;
  }

  // A nested record may be written as dotted names or as an object of its own fields; both end
  // up as dotted names.
  static void Field(const TypeInfo& type, const std::string& name, Json& value, const std::string& where,
                    std::vector<ContentField>& out, int depth) {
    if (type.FindField(name)) {
      out.push_back({name, std::move(value), where});
      return;
    }
    if (value.is_object() && depth < kMaxDepth && HasFieldsUnder(type, name)) {
      for (auto f = value.begin(); f != value.end(); ++f)
        Field(type, name + "." + f.key(), f.value(), Child(where, f.key()), out, depth + 1);
      return;
    }
    Fail(where, type.name + " has no field \"" + name + "\"");
  }

  static bool HasFieldsUnder(const TypeInfo& type, const std::string& prefix) {
    for (const TypeInfo* t = &type; t; t = t->base)
      for (auto& f : t->fields)
        if (f.name.size() > prefix.size() && f.name.starts_with(prefix) && f.name[prefix.size()] == '.') return true;
    return false;
  }

  // The transform and flags a node sets; an instance node sets only those it names.
  static void Common(const Json& j, const std::string& where, ContentNode& n, bool instance) {
    auto str = [&](const char* key, std::optional<std::string>& out) {
      if (j.contains(key)) out = Text(j, where, key);
    };
    str("tag", n.tag);
    str("layer", n.layer);
    if (auto it = j.find("active"); it != j.end()) {
      if (!it->is_boolean()) Fail(Child(where, "active"), "expected true or false");
      n.active = it->get<bool>();
    }
    if (auto it = j.find("position"); it != j.end()) n.position = ReadVec3(*it, Child(where, "position"));
    if (auto it = j.find("rotation"); it != j.end()) n.rotation = ReadRotation(*it, Child(where, "rotation"));
    if (auto it = j.find("scale"); it != j.end()) n.scale = ReadVec3(*it, Child(where, "scale"));
    if (!instance) {
      // Plain nodes state every value, so a copy never depends on what CreateObject defaults to.
      if (!n.tag) n.tag = "Untagged";
      if (!n.layer) n.layer = "Default";
      if (!n.active) n.active = true;
      if (!n.position) n.position = Vec3{};
      if (!n.rotation) n.rotation = Quat{};
      if (!n.scale) n.scale = Vec3{1, 1, 1};
    }
  }

  ContentNode Node(Json& j, const std::string& where, int depth, const std::string* fallbackName) {
    if (depth > kMaxDepth) Fail(where, "objects nested deeper than " + std::to_string(kMaxDepth));
    if (!j.is_object()) Fail(where, "expected an object {\"name\", ...}");
    ContentNode n;
    n.where = where;
    if (j.contains("template")) {
      Keys(j, where, {"template", "name", "tag", "layer", "active", "position", "rotation", "scale", "overrides",
                      "comment"});
      n.instance = Instance(Text(j, where, "template"), Child(where, "template"));
      if (j.contains("name")) n.name = Name(j, where, nullptr);
      Common(j, where, n, true);
      if (auto it = j.find("overrides"); it != j.end()) {
        std::string at = Child(where, "overrides");
        if (!it->is_array()) Fail(at, "expected a list of {\"object\", \"type\", \"fields\"}");
        for (std::size_t i = 0; i < it->size(); ++i) n.overrides.push_back(Override((*it)[i], Child(at, i)));
      }
      return n;
    }
    Keys(j, where, {"name", "tag", "layer", "active", "position", "rotation", "scale", "components", "children",
                    "comment"});
    n.name = Name(j, where, fallbackName);
    Common(j, where, n, false);
    if (auto it = j.find("components"); it != j.end()) {
      std::string at = Child(where, "components");
      if (!it->is_array()) Fail(at, "expected a list of {\"type\", \"fields\"}");
      for (std::size_t i = 0; i < it->size(); ++i) {
        Json& c = (*it)[i];
        std::string cw = Child(at, i);
        if (!c.is_object()) Fail(cw, "expected a component {\"type\", \"fields\"}");
        Keys(c, cw, {"type", "fields", "comment"});
        const TypeInfo* type = Type(c, cw);
        if (!type->add) Fail(Child(cw, "type"), type->name + " cannot be created from content");
        n.components.push_back({type, Fields(c, cw, *type)});
      }
    }
    if (auto it = j.find("children"); it != j.end()) {
      std::string at = Child(where, "children");
      if (!it->is_array()) Fail(at, "expected a list of objects");
      for (std::size_t i = 0; i < it->size(); ++i) n.children.push_back(Node((*it)[i], Child(at, i), depth + 1, nullptr));
    }
    return n;
  }

  ContentOverride Override(Json& j, const std::string& where) {
    if (!j.is_object()) Fail(where, "expected {\"object\", \"type\", \"fields\"}");
    Keys(j, where, {"object", "type", "fields", "comment"});
    ContentOverride ov;
    ov.where = where;
    if (auto it = j.find("object"); it != j.end()) {
      if (!it->is_string()) Fail(Child(where, "object"), "expected an object path below the instance");
      ov.object = it->get<std::string>();
      if (ov.object == ".") ov.object.clear();
    }
    ov.type = Type(j, where);
    ov.fields = Fields(j, where, *ov.type);
    return ov;
  }

  std::shared_ptr<const ContentTemplateData> Instance(const std::string& path, const std::string& where) {
    if (auto it = byPath_.find(path); it != byPath_.end()) {
      Source& s = *it->second;
      if (s.state == Source::State::Busy) Fail(where, "\"" + path + "\" instances itself through this file");
      if (!Compile(s)) Fail(where, "\"" + path + "\" could not be loaded (" + s.file->path + ")");
      return s.tmpl;
    }
    if (previous_)
      if (auto t = previous_(path)) return t;
    Fail(where, "no template \"" + path + "\"");
  }

  std::map<std::string, Source*>& byPath_;
  Previous previous_;
  std::vector<std::string>& problems_;
};

std::string ParseMessage(const std::exception& e) {
  // nlohmann prefixes "[json.exception.parse_error.101] "; the rest says where and why.
  std::string_view m = e.what();
  if (m.starts_with("[json.exception.")) {
    std::size_t close = m.find("] ");
    if (close != std::string_view::npos) m.remove_prefix(close + 2);
  }
  return "not valid JSON: " + std::string(m);
}

}  // namespace

// ---- ContentCheck ----

std::string ContentCheck::WhereOf(const GameObject& o) const {
  auto it = where_.find(&o);
  return it == where_.end() ? std::string() : it->second;
}

void ContentCheck::Fail(const GameObject& at, std::string_view what) const {
  std::string where = WhereOf(at);
  std::string out = file_ + ": " + (where.empty() ? "" : where + " ") + "(\"" + at.Path() + "\"): " + std::string(what);
  throw ContentError(out);
}

void ContentCheck::Fail(std::string_view what) const { throw ContentError(file_ + ": " + std::string(what)); }

// ---- ContentLibrary ----

ContentLibrary::ContentLibrary(ContentSettings settings) : settings_(std::move(settings)) {}

void ContentLibrary::AddTemplateValidator(std::string prefix, ContentValidator fn) {
  templateValidators_.push_back({std::move(prefix), std::move(fn)});
}

void ContentLibrary::AddSceneValidator(ContentValidator fn) { sceneValidators_.push_back(std::move(fn)); }

namespace {
void RunCheck(const ContentValidator& fn, const ContentCheck& check, std::string_view label,
              std::vector<std::string>& problems) {
  try {
    fn(check);
  } catch (const ContentError& e) {
    problems.push_back(e.what());
  } catch (const std::exception& e) {
    problems.push_back(check.File() + ": refused by the check for " + std::string(label) + ": " + e.what());
  }
}
}  // namespace

void ContentLibrary::Check(World& world, const TemplateEntry& t, std::vector<std::string>& problems) const {
  const std::string& file = t.tmpl->Data().file;
  try {
    world.BuildDetached("content check", [&](Scene& scene) {
      ContentWhereMap where;
      GameObject& root = t.tmpl->Build(scene, nullptr, &where);
      for (const Validator& v : templateValidators_) {
        auto path = std::find_if(t.paths.begin(), t.paths.end(), [&](const std::string& p) { return p.starts_with(v.prefix); });
        if (path == t.paths.end()) continue;
        ContentCheck check(file, *path, scene, &root, where);
        RunCheck(v.fn, check, "\"" + v.prefix + "\"", problems);
      }
    });
  } catch (const std::exception& e) {
    problems.push_back(e.what());
  }
}

void ContentLibrary::Check(World& world, const ContentSceneTemplate& s, std::vector<std::string>& problems) const {
  try {
    world.BuildDetached(s.Data().name, [&](Scene& scene) {
      ContentWhereMap where;
      s.Build(scene, &where);
      ContentCheck check(s.Data().file, s.Data().name, scene, nullptr, where);
      for (const ContentValidator& v : sceneValidators_) RunCheck(v, check, "scenes", problems);
    });
  } catch (const std::exception& e) {
    problems.push_back(e.what());
  }
}

ContentLibrary::Loaded ContentLibrary::Load(const std::vector<ContentFile>& files, World& world) {
  std::vector<std::string> problems;
  std::vector<Source> sources(files.size());
  std::map<std::string, Source*> byPath;
  std::map<std::string, const ContentFile*> sceneFiles;

  for (std::size_t i = 0; i < files.size(); ++i) {
    Source& s = sources[i];
    s.file = &files[i];
    try {
      s.json = Json::parse(files[i].text);
    } catch (const Json::exception& e) {
      problems.push_back(files[i].path + ": " + ParseMessage(e));
      s.state = Source::State::Failed;
    }
    if (files[i].kind == ContentFile::Kind::Template) {
      if (files[i].resourcePaths.empty()) {
        problems.push_back(files[i].path + ": a template file answers no resource path");
        s.state = Source::State::Failed;
      }
      for (auto& p : files[i].resourcePaths) {
        auto [it, fresh] = byPath.emplace(p, &s);
        if (!fresh) problems.push_back(files[i].path + ": \"" + p + "\" is also answered by " + it->second->file->path);
      }
    }
  }

  Previous previous = [this](const std::string& path) -> std::shared_ptr<const ContentTemplateData> {
    auto it = templates_.find(path);
    return it == templates_.end() ? nullptr : it->second->tmpl->Shared();
  };
  Compiler compiler(byPath, previous, problems);
  for (Source& s : sources) compiler.Compile(s);

  for (Source& s : sources) {
    if (s.state != Source::State::Done || !s.scene) continue;
    auto [it, fresh] = sceneFiles.emplace(s.scene->name, s.file);
    if (!fresh) problems.push_back(s.file->path + ": scene \"" + s.scene->name + "\" is also defined in " + it->second->path);
  }

  // Build each once, with its checks; a file whose copy cannot be built is refused here rather
  // than when the game asks for it.
  std::vector<std::shared_ptr<const TemplateEntry>> newTemplates;
  std::vector<std::shared_ptr<const ContentSceneTemplate>> newScenes;
  for (Source& s : sources) {
    if (s.state != Source::State::Done) continue;
    if (s.tmpl) {
      auto entry = std::make_shared<TemplateEntry>();
      entry->tmpl = std::make_shared<ContentObjectTemplate>(s.tmpl);
      entry->paths = s.file->resourcePaths;
      Check(world, *entry, problems);
      newTemplates.push_back(entry);
    } else {
      auto scene = std::make_shared<ContentSceneTemplate>(s.scene);
      Check(world, *scene, problems);
      newScenes.push_back(scene);
    }
  }
  if (!problems.empty()) {
    std::stable_sort(problems.begin(), problems.end());  // grouped by file
    throw ContentLoadError(std::move(problems));
  }

  for (auto& e : newTemplates)
    for (auto& p : e->paths) {
      templates_[p] = e;
      world.Resources().Register(p, e->tmpl);
    }
  for (auto& s : newScenes) {
    scenes_[s->Data().name] = s;
    world.Scenes().Register(s->Data().name, s);
  }
  return {static_cast<int>(newTemplates.size()), static_cast<int>(newScenes.size())};
}

namespace {
std::vector<std::filesystem::path> JsonFiles(const std::filesystem::path& dir, std::vector<std::string>& problems) {
  std::vector<std::filesystem::path> out;
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) return out;
  for (auto it = std::filesystem::recursive_directory_iterator(dir, ec); !ec && it != std::filesystem::recursive_directory_iterator();
       it.increment(ec))
    if (it->path().extension() == ".json" && it->is_regular_file(ec)) out.push_back(it->path());
  if (ec) problems.push_back(dir.string() + ": cannot list: " + ec.message());
  std::sort(out.begin(), out.end());  // same order, and the same first problem, on every machine
  return out;
}

bool ReadText(const std::filesystem::path& file, std::string& out) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}
}  // namespace

ContentLibrary::Loaded ContentLibrary::LoadDirectory(const std::filesystem::path& root, World& world) {
  std::error_code ec;
  if (!std::filesystem::is_directory(root, ec)) throw ContentLoadError({root.string() + ": no content directory there"});
  std::vector<std::string> problems;
  std::vector<ContentFile> files;
  auto add = [&](const std::filesystem::path& file, ContentFile::Kind kind, std::vector<std::string> paths) {
    ContentFile f{.path = file.string(), .text = {}, .kind = kind, .resourcePaths = std::move(paths)};
    if (!ReadText(file, f.text)) problems.push_back(f.path + ": cannot be read");
    else files.push_back(std::move(f));
  };
  for (const ContentFolder& folder : settings_.templateFolders) {
    std::filesystem::path dir = root / folder.dir;
    for (auto& file : JsonFiles(dir, problems)) {
      std::string name = file.lexically_relative(dir).replace_extension().generic_string();
      std::vector<std::string> paths;
      for (auto& prefix : folder.prefixes) paths.push_back(prefix + name);
      add(file, ContentFile::Kind::Template, std::move(paths));
    }
  }
  for (auto& file : JsonFiles(root / settings_.sceneFolder, problems)) add(file, ContentFile::Kind::Scene, {});
  if (!problems.empty()) throw ContentLoadError(std::move(problems));
  return Load(files, world);
}

std::vector<std::string> ContentLibrary::ValidateAll(World& world) const {
  std::vector<std::string> problems;
  std::set<const TemplateEntry*> seen;
  for (auto& [path, entry] : templates_)
    if (seen.insert(entry.get()).second) Check(world, *entry, problems);
  for (auto& [name, scene] : scenes_) Check(world, *scene, problems);
  return problems;
}

const ContentObjectTemplate* ContentLibrary::FindTemplate(const std::string& resourcePath) const {
  auto it = templates_.find(resourcePath);
  return it == templates_.end() ? nullptr : it->second->tmpl.get();
}

const ContentSceneTemplate* ContentLibrary::FindScene(const std::string& name) const {
  auto it = scenes_.find(name);
  return it == scenes_.end() ? nullptr : it->second.get();
}

std::vector<std::string> ContentLibrary::TemplatePaths() const {
  std::vector<std::string> out;
  for (auto& [p, e] : templates_) out.push_back(p);
  return out;
}

std::vector<std::string> ContentLibrary::SceneNames() const {
  std::vector<std::string> out;
  for (auto& [n, s] : scenes_) out.push_back(n);
  return out;
}

}  // namespace slammed
