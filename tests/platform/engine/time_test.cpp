// Delayed calls by name, routines and time scale, stepped with fixed frame times.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/engine_test_util.h"

namespace slammed::test {
namespace {

using Journal = std::vector<std::string>;

struct InvokeCase {
  double fps;
  double startAfter;  // seconds run before the call is scheduled
  double delay;
};

TEST(EngineTime, DelayedCallFiresInTheFrameWhereGameTimeFirstReachesItsDue) {
  // Frame steps like 1/60 are not exact in binary; the call must not slip a frame.
  for (InvokeCase c : {InvokeCase{60, 0, 3.0}, InvokeCase{60, 0, 0.1}, InvokeCase{60, 0, 10.0},
                       InvokeCase{60, 0.5, 3.0}, InvokeCase{50, 0, 1.7}, InvokeCase{30, 1.0 / 3, 0.7},
                       InvokeCase{60, 0, 0}}) {
    SCOPED_TRACE(testing::Message() << "fps " << c.fps << " after " << c.startAfter << " delay " << c.delay);
    Journal j;
    auto w = MakeWorld();
    auto& p = w->CreateObject("P").AddComponent<Probe>(&j, "p");
    w->Run(c.startAfter, c.fps);
    const long long start = w->FrameCount();
    p.Invoke("Fire", c.delay);
    const long long due = start + std::max(1LL, std::llround(c.delay * c.fps));
    while (w->FrameCount() < due - 1) w->Step(1.0 / c.fps);
    EXPECT_TRUE(p.fireFrames.empty());
    w->Step(1.0 / c.fps);
    ASSERT_EQ(p.fireFrames, (std::vector<long long>{due}));
    EXPECT_NEAR(p.fireTimes[0], c.startAfter + std::max(c.delay, 1 / c.fps), 1e-9);
    w->Run(1, c.fps);
    EXPECT_EQ(p.fireFrames.size(), 1u);
  }
}

Routine Script(World& w, std::vector<long long>& frames) {
  frames.push_back(w.FrameCount());
  co_await WaitForSeconds{0.5};
  frames.push_back(w.FrameCount());
  co_await NextFrame{};
  frames.push_back(w.FrameCount());
  co_await WaitForSeconds{1.0};
  frames.push_back(w.FrameCount());
}

TEST(EngineTime, RoutinesResumeAtExactFrames) {
  Journal j;
  auto w = MakeWorld();
  auto& p = w->CreateObject("P").AddComponent<Probe>(&j, "p");
  std::vector<long long> fromOutside, fromUpdate;
  p.StartRoutine(Script(*w, fromOutside));  // runs its first step now, at frame 0
  EXPECT_EQ(fromOutside, (std::vector<long long>{0}));
  p.onUpdate = [&](Probe& self) {
    if (w->FrameCount() == 5) self.StartRoutine(Script(*w, fromUpdate));
  };
  w->Run(2.0);
  EXPECT_EQ(fromOutside, (std::vector<long long>{0, 30, 31, 91}));
  // Started inside frame 5: the next-frame wait resumes in frame 36, not in the frame it began.
  EXPECT_EQ(fromUpdate, (std::vector<long long>{5, 35, 36, 96}));
}

Routine CountFrames(int& n) {
  for (;;) {
    ++n;
    co_await NextFrame{};
  }
}

TEST(EngineTime, RoutinesStopWhenHiddenOrDestroyedAndDelayedCallsOnlyWhenDestroyed) {
  enum class Act { HideObject, HideParent, DestroyComponent, DestroyObject };
  for (Act act : {Act::HideObject, Act::HideParent, Act::DestroyComponent, Act::DestroyObject}) {
    SCOPED_TRACE(static_cast<int>(act));
    Journal j;
    auto w = MakeWorld();
    GameObject& parent = w->CreateObject("Parent");
    GameObject& obj = w->ActiveScene()->CreateObject("Obj", &parent);
    auto& p = obj.AddComponent<Probe>(&j, "p");
    auto& bystander = w->CreateObject("Other").AddComponent<Probe>(&j, "other");
    int frames = 0, bystanderFrames = 0;
    p.StartRoutine(CountFrames(frames));
    bystander.StartRoutine(CountFrames(bystanderFrames));
    p.Invoke("Fire", 1.0);
    w->Run(0.5);
    const int framesAtAct = frames;
    switch (act) {
      case Act::HideObject: obj.SetActive(false); break;
      case Act::HideParent: parent.SetActive(false); break;
      case Act::DestroyComponent: w->Destroy(p); break;
      case Act::DestroyObject: w->Destroy(obj); break;
    }
    // A destroy lands at the end of the frame, so the routine may see that one frame.
    const bool destroyed = act == Act::DestroyComponent || act == Act::DestroyObject;
    w->Run(0.25);
    if (!destroyed) {
      obj.SetActive(true);
      parent.SetActive(true);
    }
    w->Run(2.0);
    EXPECT_EQ(frames, framesAtAct + (destroyed ? 1 : 0));
    // A delayed call belongs to its component: hiding the object does not cancel it.
    EXPECT_EQ(Only(j, "p.Fire").size(), destroyed ? 0u : 1u);
    EXPECT_EQ(bystanderFrames, 1 + 165);  // the first step plus one per frame
  }
}

TEST(EngineTime, RoutineOnHiddenObjectDoesNotStart) {
  Journal j;
  auto w = MakeWorld();
  CapturingLogSink log;
  GameObject& obj = w->CreateObject("Obj");
  auto& p = obj.AddComponent<Probe>(&j, "p");
  obj.SetActive(false);
  int frames = 0;
  p.StartRoutine(CountFrames(frames));
  w->Run(0.1);
  EXPECT_EQ(frames, 0);
  EXPECT_EQ(log.CountContaining("Probe.StartRoutine on \"Obj\""), 1u);
  EXPECT_EQ(log.Lines().size(), 1u);
}

Routine Inner(int& n) {
  ++n;
  co_await NextFrame{};
  n += 10;
}

Routine HideSelf(Probe& p, int& n) {
  co_await NextFrame{};
  p.StartRoutine(Inner(n));        // its first step runs inside this one
  p.gameObject().SetActive(false);  // stops both; this step still runs to its next wait
  ++n;
  co_await NextFrame{};
  n += 100;
}

TEST(EngineTime, RoutineThatHidesItsOwnObjectFinishesThatStepAndStops) {
  Journal j;
  auto w = MakeWorld();
  auto& p = w->CreateObject("P").AddComponent<Probe>(&j, "p");
  int n = 0;
  p.StartRoutine(HideSelf(p, n));
  w->Run(0.1);
  EXPECT_EQ(n, 2);
}

TEST(EngineTime, TimeScaleDrivesGameTimeButNotUnscaledTime) {
  Journal j;
  auto w = MakeWorld();
  auto& p = w->CreateObject("P").AddComponent<Probe>(&j, "p");
  std::vector<long long> frames;
  w->SetTimeScale(0.5);
  p.Invoke("Fire", 1.0);
  p.StartRoutine(Script(*w, frames));
  w->Run(1.0);
  EXPECT_NEAR(w->Time(), 0.5, 1e-9);
  EXPECT_NEAR(w->UnscaledTime(), 1.0, 1e-9);
  EXPECT_NEAR(w->DeltaTime(), 1.0 / 120, 1e-12);
  EXPECT_NEAR(w->UnscaledDeltaTime(), 1.0 / 60, 1e-12);
  EXPECT_TRUE(p.fireFrames.empty());
  w->Run(1.0);
  EXPECT_EQ(p.fireFrames, (std::vector<long long>{120}));  // 1 s of game time at half speed
  EXPECT_EQ(frames, (std::vector<long long>{0, 60, 61}));

  // A stopped clock holds every wait; bad scales stop it rather than run it backwards.
  for (double bad : {0.0, -1.0, std::nan("")}) {
    w->SetTimeScale(bad);
    EXPECT_EQ(w->TimeScale(), 0.0);
  }
  const double t = w->Time();
  w->Run(5.0);
  EXPECT_EQ(w->Time(), t);
  EXPECT_EQ(frames.size(), 3u);
  w->SetTimeScale(1);
  w->Run(1.0);
  EXPECT_EQ(frames.size(), 4u);
}

}  // namespace
}  // namespace slammed::test
