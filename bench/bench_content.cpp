// Building copies of a 200-object content template, loading it, and the same tree built in code.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/content/content_library.h"
#include "platform/core/json_reader.h"
#include "platform/engine/event.h"
#include "platform/engine/world.h"
#include "platform/prefs/memory_pref_store.h"

namespace slammed {
namespace {

struct Tuning {
  float suspensao = 0.4f;
  float cambagem = 0;
};

// Stands in for a car part: a few plain fields, a nested record, a reference and an event.
class BenchPart : public Component {
 public:
  float raio = 0;
  Vec3 offset;
  Color cor;
  Tuning tuning;
  Ref<GameObject> vizinho;
  Event<> onClick;
  void Tocar() {}
};

void RegisterBenchTypes() {
  Registry::Global()
      .Type<BenchPart>("BenchPart")
      .Field("raio", &BenchPart::raio)
      .Field("offset", &BenchPart::offset)
      .Field("cor", &BenchPart::cor)
      .Field("tuning.suspensao", &BenchPart::tuning, &Tuning::suspensao)
      .Field("tuning.cambagem", &BenchPart::tuning, &Tuning::cambagem)
      .Field("vizinho", &BenchPart::vizinho)
      .Field("onClick", &BenchPart::onClick)
      .Handler("Tocar", &BenchPart::Tocar);
}

// "G3", "P12". Built by appending: g++ 12 warns falsely (-Wrestrict) on "G" + std::to_string(i).
std::string Label(char prefix, int i) {
  std::string s(1, prefix);
  s += std::to_string(i);
  return s;
}

constexpr int kGroups = 9;
constexpr int kPerGroup = 21;  // root + 9 groups + 9 * 21 parts = 199, + one more group child = 200

// A root, 9 groups of 21 parts and one extra part: 200 objects, each part with one component of
// 7 fields; every part references the next one of its group (a forward reference), every fifth
// carries a binding.
std::string Template200() {
  Json root = {{"name", "Carro"}, {"children", Json::array()}};
  for (int g = 0; g < kGroups; ++g) {
    Json group = {{"name", Label('G', g)}, {"position", {g, 0, 0}}, {"children", Json::array()}};
    int parts = kPerGroup + (g == 0 ? 1 : 0);
    for (int p = 0; p < parts; ++p) {
      Json fields = {{"raio", 0.3 + p * 0.01},
                     {"offset", {p, 0.5, -p}},
                     {"cor", {1, 0.5, 0.25, 1}},
                     {"tuning.suspensao", 0.2},
                     {"tuning.cambagem", -2},
                     {"vizinho", Label('G', g) + "/" + Label('P', (p + 1) % parts)}};
      if (p % 5 == 0) fields["onClick"] = Json::array({{{"target", "G0/P0"}, {"type", "BenchPart"}, {"handler", "Tocar"}}});
      group["children"].push_back({{"name", Label('P', p)},
                                   {"rotation", {0, p * 10, 0}},
                                   {"components", Json::array({{{"type", "BenchPart"}, {"fields", fields}}})}});
    }
    root["children"].push_back(group);
  }
  return root.dump();
}

int CountObjects(const GameObject& o) {
  int n = 1;
  for (auto& c : o.Children()) n += CountObjects(*c);
  return n;
}

struct Fixture {
  Fixture() {
    RegisterBenchTypes();
    library.Load({{.path = "cars/Carro.json", .text = Template200(), .kind = ContentFile::Kind::Template,
                   .resourcePaths = {"Carros/Carro"}}},
                 world);
    world.CreateScene("Bench");
  }
  World world{std::make_unique<MemoryPrefStore>()};
  ContentLibrary library;
};

// Destroys what an iteration built, outside the timing.
void Clear(benchmark::State& state, World& world, GameObject& built) {
  state.PauseTiming();
  world.Destroy(built);
  world.Step(0);
  state.ResumeTiming();
}

void BM_InstantiateContentTemplate200(benchmark::State& state) {
  Fixture f;
  const ObjectTemplate& tmpl = *f.world.Resources().Find("Carros/Carro");
  for (auto _ : state) {
    GameObject& built = f.world.Instantiate(tmpl);
    benchmark::DoNotOptimize(&built);
    Clear(state, f.world, built);
  }
  GameObject& check = f.world.Instantiate(tmpl);
  state.counters["objects"] = CountObjects(check);
}
BENCHMARK(BM_InstantiateContentTemplate200)->Unit(benchmark::kMicrosecond);

// The same tree built in code with direct assignments: what the content path costs on top.
void BM_InstantiateCodeTemplate200(benchmark::State& state) {
  Fixture f;
  LambdaObjectTemplate tmpl([](Scene& scene, GameObject* parent) -> GameObject& {
    GameObject& root = scene.CreateObject("Carro", parent);
    std::vector<std::pair<BenchPart*, std::string>> refs;
    for (int g = 0; g < kGroups; ++g) {
      GameObject& group = scene.CreateObject(Label('G', g), &root);
      group.SetLocalPosition({static_cast<float>(g), 0, 0});
      int parts = kPerGroup + (g == 0 ? 1 : 0);
      for (int p = 0; p < parts; ++p) {
        GameObject& o = scene.CreateObject(Label('P', p), &group);
        o.SetLocalRotation(Quat::Yaw(static_cast<float>(p * 10)));
        BenchPart& b = o.AddComponent<BenchPart>();
        b.raio = 0.3f + p * 0.01f;
        b.offset = {static_cast<float>(p), 0.5f, static_cast<float>(-p)};
        b.cor = {1, 0.5f, 0.25f, 1};
        b.tuning = {0.2f, -2};
        refs.push_back({&b, Label('G', g) + "/" + Label('P', (p + 1) % parts)});
        if (p % 5 == 0) b.onClick.AddBinding({nullptr, "BenchPart", "Tocar", {}});
      }
    }
    for (auto& [b, path] : refs) b->vizinho = root.Find(path);
    for (auto& [b, path] : refs)
      if (!b->onClick.Bindings().empty()) b->onClick.SetBindings({{root.Find("G0/P0"), "BenchPart", "Tocar", {}}});
    return root;
  });
  for (auto _ : state) {
    GameObject& built = f.world.Instantiate(tmpl);
    benchmark::DoNotOptimize(&built);
    Clear(state, f.world, built);
  }
}
BENCHMARK(BM_InstantiateCodeTemplate200)->Unit(benchmark::kMicrosecond);

// Parse, turn into a tree, build the checking copy, register: once per file at start-up.
void BM_LoadTemplate200(benchmark::State& state) {
  Fixture f;
  std::vector<ContentFile> files = {{.path = "cars/Carro.json", .text = Template200(),
                                     .kind = ContentFile::Kind::Template, .resourcePaths = {"Carros/Carro"}}};
  for (auto _ : state) {
    ContentLibrary library;
    benchmark::DoNotOptimize(library.Load(files, f.world));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * files[0].text.size()));
}
BENCHMARK(BM_LoadTemplate200)->Unit(benchmark::kMicrosecond);

// The JSON parse alone, the floor under the load.
void BM_ParseTemplate200(benchmark::State& state) {
  std::string text = Template200();
  for (auto _ : state) benchmark::DoNotOptimize(Json::parse(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseTemplate200)->Unit(benchmark::kMicrosecond);

// The checked parse every content and settings file goes through (duplicate keys and deep nesting
// refused), against the plain parse above.
void BM_ParseJsonChecked200(benchmark::State& state) {
  std::string text = Template200();
  const std::string file = "cars/Carro.json";
  for (auto _ : state) benchmark::DoNotOptimize(ParseJson(text, file));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseJsonChecked200)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace slammed
