// Engine runtime costs: a frame of N updating components, and SceneSingleton<T>::Instance() lookups.
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/engine/scene.h"
#include "platform/engine/singleton.h"
#include "platform/engine/templates.h"
#include "platform/engine/world.h"
#include "platform/prefs/memory_pref_store.h"

namespace slammed {
namespace {

// A per-frame step about as light as the game's: read time, move its object a little.
class Mover : public Component {
 public:
  void Update() override {
    GameObject& o = gameObject();
    o.SetLocalPosition(o.LocalPosition() + Vec3{0, 0, static_cast<float>(world().DeltaTime())});
  }
};

class Controller : public Component {};
class Filler : public Component {};

std::unique_ptr<World> MakeWorld() { return std::make_unique<World>(std::make_unique<MemoryPrefStore>()); }

// Fills the active scene with `n` objects that each carry one Mover.
void AddMovers(World& w, int n) {
  for (int i = 0; i < n; ++i) w.CreateObject("Mover" + std::to_string(i)).AddComponent<Mover>();
}

void BM_FrameOfUpdates(benchmark::State& state) {
  auto w = MakeWorld();
  AddMovers(*w, static_cast<int>(state.range(0)));
  w->Step(1.0 / 60);  // starts
  for (auto _ : state) w->Step(1.0 / 60);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameOfUpdates)->Arg(100)->Arg(1000)->Arg(10000);

// Runs before the movers: scenes mix priorities, so built components are merged, not appended.
class EarlyFiller : public Component {
 public:
  int ExecutionOrder() const override { return -10; }
};

// A scene of `n` objects, each a Mover and an early component, loaded from its template.
void BM_SceneLoad(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto w = MakeWorld();
    w->Scenes().Register("Big", std::make_shared<LambdaSceneTemplate>([n](Scene& s) {
      for (int i = 0; i < n; ++i) {
        GameObject& o = s.CreateObject("Obj" + std::to_string(i));
        o.AddComponent<Mover>();
        o.AddComponent<EarlyFiller>();
      }
    }));
    state.ResumeTiming();
    w->LoadScene("Big");
    state.PauseTiming();
    w.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SceneLoad)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// `n` copies made one by one into a running scene, as a race grid is.
void BM_InstantiateEach(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  LambdaObjectTemplate tmpl([](Scene& s, GameObject* parent) -> GameObject& {
    GameObject& o = s.CreateObject("Copy", parent);
    o.AddComponent<Mover>();
    o.AddComponent<EarlyFiller>();
    return o;
  });
  for (auto _ : state) {
    state.PauseTiming();
    auto w = MakeWorld();
    w->CreateScene("Live");
    state.ResumeTiming();
    for (int i = 0; i < n; ++i) w->Instantiate(tmpl, nullptr);
    state.PauseTiming();
    w.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_InstantiateEach)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The controller sits after `n` other components: the worst place for a search.
std::unique_ptr<World> SingletonWorld(int n) {
  auto w = MakeWorld();
  for (int i = 0; i < n; ++i) w->CreateObject("Filler" + std::to_string(i)).AddComponent<Filler>();
  w->CreateObject("Controller").AddComponent<Controller>();
  return w;
}

void BM_InstanceCached(benchmark::State& state) {
  auto w = SingletonWorld(static_cast<int>(state.range(0)));
  SceneSingleton<Controller>::CacheInstance(nullptr);
  benchmark::DoNotOptimize(SceneSingleton<Controller>::Instance());
  for (auto _ : state) benchmark::DoNotOptimize(SceneSingleton<Controller>::Instance());
}
BENCHMARK(BM_InstanceCached)->Arg(1000);

// An emptied cache takes the same path as a cached instance that was destroyed: search, cache.
void BM_InstanceAfterDestroy(benchmark::State& state) {
  auto w = SingletonWorld(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    SceneSingleton<Controller>::CacheInstance(nullptr);
    benchmark::DoNotOptimize(SceneSingleton<Controller>::Instance());
  }
}
BENCHMARK(BM_InstanceAfterDestroy)->Arg(100)->Arg(1000);

// A real destroy and re-find, frame by frame: destroy the cached one, step, find its successor.
void BM_InstanceDestroyStepRefind(benchmark::State& state) {
  auto w = SingletonWorld(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    w->CreateObject("Next").AddComponent<Controller>();
    w->Destroy(SceneSingleton<Controller>::Instance()->gameObject());
    w->Step(1.0 / 60);
    benchmark::DoNotOptimize(SceneSingleton<Controller>::Instance());
  }
}
BENCHMARK(BM_InstanceDestroyStepRefind)->Arg(1000);

}  // namespace
}  // namespace slammed
