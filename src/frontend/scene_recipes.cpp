// Reading mesh and texture recipes (content/meshes/*.json) and building meshes from them on demand.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

#include "frontend/scene_mesh.h"

namespace slammed::frontend {

namespace {

// A strict reader over one JSON object: required and optional keys, unknown keys refused, and
// every error as "file: /json/path: what".
class Reader {
 public:
  // The JSON value is held by reference and must outlive the reader. When this throws, the object
  // was never fully constructed, so the destructor and its key check do not run.
  Reader(const Json& j, std::string file, std::string path) : j_(j), file_(std::move(file)), path_(std::move(path)) {
    if (!j_.is_object()) Fail("expected an object");
  }
  // The unknown-key check sits here because only at the end of a reader's scope is it settled
  // which keys were asked for. Destructors are noexcept by default, so without noexcept(false) a
  // refusal would end the program instead of reaching the caller.
  ~Reader() noexcept(false) {
    // While another error unwinds the stack, a second throw would terminate. The keys not yet read
    // at that point would also be reported as unknown although they may be valid.
    if (std::uncaught_exceptions()) return;
    for (auto it = j_.begin(); it != j_.end(); ++it)
      if (!seen_.count(it.key()) && it.key() != "comment") Fail("unknown key \"" + it.key() + "\"", it.key());
  }
  // With path "/meshes/a/body" and key "frame" the message reads "file: /meshes/a/body/frame:
  // what". Without a key it points at the object itself.
  [[noreturn]] void Fail(const std::string& what, const std::string& key = {}) const {
    throw ContentError(file_ + ": " + (path_.empty() ? "/" : path_) + (key.empty() ? "" : "/" + key) + ": " + what);
  }
  // Does not mark the key as seen, so a key tested here must still be read through Get() or the
  // destructor refuses it.
  bool Has(const std::string& key) const { return j_.contains(key); }
  // Marks the key as seen even when it is absent. A key present with the value null gives a
  // non-null pointer, so it fails the caller's type check rather than falling back to the default.
  const Json* Get(const std::string& key) {
    seen_.insert(key);
    auto it = j_.find(key);
    return it == j_.end() ? nullptr : &*it;
  }
  std::string Sub(const std::string& key) const { return path_ + "/" + key; }
  const std::string& File() const { return file_; }

  // Both limits are inclusive, and the comparison is made after conversion to float, so a JSON 0.1
  // passes a limit of 0.1f. The default is returned without a range check.
  float Number(const std::string& key, float def, float lo, float hi) {
    const Json* v = Get(key);
    if (!v) return def;
    if (!v->is_number()) Fail("expected a number", key);
    float f = v->get<float>();
    if (!std::isfinite(f) || f < lo || f > hi)
      Fail("expected a number from " + Format(lo) + " to " + Format(hi), key);
    return f;
  }
  float Required(const std::string& key, float lo, float hi) {
    if (!Has(key)) Fail("missing \"" + key + "\"");
    // The key is known to be present here, so the default 0 is never returned, even where 0 lies
    // outside the range.
    return Number(key, 0, lo, hi);
  }
  int Whole(const std::string& key, int def, int lo, int hi) {
    const Json* v = Get(key);
    if (!v) return def;
    // The range is tested as long long before narrowing: 4294967301 would otherwise be able to
    // wrap to 5 as an int and pass. A value written as 5.0 is refused because it is not stored as
    // an integer.
    if (!v->is_number_integer() || v->get<long long>() < lo || v->get<long long>() > hi)
      Fail("expected a whole number from " + std::to_string(lo) + " to " + std::to_string(hi), key);
    return v->get<int>();
  }
  bool Flag(const std::string& key, bool def) {
    const Json* v = Get(key);
    if (!v) return def;
    if (!v->is_boolean()) Fail("expected true or false", key);
    return v->get<bool>();
  }
  // Takes the value itself, with `key` used only for the error path, so it also serves list
  // elements that have no key of their own. It marks nothing as seen.
  std::vector<float> Numbers(const Json& v, const std::string& key, std::size_t minN, std::size_t maxN) const {
    if (!v.is_array() || v.size() < minN || v.size() > maxN)
      Fail("expected a list of " + std::to_string(minN) + (minN == maxN ? "" : " to " + std::to_string(maxN)) + " numbers", key);
    std::vector<float> out;
    for (const Json& e : v) {
      if (!e.is_number() || !std::isfinite(e.get<float>())) Fail("expected a list of numbers", key);
      out.push_back(e.get<float>());
    }
    return out;
  }
  Vec3 Vector3(const std::string& key, Vec3 def) {
    const Json* v = Get(key);
    if (!v) return def;
    auto n = Numbers(*v, key, 3, 3);
    return {n[0], n[1], n[2]};
  }
  Vec2 Vector2(const std::string& key, Vec2 def) {
    const Json* v = Get(key);
    if (!v) return def;
    auto n = Numbers(*v, key, 2, 2);
    return {n[0], n[1]};
  }
  Color Colour(const std::string& key, Color def) {
    const Json* v = Get(key);
    if (!v) return def;
    auto n = Numbers(*v, key, 3, 4);
    for (float f : n)
      if (f < 0 || f > 1) Fail("expected colour components from 0 to 1", key);
    // Three components give an opaque colour; a fourth sets alpha.
    return {n[0], n[1], n[2], n.size() == 4 ? n[3] : 1};
  }
  const Json& List(const std::string& key) {
    const Json* v = Get(key);
    // Static because a reference to it is returned: a local array would be gone by the time the
    // caller loops over it. An absent list thus reads the same as an empty one.
    static const Json empty = Json::array();
    if (!v) return empty;
    if (!v->is_array()) Fail("expected a list", key);
    return *v;
  }

