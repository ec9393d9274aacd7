// Reading content files: parse once, turn each into a checked tree, build a copy to check it, and
// register everything only when every file passed.
#include "platform/content/content_library.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "platform/core/json_reader.h"
#include "platform/engine/scene.h"
#include "platform/engine/world.h"

namespace slammed {

// Turns a batch of JSON files into templates and scenes in two stages. Parse reads the files and
// compiles them into trees, following template references depth first, without touching the world;
// Bind builds a detached copy of each result, runs the validators on it and registers the batch
// only if no problem was found. Problems are collected along both stages and thrown together, so
// one load can report many files. Templates loaded earlier remain available to later batches,
// unless the new batch answers the same path.
ContentLoadError::ContentLoadError(std::vector<std::string> problems)
    : ContentError([&] {
        // The base class is initialised before problems_, so the texts are joined here before the
        // list is moved away.
        std::string all;
        for (auto& p : problems) all += (all.empty() ? "" : "\n") + p;
        return all;
      }()),
      problems_(std::move(problems)) {}

namespace {

// Deep enough for any real object tree; stops a hostile file from exhausting the stack.
constexpr int kMaxDepth = 64;

// One file of the batch being loaded.
struct Source {
  // Points into the caller's list, which must outlive the compiling.
  const ContentFile* file = nullptr;
  Json json;
  // Busy marks a file whose compiling has begun but not ended; meeting it again through a
  // reference means a cycle.
  enum class State { Todo, Busy, Done, Failed } state = State::Todo;
  // A file that is Done has one of these two set, according to its kind.
  std::shared_ptr<ContentTemplateData> tmpl;
  std::shared_ptr<ContentSceneData> scene;
};

using Previous = std::function<std::shared_ptr<const ContentTemplateData>(const std::string&)>;

// Compiles files recursively: a node that names a template has that file compiled first. The map
// and the problem list belong to the caller and are shared by all the files of the batch.
class Compiler {
 public:
  Compiler(std::map<std::string, Source*>& byPath, Previous previous, std::vector<std::string>& problems)
      : byPath_(byPath), previous_(std::move(previous)), problems_(problems) {}

  // Compiles `s` (and, first, every template it instances); false when it failed, with the
  // problem recorded once.
  bool Compile(Source& s) {
    // The result is remembered, so a template used by ten files is read once and its problem is
    // recorded once.
    if (s.state == Source::State::Done) return true;
    if (s.state == Source::State::Failed) return false;
    s.state = Source::State::Busy;
    try {
      JsonReader r(s.json, s.file->path);
      if (s.file->kind == ContentFile::Kind::Scene) s.scene = SceneData(r);
      else s.tmpl = Template(r);
      s.state = Source::State::Done;
    } catch (const JsonReadError& e) {
      // Reading stops at the first problem in a file; the other files still get their turn.
      problems_.push_back(e.what());
      s.state = Source::State::Failed;
    }
    return s.state == Source::State::Done;
  }

 private:
  std::shared_ptr<ContentTemplateData> Template(const JsonReader& r) {
    auto data = std::make_shared<ContentTemplateData>();
    data->file = r.File();
    // "props/barrel.json" gives "barrel", the root's name when the file states none.
    std::string stem = std::filesystem::path(r.File()).stem().string();
    data->root = Node(r, 0, &stem);
    return data;
  }

  std::shared_ptr<ContentSceneData> SceneData(const JsonReader& r) {
    r.Object("a scene {\"name\", \"objects\"}", {"name", "objects"}, {"comment"});
    auto data = std::make_shared<ContentSceneData>();
    data->file = r.File();
    data->name = Name(r, nullptr);
    for (const JsonReader& o : r.Required("objects").List("a list of objects")) data->objects.push_back(Node(o, 0, nullptr));
    return data;
  }

  // `fallback` is the name a template root takes from its file when it has none.
  static std::string Name(const JsonReader& r, const std::string* fallback) {
    // Only a missing name falls back; one that is present but empty is still refused below.
    if (fallback && !r.Has("name")) return *fallback;
    JsonReader n = r.Required("name");
    std::string name = n.NonEmptyText();
    // Object paths join names with "/", so a name containing one would make them ambiguous.
    if (name.find('/') != std::string::npos) n.Fail("a name may not contain \"/\"");
    return name;
  }

