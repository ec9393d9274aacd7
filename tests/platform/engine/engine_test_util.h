// Shared fixtures for the engine tests: a journaling component and small world/scene helpers.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/registry.h"
#include "platform/engine/world.h"
#include "platform/prefs/memory_pref_store.h"

namespace slammed::test {

// Every lifecycle step appends "label.Step" to a journal the test reads. Declare the journal
// before the world: the world's teardown still writes disable and destroy steps to it.
class Probe : public Component {
 public:
  Probe(std::vector<std::string>* journal, std::string label, int order = 0)
      : journal_(journal), label_(std::move(label)), order_(order) {}

  int ExecutionOrder() const override { return order_; }
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void Update() override {
    Note("Update");
    if (onUpdate) onUpdate(*this);
  }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }

  // Handler for delayed calls: records the game time it ran at.
  void Fire() {
    Note("Fire");
    fireTimes.push_back(world().Time());
    fireFrames.push_back(world().FrameCount());
  }

  void Note(const std::string& step) { journal_->push_back(label_ + "." + step); }
  const std::string& Label() const { return label_; }

  std::function<void(Probe&)> onUpdate;
  std::vector<double> fireTimes;
  std::vector<long long> fireFrames;

 private:
  std::vector<std::string>* journal_;
  std::string label_;
  int order_;
};

inline void RegisterProbe() { Registry::Global().Type<Probe>("Probe").Handler("Fire", &Probe::Fire); }

inline std::unique_ptr<World> MakeWorld(WorldSettings settings = {}) {
  RegisterProbe();
  return std::make_unique<World>(std::make_unique<MemoryPrefStore>(), settings);
}

inline void AddScene(World& w, const std::string& name, std::function<void(Scene&)> build) {
  w.Scenes().Register(name, std::make_shared<LambdaSceneTemplate>(std::move(build)));
}

// Journal entries that end with `suffix` (".Start"), in order.
inline std::vector<std::string> Only(const std::vector<std::string>& journal, const std::string& suffix) {
  std::vector<std::string> out;
  for (auto& e : journal)
    if (e.size() >= suffix.size() && e.compare(e.size() - suffix.size(), suffix.size(), suffix) == 0)
      out.push_back(e);
  return out;
}

}  // namespace slammed::test