 private:
  // Stream output keeps limits short in messages: 0.05 prints as "0.05", where std::to_string
  // would give "0.050000".
  static std::string Format(float f) {
    std::ostringstream s;
    s << f;
    return s.str();
  }
  const Json& j_;
  std::string file_, path_;
  std::set<std::string> seen_;
};

// The caller owns `in`, so unknown keys directly under the body are refused after this returns.
// List entries get their own reader per iteration, which checks its keys at the end of that
// iteration.
BodyRecipe ReadBody(Reader& in) {
  BodyRecipe r;
  const Json& stations = in.List("stations");
  // A missing "stations" key also ends up here, since List() turns it into an empty list.
  if (stations.size() < 2) in.Fail("expected at least 2 stations", "stations");
  for (std::size_t i = 0; i < stations.size(); ++i) {
    Reader s(stations[i], in.File(), in.Sub("stations/" + std::to_string(i)));
    BodyStation st;
    st.z = s.Required("z", -10, 10);
    st.bottom = s.Required("bottom", 0, 3);
    st.belt = s.Required("belt", 0, 3);
    st.width = s.Required("width", 0.1f, 4);
    st.roof = s.Number("roof", 0, 0, 4);
    // Needs the width read first: a width of 1.7 gives a default roof width of 1.36. The default
    // in BodyStation is therefore always replaced.
    st.roofWidth = s.Number("roofWidth", st.width * 0.8f, 0.05f, 4);
    if (st.belt <= st.bottom) s.Fail("expected \"belt\" above \"bottom\"");
    // Strictly decreasing: stations at 2.0, 1.2, 1.2 fail at the third, so two neighbours never
    // share a z.
    if (!r.stations.empty() && st.z >= r.stations.back().z) s.Fail("expected stations from the front (largest z) back", "z");
    r.stations.push_back(st);
  }
  const Json& arches = in.List("arches");
  for (std::size_t i = 0; i < arches.size(); ++i) {
    Reader a(arches[i], in.File(), in.Sub("arches/" + std::to_string(i)));
    // The values follow the field order of BodyArch. Braces also evaluate left to right, so a
    // missing "z" is reported before a missing "radius".
    r.arches.push_back({a.Required("z", -10, 10), a.Required("radius", 0.1f, 1), a.Number("height", 0.33f, 0, 2)});
  }
  const Json& windows = in.List("sideWindows");
  for (std::size_t i = 0; i < windows.size(); ++i) {
    // A window is a plain pair of numbers rather than an object, so it is read without a nested
    // Reader and its index goes into the error path.
    auto n = in.Numbers(windows[i], "sideWindows/" + std::to_string(i), 2, 2);
    r.sideWindows.push_back({n[0], n[1]});
  }
  r.windscreen = in.Flag("windscreen", true);
  r.rearWindow = in.Flag("rearWindow", true);
  r.frame = in.Number("frame", 0.04f, 0, 0.3f);
  const Json& lamps = in.List("lamps");
  for (std::size_t i = 0; i < lamps.size(); ++i) {
    Reader l(lamps[i], in.File(), in.Sub("lamps/" + std::to_string(i)));
    BodyLamp lamp;
    const Json* kind = l.Get("kind");
    // The string test comes before the comparisons, and past this line anything that is not "head"
    // must be "tail".
    if (!kind || !kind->is_string() || (*kind != "head" && *kind != "tail")) l.Fail("expected \"head\" or \"tail\"", "kind");
    lamp.kind = *kind == "head" ? Surface::HeadLamp : Surface::TailLamp;
    // Checked separately because Vector3() would quietly place a lamp without a position at the
    // origin.
    if (!l.Has("position")) l.Fail("missing \"position\"");
    lamp.position = l.Vector3("position", {});
    lamp.size = l.Vector2("size", lamp.size);
    r.lamps.push_back(lamp);
  }
  const Json& bumpers = in.List("bumpers");
  for (std::size_t i = 0; i < bumpers.size(); ++i) {
    Reader b(bumpers[i], in.File(), in.Sub("bumpers/" + std::to_string(i)));
    BodyBumper bb;
    bb.z = b.Required("z", -10, 10);
    bb.y = b.Number("y", bb.y, 0, 3);
    bb.height = b.Number("height", bb.height, 0.01f, 1);
    bb.depth = b.Number("depth", bb.depth, 0.01f, 1);
    bb.width = b.Number("width", bb.width, 0.1f, 4);
    r.bumpers.push_back(bb);
  }
  return r;
}

// Every key is optional and falls back to the value already in `r`, so an empty object gives
// exactly the defaults of WheelRecipe.
WheelRecipe ReadWheel(Reader& in) {
  WheelRecipe r;
  const Json* style = in.Get("style");
  static const std::map<std::string, WheelStyle> styles = {
      {"spokes", WheelStyle::Spokes}, {"disc", WheelStyle::Disc}, {"mesh", WheelStyle::Mesh},
      {"star", WheelStyle::Star},     {"cover", WheelStyle::Cover}};
  if (style) {
    if (!style->is_string() || !styles.count(style->get<std::string>()))
      in.Fail("expected \"spokes\", \"disc\", \"mesh\", \"star\" or \"cover\"", "style");
    r.style = styles.at(style->get<std::string>());
  }
  r.spokes = in.Whole("spokes", r.spokes, 1, 40);
  r.spokeWidth = in.Number("spokeWidth", r.spokeWidth, 0.05f, 0.95f);
  r.dish = in.Number("dish", r.dish, 0, 1);
  r.diameter = in.Number("diameter", r.diameter, 10, 24);
  r.width = in.Number("width", r.width, 3, 14);
  r.tyreRadius = in.Number("tyreRadius", r.tyreRadius, 0.15f, 0.8f);
  return r;
}

TextureRecipe ReadTexture(Reader& in) {
  TextureRecipe r;
  r.width = in.Whole("width", r.width, 1, 2048);
  r.height = in.Whole("height", r.height, 1, 2048);
  r.base = in.Colour("base", r.base);
  r.blob = in.Flag("blob", false);
  auto bands = [&](const std::string& key, std::vector<TextureRecipe::Band>& out) {
    const Json& list = in.List(key);
    for (std::size_t i = 0; i < list.size(); ++i) {
      Reader b(list[i], in.File(), in.Sub(key + "/" + std::to_string(i)));
      // Both ends are required, while a missing colour becomes opaque black.
      TextureRecipe::Band band{b.Required("from", 0, 1), b.Required("to", 0, 1), b.Colour("color", {0, 0, 0, 1})};
      out.push_back(band);
    }
  };
  bands("bands", r.bands);
  bands("stripes", r.stripes);
  // An absent key leaves the optional empty, meaning no checker. A present null still gets here
  // and is refused by the Reader as not being an object.
  if (const Json* c = in.Get("checker")) {
    Reader b(*c, in.File(), in.Sub("checker"));
    r.checker = TextureRecipe::Band{b.Required("from", 0, 1), b.Required("to", 0, 1), b.Colour("color", {0, 0, 0, 1})};
  }
  return r;
}

// Each value is clamped to 0..1 and rounded to 64ths, so aro 0.5 and 0.503 both become 32 and
// share "name#32,0,0". Non-finite values count as 0, which keeps lround's input defined. Fewer
// distinct keys mean fewer wheels built while a slider moves.
std::string Key(const std::string& mesh, const WheelStance& s) {
  auto q = [](float v) { return std::to_string(static_cast<int>(std::lround(std::clamp(std::isfinite(v) ? v : 0.0f, 0.0f, 1.0f) * 64))); };
  return mesh + "#" + q(s.aro) + "," + q(s.tala) + "," + q(s.fora);
}

}  // namespace

void MeshLibrary::LoadText(const std::string& text, const std::string& file) {
  Json j;
  try {
    j = Json::parse(text);
  } catch (const Json::parse_error& e) {
    throw ContentError(file + ": not JSON: " + e.what());
  }
  // Everything is gathered in local maps first, so a file that fails anywhere adds nothing to the
  // library.
  std::map<std::string, MeshRecipe> recipes;
  std::map<std::string, TextureRecipe> textures;
  {
    // The enclosing block matters: `root` is destroyed at its end, so an unknown top-level key
    // throws before the merge below.
    Reader root(j, file, "");
    if (const Json* meshes = root.Get("meshes")) {
      if (!meshes->is_object()) root.Fail("expected an object of mesh names", "meshes");
      for (auto it = meshes->begin(); it != meshes->end(); ++it) {
        Reader m(*it, file, "/meshes/" + it.key());
        MeshRecipe r;
        r.file = file;
        // All four kinds are looked up even after one matched. That marks them as seen and lets a
        // recipe with both "body" and "wheel" reach a count of 2 and be refused, as is one with
        // none.
        int kinds = 0;
        if (const Json* b = m.Get("body")) {
          Reader in(*b, file, m.Sub("body"));
          r.kind = MeshRecipe::Kind::Body, r.body = ReadBody(in), ++kinds;
        }
        if (const Json* w = m.Get("wheel")) {
          Reader in(*w, file, m.Sub("wheel"));
          r.kind = MeshRecipe::Kind::Wheel, r.wheel = ReadWheel(in), ++kinds;
        }
        if (const Json* b = m.Get("brake")) {
          Reader in(*b, file, m.Sub("brake"));
          r.kind = MeshRecipe::Kind::Brake;
          r.brake.discRadius = in.Number("discRadius", r.brake.discRadius, 0.05f, 0.4f);
          r.brake.caliper = in.Colour("caliper", r.brake.caliper);
          ++kinds;
        }
        if (const Json* b = m.Get("lightBar")) {
          Reader in(*b, file, m.Sub("lightBar"));
          r.kind = MeshRecipe::Kind::LightBar;
          r.lightBar.size = in.Vector3("size", r.lightBar.size);
          ++kinds;
        }
        if (kinds != 1) m.Fail("expected exactly one of \"body\", \"wheel\", \"brake\", \"lightBar\"");
        // Compares with recipes merged by earlier loads, so loading the same recipes twice is an
        // error too. Textures are kept in a separate map and may reuse a mesh's name.
        if (recipes_.count(it.key())) m.Fail("mesh \"" + it.key() + "\" is already given by " + recipes_.at(it.key()).file);
        recipes[it.key()] = std::move(r);
      }
    }
    if (const Json* tex = root.Get("textures")) {
      if (!tex->is_object()) root.Fail("expected an object of texture names", "textures");
      for (auto it = tex->begin(); it != tex->end(); ++it) {
        Reader t(*it, file, "/textures/" + it.key());
        TextureRecipe r = ReadTexture(t);
        r.file = file;
        if (textures_.count(it.key())) t.Fail("texture \"" + it.key() + "\" is already given by " + textures_.at(it.key()).file);
        textures[it.key()] = std::move(r);
      }
    }
  }
  // merge() leaves behind any entry whose name already exists in the target; the duplicate checks
  // above guarantee that there is none.
  recipes_.merge(recipes);
  textures_.merge(textures);
}

void MeshLibrary::LoadDirectory(const std::filesystem::path& contentRoot) {
  const auto dir = contentRoot / "meshes";
  std::error_code ec;
  // The error_code overload returns false for a missing or unreadable path instead of throwing a
  // filesystem_error, so the caller gets a ContentError.
  if (!std::filesystem::is_directory(dir, ec)) throw ContentError(dir.string() + ": no mesh recipe folder");
  std::vector<std::filesystem::path> files;
  for (auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().extension() == ".json") files.push_back(e.path());
  // Directory iteration has no defined order. Sorting fixes which of two files with the same mesh
  // name loads and which one is reported.
  std::sort(files.begin(), files.end());
  std::vector<std::string> problems;
  for (auto& f : files) {
    std::ifstream in(f, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    try {
      // Thrown inside the try so that an unreadable file joins the list and the remaining files
      // are still loaded. An empty file passes this test and is refused by LoadText() as not JSON.
      if (!in) throw ContentError(f.string() + ": cannot read");
      LoadText(s.str(), f.string());
    } catch (const ContentError& e) {
      problems.push_back(e.what());
    }
  }
  // Each failing file contributes one message, its first problem. Files that read well have
  // already been merged and stay in the library even when this throws.
  if (!problems.empty()) {
    std::string all;
    for (auto& p : problems) all += (all.empty() ? "" : "\n") + p;
    throw ContentError(all);
  }
}

// The pointer stays valid across later loads, because they only add entries and std::map does not
// move its nodes.
const MeshRecipe* MeshLibrary::FindRecipe(const std::string& mesh) const {
  auto it = recipes_.find(mesh);
  return it == recipes_.end() ? nullptr : &it->second;
}

const TextureRecipe* MeshLibrary::FindTexture(const std::string& texture) const {
  auto it = textures_.find(texture);
  return it == textures_.end() ? nullptr : &it->second;
}

const Mesh* MeshLibrary::Get(const std::string& mesh, const std::map<std::string, int>& slots, const WheelStance& stance) {
  const MeshRecipe* r = FindRecipe(mesh);
  if (!r) return nullptr;
  // Only wheels depend on the stance, so other kinds are not built again when it changes. The
  // first stance asked for is the one built; later ones that round to the same key get that mesh.
  std::string key = r->kind == MeshRecipe::Kind::Wheel ? Key(mesh, stance) : mesh;
  // The indices belong in the key because sub-meshes store them: the same recipe under another
  // material order needs its own mesh. The map is sorted, so equal slot maps always give the same
  // text.
  for (auto& [name, index] : slots) key += "|" + name + "=" + std::to_string(index);
  auto it = meshes_.find(key);
  if (it != meshes_.end()) return it->second.get();
  Mesh m;
  switch (r->kind) {
    case MeshRecipe::Kind::Body: m = BuildBody(mesh, r->body, slots); break;
    case MeshRecipe::Kind::Wheel: m = BuildWheel(mesh, r->wheel, stance, slots); break;
    case MeshRecipe::Kind::Brake: m = BuildBrake(mesh, r->brake, slots); break;
    case MeshRecipe::Kind::LightBar: m = BuildLightBar(mesh, r->lightBar); break;
  }
  // The map owns the mesh through a unique_ptr, so adding further meshes leaves pointers handed
  // out earlier intact.
  return (meshes_[key] = std::make_unique<Mesh>(std::move(m))).get();
}

// The cache is emptied as a whole rather than by age, and a count equal to the limit is still
// kept. Recipes and images stay, so the next Get() simply builds again.
void MeshLibrary::TrimCache(std::size_t maxMeshes) {
  if (meshes_.size() > maxMeshes) meshes_.clear();
}

const Image* MeshLibrary::GetTexture(const std::string& texture) {
  auto it = images_.find(texture);
  if (it != images_.end()) return it->second.get();
  const TextureRecipe* r = FindTexture(texture);
  if (!r) return nullptr;
  // The right side of the assignment is evaluated first, so if BuildTexture() throws, no null
  // entry is left in the cache. Unknown names are not remembered, so a texture loaded later is
  // found.
  return (images_[texture] = std::make_unique<Image>(BuildTexture(*r))).get();
}

}  // namespace slammed::frontend