  static Vec3 ReadVec3(const JsonReader& r) {
    auto v = r.List("[x, y, z]", 3);
    return {v[0].Float(), v[1].Float(), v[2].Float()};
  }

  // Euler angles in degrees [x, y, z], turned about z, then x, then y; or a quaternion [x, y, z, w].
  static Quat ReadRotation(const JsonReader& r) {
    // The number of elements picks the form: three are angles, anything else must pass as a list
    // of four.
    if (r.Value().is_array() && r.Value().size() == 3) {
      Vec3 e = ReadVec3(r);
      return Quat::AxisAngle({0, 1, 0}, e.y) * Quat::AxisAngle({1, 0, 0}, e.x) * Quat::AxisAngle({0, 0, 1}, e.z);
    }
    auto v = r.List("Euler degrees [x, y, z] or a quaternion [x, y, z, w]", 4);
    Quat q{v[0].Float(), v[1].Float(), v[2].Float(), v[3].Float()};
    float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    // Written as a negated comparison so that NaN is refused too; components so large that their
    // squares overflow fail the finite test. A value such as [0, 0, 0, 2] has length 2 and becomes
    // [0, 0, 0, 1].
    if (!(n > 1e-6f) || !std::isfinite(n)) r.Fail("expected a quaternion of non-zero length");
    return {q.x / n, q.y / n, q.z / n, q.w / n};
  }

  static const TypeInfo* Type(const JsonReader& r) {
    JsonReader t = r.Required("type");
    std::string name = t.NonEmptyText();
    // Component types must be registered before content is parsed, as the lookup happens here and
    // the pointer is kept in the tree.
    const TypeInfo* type = Registry::Global().Find(name);
    if (!type) t.Fail("no component type \"" + name + "\"");
    return type;
  }

  static std::vector<ContentField> Fields(const JsonReader& r, const TypeInfo& type) {
    std::vector<ContentField> out;
    auto fields = r.Optional("fields");
    if (!fields) return out;
    if (!fields->Value().is_object()) fields->Fail("expected {\"field name\": value}");
    for (auto f = fields->Value().begin(); f != fields->Value().end(); ++f)
      Field(type, f.key(), JsonReader(f.value(), r.File(), JsonPointerChild(fields->Path(), f.key())), out, 0);
    return out;
  }

  // A nested record may be written as dotted names or as an object of its own fields; both end
  // up as dotted names.
  static void Field(const TypeInfo& type, const std::string& name, const JsonReader& value,
                    std::vector<ContentField>& out, int depth) {
    // An exact match comes first, so a field whose own value is an object is kept whole and not
    // split into parts.
    if (const FieldInfo* f = type.FindField(name)) {
      if (!f->set) value.Fail(type.name + ": field \"" + name + "\" is not set from content");
      // The value's own path is kept with it, so a later error can point at the place in the file.
      out.push_back({name, value.Value(), value.Path()});
      return;
    }
    const Json& v = value.Value();
    // For a type with a field "limits.min", {"limits": {"min": 2}} is stored as "limits.min" with
    // value 2, the same as the dotted spelling. Without the prefix test a misspelled record would
    // be reported under one of its inner names.
    if (v.is_object() && depth < kMaxDepth && HasFieldsUnder(type, name)) {
      for (auto f = v.begin(); f != v.end(); ++f)
        Field(type, name + "." + f.key(), JsonReader(f.value(), value.File(), JsonPointerChild(value.Path(), f.key())),
              out, depth + 1);
      return;
    }
    value.Fail(type.name + " has no field \"" + name + "\"");
  }

  static bool HasFieldsUnder(const TypeInfo& type, const std::string& prefix) {
    // Inherited fields count as well. The test for the dot keeps "lim" from matching "limits.min",
    // and the size test before it keeps the index in range.
    for (const TypeInfo* t = &type; t; t = t->base)
      for (auto& f : t->fields)
        if (f.name.size() > prefix.size() && f.name.starts_with(prefix) && f.name[prefix.size()] == '.') return true;
    return false;
  }

  // The transform and flags a node sets; an instance node sets only those it names.
  static void Common(const JsonReader& r, ContentNode& n, bool instance) {
    if (auto v = r.Optional("tag")) n.tag = v->NonEmptyText();
    if (auto v = r.Optional("layer")) n.layer = v->NonEmptyText();
    if (auto v = r.Optional("active")) n.active = v->Flag();
    if (auto v = r.Optional("position")) n.position = ReadVec3(*v);
    if (auto v = r.Optional("rotation")) n.rotation = ReadRotation(*v);
    if (auto v = r.Optional("scale")) n.scale = ReadVec3(*v);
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

  ContentNode Node(const JsonReader& r, int depth, const std::string* fallbackName) {
    // Roots have depth 0, so an object at depth 64 is accepted and one at 65 is refused.
    if (depth > kMaxDepth) r.Fail("objects nested deeper than " + std::to_string(kMaxDepth));
    if (!r.Value().is_object()) r.Fail("expected an object {\"name\", ...}");
    ContentNode n;
    n.where = r.Path();
    // This key alone decides the kind of node. An instance has no components or children of its
    // own; it changes what its template brings through overrides.
    if (r.Has("template")) {
      r.Object("an instance", {"template", "name", "tag", "layer", "active", "position", "rotation", "scale", "overrides"},
               {"comment"});
      JsonReader t = r.Required("template");
      // Compiles the template now if it is in this batch and not yet done. The node shares the
      // finished tree rather than copying it.
      n.instance = Instance(t.NonEmptyText(), t);
      if (r.Has("name")) n.name = SharedName(Name(r, nullptr));
      Common(r, n, true);
      if (auto ovs = r.Optional("overrides"))
        for (const JsonReader& ov : ovs->List("a list of {\"object\", \"type\", \"fields\"}")) n.overrides.push_back(Override(ov));
      return n;
    }
    r.Object("an object", {"name", "tag", "layer", "active", "position", "rotation", "scale", "components", "children"},
             {"comment"});
    n.name = SharedName(Name(r, fallbackName));
    Common(r, n, false);
    if (auto comps = r.Optional("components"))
      for (const JsonReader& c : comps->List("a list of {\"type\", \"fields\"}")) {
        c.Object("a component {\"type\", \"fields\"}", {"type", "fields"}, {"comment"});
        const TypeInfo* type = Type(c);
        // Types without an add function can still be named in an override, where this test is not
        // made.
        if (!type->add) c.FailBelow("/type", type->name + " cannot be created from content");
        n.components.push_back({type, Fields(c, *type)});
      }
    if (auto children = r.Optional("children"))
      for (const JsonReader& child : children->List("a list of objects")) n.children.push_back(Node(child, depth + 1, nullptr));
    return n;
  }

  ContentOverride Override(const JsonReader& r) {
    r.Object("{\"object\", \"type\", \"fields\"}", {"object", "type", "fields"}, {"comment"});
    ContentOverride ov;
    ov.where = r.Path();
    if (auto o = r.Optional("object")) {
      if (!o->Value().is_string()) o->Fail("expected an object path below the instance");
      ov.object = o->Value().get<std::string>();
      // "." ends up as the same empty path as leaving the key out.
      if (ov.object == ".") ov.object.clear();
    }
    ov.type = Type(r);
    ov.fields = Fields(r, *ov.type);
    return ov;
  }

  std::shared_ptr<const ContentTemplateData> Instance(const std::string& path, const JsonReader& at) {
    // The batch is searched before the templates already loaded, so when a template and its users
    // are reloaded together, the users get the new tree.
    if (auto it = byPath_.find(path); it != byPath_.end()) {
      Source& s = *it->second;
      // If A instances B and B instances A, compiling A reaches B, which finds A busy and fails
      // here; A then fails below because B could not be loaded. Without this test the recursion
      // would not end.
      if (s.state == Source::State::Busy) at.Fail("\"" + path + "\" instances itself through this file");
      // The user of a broken template records a problem of its own, besides the one recorded for
      // the template's file.
      if (!Compile(s)) at.Fail("\"" + path + "\" could not be loaded (" + s.file->path + ")");
      return s.tmpl;
    }
    // Reached only for paths that no file of this batch answers.
    if (previous_)
      if (auto t = previous_(path)) return t;
    at.Fail("no template \"" + path + "\"");
  }

  std::map<std::string, Source*>& byPath_;
  Previous previous_;
  std::vector<std::string>& problems_;
};

}  // namespace

// ---- ContentCheck ----

std::string ContentCheck::WhereOf(const GameObject& o) const {
  // An object that did not come from a content node, such as one created during a check, has no
  // entry and gives an empty text.
  auto it = where_.find(&o);
  return it == where_.end() ? std::string() : it->second;
}

void ContentCheck::Fail(const GameObject& at, std::string_view what) const {
  std::string where = WhereOf(at);
  // Reads like: crate.json: /children/0 ("crate/lid"): what is wrong. The place is left out when
  // it is not known.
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
  // Failures are recorded here rather than passed on, so one failing validator does not keep the
  // next from running.
  try {
    fn(check);
  } catch (const ContentError& e) {
    // Taken as it stands, since the errors made by ContentCheck already begin with the file; the
    // handler below adds file and label itself.
    problems.push_back(e.what());
  } catch (const std::exception& e) {
    problems.push_back(check.File() + ": refused by the check for " + std::string(label) + ": " + e.what());
  }
}
}  // namespace

void ContentLibrary::Check(World& world, const TemplateEntry& t, const ContentCheck::TemplateLookup& has,
                           std::vector<std::string>& problems) const {
  const std::string& file = t.tmpl->Data().file;
  try {
    // The checks run inside this callback because `where` and the check refer to objects of the
    // temporary scene.
    world.BuildDetached("content check", [&](Scene& scene) {
      ContentWhereMap where;
      GameObject& root = t.tmpl->Build(scene, nullptr, &where);
      for (const Validator& v : templateValidators_) {
        // A validator runs at most once for a template, with the first path that has its prefix: a
        // template answering "Props/crate" and "Levels/crate" is checked for "Levels/" as
        // "Levels/crate". An empty prefix matches every path.
        auto path = std::find_if(t.paths.begin(), t.paths.end(), [&](const std::string& p) { return p.starts_with(v.prefix); });
        if (path == t.paths.end()) continue;
        ContentCheck check(file, *path, scene, &root, where, has);
        RunCheck(v.fn, check, "\"" + v.prefix + "\"", problems);
      }
    });
  } catch (const std::exception& e) {
    // A copy that cannot be built ends up here as one problem, and its validators are not run.
    problems.push_back(e.what());
  }
}

void ContentLibrary::Check(World& world, const ContentSceneTemplate& s, const ContentCheck::TemplateLookup& has,
                           std::vector<std::string>& problems) const {
  try {
    world.BuildDetached(s.Data().name, [&](Scene& scene) {
      ContentWhereMap where;
      s.Build(scene, &where);
      // A scene check has no single root object, hence the nullptr, and it gets the scene's name
      // where a template check gets a resource path.
      ContentCheck check(s.Data().file, s.Data().name, scene, nullptr, where, has);
      for (const ContentValidator& v : sceneValidators_) RunCheck(v, check, "scenes", problems);
    });
  } catch (const std::exception& e) {
    problems.push_back(e.what());
  }
}

ParsedContent ContentLibrary::Parse(const std::vector<ContentFile>& files) const {
  ParsedContent parsed;
  std::vector<std::string>& problems = parsed.problems_;
  // Sized once and never grown, because byPath keeps pointers to the elements.
  std::vector<Source> sources(files.size());
  std::map<std::string, Source*> byPath;
  std::map<std::string, const ContentFile*> sceneFiles;

  for (std::size_t i = 0; i < files.size(); ++i) {
    Source& s = sources[i];
    s.file = &files[i];
    try {
      s.json = ParseJson(files[i].text, files[i].path);
    } catch (const JsonReadError& e) {
      problems.push_back(e.what());
      // Keeps Compile from reading the empty JSON; files that instance this one then report that
      // it could not be loaded.
      s.state = Source::State::Failed;
    }
    if (files[i].kind == ContentFile::Kind::Template) {
      if (files[i].resourcePaths.empty()) {
        problems.push_back(files[i].path + ": a template file answers no resource path");
        s.state = Source::State::Failed;
      }
      for (auto& p : files[i].resourcePaths) {
        // The first file keeps a path answered twice. Both files are still compiled, so their
        // other problems show up in the same run.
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
  // The order of the files does not matter, since a template is compiled on first use and skipped
  // when its own turn comes.
  for (Source& s : sources) compiler.Compile(s);

  for (Source& s : sources) {
    if (s.state != Source::State::Done || !s.scene) continue;
    // Compares scenes within this batch only; a scene of the same name from an earlier load is
    // replaced in Bind.
    auto [it, fresh] = sceneFiles.emplace(s.scene->name, s.file);
    if (!fresh) problems.push_back(s.file->path + ": scene \"" + s.scene->name + "\" is also defined in " + it->second->path);
  }

  // Includes the paths of files that failed, so a validator asking for such a template does not
  // report it missing on top of the real problem.
  for (auto& [path, source] : byPath) parsed.answered_.insert(path);
  for (Source& s : sources) {
    if (s.state != Source::State::Done) continue;
    // The initialisers run in order, so s.tmpl is tested for the resource paths before it is moved
    // out.
    parsed.items_.push_back({.file = s.file->path,
                             .resourcePaths = s.tmpl ? s.file->resourcePaths : std::vector<std::string>{},
                             .tmpl = std::move(s.tmpl),
                             .scene = std::move(s.scene)});
  }
  return parsed;
}

ContentLibrary::Loaded ContentLibrary::Bind(ParsedContent parsed, World& world) {
  // Problems from parsing do not stop the work here: files that compiled are still built and
  // checked, and everything is reported together.
  std::vector<std::string> problems = std::move(parsed.problems_);
  const ContentCheck::TemplateLookup has = [&](const std::string& path) {
    return parsed.answered_.contains(path) || templates_.contains(path);
  };
  // Build each once, with its checks; a file whose copy cannot be built is refused here rather
  // than when the game asks for it.
  std::vector<std::shared_ptr<const TemplateEntry>> newTemplates;
  std::vector<std::shared_ptr<const ContentSceneTemplate>> newScenes;
  for (ParsedContent::Item& item : parsed.items_) {
    if (item.tmpl) {
      auto entry = std::make_shared<TemplateEntry>();
      entry->tmpl = std::make_shared<ContentObjectTemplate>(std::move(item.tmpl));
      entry->paths = std::move(item.resourcePaths);
      Check(world, *entry, has, problems);
      newTemplates.push_back(entry);
    } else {
      auto scene = std::make_shared<ContentSceneTemplate>(std::move(item.scene));
      Check(world, *scene, has, problems);
      newScenes.push_back(scene);
    }
  }
  if (!problems.empty()) {
    std::stable_sort(problems.begin(), problems.end());  // grouped by file
    // Nothing has been registered up to this point, so a refused batch leaves the earlier
    // templates and scenes in use.
    throw ContentLoadError(std::move(problems));
  }

  for (auto& e : newTemplates)
    for (auto& p : e->paths) {
      // All paths of a file share one entry. Replacing one path leaves the old entry in place
      // under any other path it still answers.
      templates_[p] = e;
      world.Resources().Register(p, e->tmpl);
    }
  for (auto& s : newScenes) {
    scenes_[s->Data().name] = s;
    world.Scenes().Register(s->Data().name, s);
  }
  // Content loaded from a plain list of files has no directory, and then the earlier one is kept
  // for the message in RequireScene.
  if (!parsed.sceneDir_.empty()) sceneDir_ = parsed.sceneDir_;
  // Counts files, not paths: a template answering three paths adds one.
  return {static_cast<int>(newTemplates.size()), static_cast<int>(newScenes.size())};
}

ContentLibrary::Loaded ContentLibrary::Load(const std::vector<ContentFile>& files, World& world) {
  return Bind(Parse(files), world);
}

namespace {
std::vector<std::filesystem::path> JsonFiles(const std::filesystem::path& dir, std::vector<std::string>& problems) {
  std::vector<std::filesystem::path> out;
  std::error_code ec;
  // A folder that does not exist counts as empty, not as a problem.
  if (!std::filesystem::is_directory(dir, ec)) return out;
  // The error code form does not throw on a directory that cannot be read; the walk ends, the
  // files found so far are kept and the problem is noted below.
  for (auto it = std::filesystem::recursive_directory_iterator(dir, ec); !ec && it != std::filesystem::recursive_directory_iterator();
       it.increment(ec))
    if (it->path().extension() == ".json" && it->is_regular_file(ec)) out.push_back(it->path());
  if (ec) problems.push_back(dir.string() + ": cannot list: " + ec.message());
  std::sort(out.begin(), out.end());  // same order, and the same first problem, on every machine
  return out;
}

}  // namespace

ParsedContent ContentLibrary::ParseDirectory(const std::filesystem::path& root) const {
  std::error_code ec;
  // Unlike a missing subfolder, a missing root is an error, as it would otherwise pass as an empty
  // but valid load.
  if (!std::filesystem::is_directory(root, ec)) throw ContentLoadError({root.string() + ": no content directory there"});
  std::vector<std::string> problems;
  std::vector<ContentFile> files;
  auto add = [&](const std::filesystem::path& file, ContentFile::Kind kind, std::vector<std::string> paths) {
    ContentFile f{.path = file.string(), .text = {}, .kind = kind, .resourcePaths = std::move(paths)};
    try {
      f.text = ReadTextFile(file);
      files.push_back(std::move(f));
    } catch (const ContentError& e) {
      // An unreadable file is noted and skipped, so that all of them are listed in one error.
      problems.push_back(e.what());
    }
  };
  for (const ContentFolder& folder : settings_.templateFolders) {
    std::filesystem::path dir = root / folder.dir;
    for (auto& file : JsonFiles(dir, problems)) {
      // With folder "props" and prefix "Props/", the file props/street/lamp.json gives
      // "street/lamp" and answers "Props/street/lamp". The generic form uses "/" on every
      // platform.
      std::string name = file.lexically_relative(dir).replace_extension().generic_string();
      std::vector<std::string> paths;
      for (auto& prefix : folder.prefixes) paths.push_back(prefix + name);
      add(file, ContentFile::Kind::Template, std::move(paths));
    }
  }
  for (auto& file : JsonFiles(root / settings_.sceneFolder, problems)) add(file, ContentFile::Kind::Scene, {});
  // Thrown before parsing, since files that instance an unread template could otherwise add
  // misleading "no template" problems.
  if (!problems.empty()) throw ContentLoadError(std::move(problems));
  ParsedContent parsed = Parse(files);
  parsed.sceneDir_ = (root / settings_.sceneFolder).string();
  return parsed;
}

ContentLibrary::Loaded ContentLibrary::LoadDirectory(const std::filesystem::path& root, World& world) {
  // The world is passed to Bind alone; ParseDirectory neither needs it nor changes the library.
  return Bind(ParseDirectory(root), world);
}

std::vector<std::string> ContentLibrary::ValidateAll(World& world) const {
  std::vector<std::string> problems;
  // An entry appears in the map once for each of its paths; this set has it built and checked only
  // once.
  std::set<const TemplateEntry*> seen;
  const ContentCheck::TemplateLookup has = [&](const std::string& path) { return templates_.contains(path); };
  for (auto& [path, entry] : templates_)
    if (seen.insert(entry.get()).second) Check(world, *entry, has, problems);
  for (auto& [name, scene] : scenes_) Check(world, *scene, has, problems);
  // Problems are returned, not thrown, and what is registered stays as it was.
  return problems;
}

const ContentObjectTemplate* ContentLibrary::FindTemplate(const std::string& resourcePath) const {
  auto it = templates_.find(resourcePath);
  // The entry owns the template, so the pointer should not be kept across a later load, which may
  // replace it.
  return it == templates_.end() ? nullptr : it->second->tmpl.get();
}

const ContentSceneTemplate* ContentLibrary::FindScene(const std::string& name) const {
  auto it = scenes_.find(name);
  return it == scenes_.end() ? nullptr : it->second.get();
}

void ContentLibrary::RequireScene(const std::string& name) const {
  if (scenes_.contains(name)) return;
  std::string found;
  for (auto& [n, scene] : scenes_) found += (found.empty() ? "" : ", ") + n;
  // Lists the scenes that do exist, so a misspelled name can be seen from the message alone.
  throw ContentError("no scene named \"" + name + "\" in " + (sceneDir_.empty() ? "the loaded content" : sceneDir_) +
                     " (scenes found: " + (found.empty() ? "none" : found) + ")");
}

std::vector<std::string> ContentLibrary::TemplatePaths() const {
  std::vector<std::string> out;
  // A template with several paths is listed under each of them.
  for (auto& [p, e] : templates_) out.push_back(p);
  return out;
}

std::vector<std::string> ContentLibrary::SceneNames() const {
  std::vector<std::string> out;
  for (auto& [n, s] : scenes_) out.push_back(n);
  return out;
}

}  // namespace slammed
