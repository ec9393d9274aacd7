// World: owns the loaded scenes and runs the frame loop, lifecycle, delayed calls and routines.
#pragma once

#include <cmath>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"
#include "platform/engine/templates.h"
#include "platform/prefs/pref_store.h"

namespace slammed {

// Screen, quality and frame-rate state that the options screens change.
struct DisplaySettings {
  int targetFrameRate = -1;
  int qualityLevel = 3;
  int screenWidth = 1920;
  int screenHeight = 1080;
  bool fullScreen = true;
  // The display's own size; it does not change when the game resolution does.
  int nativeWidth = 1920;
  int nativeHeight = 1080;
};

// Pointer state the user-interface code reads (first touch or left mouse button).
struct InputState {
  bool pointerHeld = false;
  // What covers the whole screen and takes every pointer input while it is up (a full-screen ad),
  // or empty. Set by the service that shows it; the user-interface input paths deliver nothing
  // under it.
  std::string screenCover;
};

// A platform service that lives outside the scenes and advances with real frames (the ad
// network, the audio mixer). It hands results to the game through World::Post.
class FrameService {
 public:
  virtual ~FrameService() = default;
  virtual void Tick(double unscaledDeltaTime) = 0;
};

// A background scene load: progress rises over frames to 0.9, then the scene replaces the
// current one at the end of a frame and the load reports done.
class SceneLoad {
 public:
  bool IsDone() const { return done_; }
  float Progress() const { return progress_; }
  const std::string& SceneName() const { return name_; }

 private:
  friend class World;
  std::string name_;
  float progress_ = 0;
  int framesLoaded_ = 0;
  bool done_ = false;
};

// A type's name as written in code, without the game's namespace ("LinkSettings").
std::string ReadableTypeName(const std::type_info& type);

// A world asked for a service it was not given.
class MissingServiceError : public GameError {
 public:
  explicit MissingServiceError(const std::type_info& type);
};

struct WorldSettings {
  std::uint64_t seed = 1;
  // Frames a background scene load takes before the new scene replaces the old one.
  int sceneLoadFrames = 6;
};

class World {
 public:
  explicit World(std::unique_ptr<PrefStore> prefs, WorldSettings settings = {});
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // The world the game code's statics reach (scene singletons' Instance, the current car): the
  // world whose frame runs now, else the newest live world; nullptr when none. Destroying a world
  // takes only that world off; an older live world becomes current again.
  static World* Current();

  PrefStore& Prefs() { return *prefs_; }
  Random& Rng() { return random_; }
  DisplaySettings& Display() { return display_; }
  const DisplaySettings& Display() const { return display_; }
  InputState& Input() { return input_; }
  const InputState& Input() const { return input_; }
  ResourceLibrary& Resources() { return resources_; }
  SceneLibrary& Scenes() { return scenes_; }

  // ---- time ----
  double Time() const { return time_; }
  double UnscaledTime() const { return unscaledTime_; }
  double DeltaTime() const { return deltaTime_; }
  double UnscaledDeltaTime() const { return unscaledDeltaTime_; }
  double TimeScale() const { return timeScale_; }
  // Negative or not-a-number scales count as 0 (time stands still).
  void SetTimeScale(double s) { timeScale_ = s >= 0 && std::isfinite(s) ? s : 0; }
  long long FrameCount() const { return frameCount_; }

  // ---- frame loop ----
  // One frame: advance time, tick services, deliver posted callbacks, start steps, due delayed
  // calls and routine steps, per-frame steps by priority, then apply destroys and scene changes,
  // then commit the frame's preference writes. A negative or non-finite deltaTime counts as 0.
  // Throws GameError when called from inside a frame.
  void Step(double deltaTime);
  // Steps round(seconds * fps) whole frames of 1/fps (real time; game time follows TimeScale).
  void Run(double seconds, double fps = 60);

  // Queues a callback for the start of the next frame (platform services call this).
  void Post(std::function<void()> fn);
  // Frame services tick at the start of every frame, before posted callbacks.
  void AddFrameService(FrameService* service);
  void RemoveFrameService(FrameService* service);

  // ---- services ----
  // The world's services (physics, ad network, OS bridge, link settings, the front end's mixer):
  // at most one per type, owned by the world or lent to it by whoever built it. This is the one
  // way code reaches a service, so two worlds in one process never see each other's.
  // Owned services are destroyed after every scene, newest first.
  template <class T, class... Args>
  T& EmplaceService(Args&&... args) {
    auto owned = std::make_shared<T>(std::forward<Args>(args)...);
    T& ref = *owned;
    PutService(ServiceKey<T>(), &ref, std::move(owned));
    return ref;
  }
  // The lender keeps `service` alive until the world is gone or the service is withdrawn.
  template <class T>
  void LendService(T& service) { PutService(ServiceKey<T>(), &service, nullptr); }
  template <class T>
  void WithdrawService() { DropService(ServiceKey<T>()); }
  template <class T>
  T* FindService() const { return static_cast<T*>(LookupService(ServiceKey<T>())); }
  // Throws MissingServiceError naming the service when the world has none.
  template <class T>
  T& Service() const {
    if (T* s = FindService<T>()) return *s;
    throw MissingServiceError(typeid(T));
  }

  // ---- scenes ----
  // Replaces every loaded scene (but the persistent one) with `name`. Throws ContentError for an
  // unknown name. Called from a test or tool it happens now and returns the new scene; called from
  // inside a frame or any callback (lifecycle step, handler, routine) it is queued to the end of
  // the current (or next) frame, since it would destroy the caller, and returns the scene active now.
  Scene& LoadScene(const std::string& name);
  // An empty scene made the active one, for tests and tools.
  Scene& CreateScene(const std::string& name);
  std::shared_ptr<const SceneLoad> LoadSceneAsync(const std::string& name);
  Scene* ActiveScene() const;
  std::vector<Scene*> LoadedScenes() const;
  // Moves a root object into the scene that survives scene loads.
  void DontDestroyOnLoad(GameObject& object);
  Scene& PersistentScene() { return *persistent_; }

  // ---- objects ----
  GameObject& CreateObject(std::string name);
  // Builds a copy of `tmpl` into the active scene and runs the creation steps of its components.
  // A template that throws leaves nothing behind.
  GameObject& Instantiate(const ObjectTemplate& tmpl, GameObject* parent = nullptr);
  // Looks a template up in the resources; throws ContentError when absent.
  GameObject& Instantiate(const std::string& resourcePath, GameObject* parent = nullptr);
  // Destroyed at the end of the frame (and its components' disable and destroy steps run then).
  void Destroy(GameObject& object);
  void Destroy(Component& component);

  // First component of type T on an active object of the loaded scenes, in scene order.
  // Types with no live component, or one, are answered from the census without a walk.
  template <class T>
  T* FindObjectOfType() const {
    Component* only = nullptr;
    const std::size_t count = LiveOfType(TypeKey<T>(), &IsA<T>, only);
    if (count == 0) return nullptr;
    if (count == 1 && tearingDown_ == 0) return Searchable(*only) ? dynamic_cast<T*>(only) : nullptr;
    T* found = nullptr;
    ForEachActiveComponent([&](Component& c) {
      if (!found) found = dynamic_cast<T*>(&c);
      return found == nullptr;
    });
    return found;
  }
  template <class T>
  std::vector<T*> FindObjectsOfType() const {
    std::vector<T*> out;
    Component* only = nullptr;
    const std::size_t count = LiveOfType(TypeKey<T>(), &IsA<T>, only);
    if (count == 0) return out;
    if (count == 1 && tearingDown_ == 0) {
      if (Searchable(*only)) out.push_back(dynamic_cast<T*>(only));
      return out;
    }
    ForEachActiveComponent([&](Component& c) {
      if (auto* t = dynamic_cast<T*>(&c)) out.push_back(t);
      return true;
    });
    return out;
  }
  // Visits components of active objects, scene by scene in load order, depth first; stop by
  // returning false.
  void ForEachActiveComponent(const std::function<bool(Component&)>& fn) const;

  // Runs fn inside the error boundary: a thrown error is logged once with `what`, and the
  // caller goes on. Returns false when fn threw.
  bool Guard(std::string_view what, const std::function<void()>& fn);
  // The same, with the description built only when fn fails (for callers that would build it per call).
  bool Guard(const std::function<std::string()>& what, const std::function<void()>& fn);
  // Guard for one step of `c`; the log text is only built when the step throws.
  bool GuardStep(Component& c, std::string_view step, const std::function<void()>& fn);
  // True while a frame or a guarded callback runs (structural changes are then queued).
  bool InCallback() const { return inFrame_ || callbackDepth_ > 0; }

  // A number no other world of this process has had.
  std::uint64_t Serial() const { return serial_; }
  // Grows whenever a search of the active components could find more than before: a component
  // added, an object shown or moved. Equal numbers mean a search that found none still would.
  std::uint64_t SearchGeneration() const { return searchGeneration_; }
  void NoteSearchable() { ++searchGeneration_; }

  // While building (scene load, template copy) new components wait for Activate.
  bool Building() const { return building_ > 0; }
  // Builds into a scene that is never loaded: no lifecycle step runs, and whatever fn built is
  // torn down silently when fn returns or throws. Content checks build a throwaway copy this way.
  void BuildDetached(const std::string& sceneName, const std::function<void(Scene&)>& fn);

 private:
  friend class GameObject;
  friend class Component;
  friend class Scene;
  friend struct WaitForSeconds;
  friend struct NextFrame;

  struct Delayed {
    Ref<Component> target;
    std::string name;
    double due;
    std::uint64_t order;
  };
  struct RoutineSlot {
    Ref<Component> owner;
    const Component* ownerRaw = nullptr;
    Routine routine;
    bool stopped = false;
  };
  // The update order: one bucket per priority, ascending; in a bucket, creation order. Removal
  // leaves a hole (the entry keeps its number, so searches still work) that the next frame's
  // compaction drops, so tearing down N components costs N log N, not N squared.
  struct OrderEntry {
    Component* component;  // nullptr once unregistered
    std::uint64_t seq;
    bool updating;         // the component is on and started (kept so by NoteUpdating)
    const GameObject* owner;  // the component's object, which never changes
    std::uint32_t footprint;  // bytes of the component its step reads, from UpdateFootprint
  };
  // One step of this frame: the component, its object and how much of it to ask for ahead.
  struct UpdateItem {
    Component* component;
    const GameObject* owner;
    std::uint32_t footprint;
  };
  static std::uint32_t Footprint(const Component& c);
  struct OrderBucket {
    int priority;
    std::vector<OrderEntry> entries;
    std::size_t holes = 0;
    // Where the last entry was found: a tree is torn down in the order it was numbered, so the
    // next one sought is most often just after it. A hint only, checked before it is trusted.
    std::size_t finger = 0;
  };
  // The priority a component joined the update order with; what is gone sorts last.
  static long long PriorityOf(const Component* c);
  static long long PriorityOfRef(const Ref<Component>& r);
  OrderBucket& BucketFor(int priority);
  void AddToOrder(Component& c);
  void RemoveFromOrder(Component& c);
  OrderEntry* EntryOf(const Component& c, OrderBucket** bucket = nullptr);
  // Components numbered below this have no entry: the world's end dropped the order they were in.
  std::uint64_t orderDroppedBelow_ = 0;
  // By life slot: where in its bucket a component's entry was last seen. A hint only (entries
  // move when holes are dropped or a build is sorted in), checked before it is trusted.
  std::vector<std::uint32_t> orderPlace_;
  void NotePlace(const Component& c, std::size_t index);
  // Call whenever c's on or started state changes.
  void NoteUpdating(const Component& c);
  // Moves what was registered while building into the update order; `renumbered` when components
  // already in it got new creation numbers, so every bucket is sorted again.
  void SettlePending(bool renumbered);
  void CompactOrder();
  void EndBuildQuietly();  // the build's end without lifecycle steps (a failed or detached build)

  // Lifecycle plumbing used by GameObject and Component.
  void Register(Component& c);
  void RefreshSubtree(GameObject& root);
  // What RefreshSubtree lists, kept between calls so a refresh allocates nothing once they have grown.
  struct RefreshBuffers {
    std::vector<GameObject*> objects, stack;
    std::vector<Component*> components;
    std::vector<long long> prio, keys;
    std::vector<std::size_t> start;
    std::vector<std::uint32_t> order;
    std::vector<Ref<Component>> refs;
  };
  std::deque<RefreshBuffers> refreshBuffers_;  // by nesting level
  std::size_t refreshDepth_ = 0;
  void Unregister(Component& c);
  void Refresh(Component& c);
  // Refresh's part after the creation step; `knownShown` when the object is known to be shown,
  // so nothing of it is read.
  void RefreshAfterAwake(Component& c, bool knownShown);
  // Refresh of a component whose object was shown and not queued for destruction as of
  // shapeChanges_ == shape, and still is: it reads nothing of the object while no step changes that.
  void RefreshShown(Component& c, std::uint64_t shape);
  // Moves on whenever an object is shown, hidden, moved or queued for destruction.
  std::uint64_t shapeChanges_ = 0;
  void RunAwake(Component& c);
  void RunEnable(Component& c);
  void RunDisable(Component& c);
  void QueueStart(Component& c);
  void StopRoutinesOf(const Component* c);
  void ScheduleInvoke(Component& c, std::string_view name, double delay);
  void AddRoutine(Component& c, Routine r);
  void ResumeRoutine(RoutineSlot& slot);
  std::string Describe(const Component& c, std::string_view step) const;
  // Describe(c, step) and the error `what`, without the opening by which `what` may name c again.
  std::string Failure(const Component& c, std::string_view step, std::string_view what) const;
  void CancelInvokesOf(const Component* c);
  // Everything registered from the outermost build's start on is what that build made.
  void BeginBuild() {
    if (building_++ == 0) firstBornSeq_ = nextSeq_;
    ++buildsBegun_;
  }
  void EndBuild(const std::vector<GameObject*>& roots);

  void RunStarts();
  void RunDelayed();
  void RunRoutines();
  void RunUpdates();
  void ApplyDestroys();
  void DestroyNow(GameObject& object);
  void DestroyComponentNow(Component& c);
  void TearDown(GameObject& object);
  void Sweep(GameObject& root);
  void TearDownRoots(std::vector<std::unique_ptr<GameObject>>& roots);
  // Changes whenever a component is added, an object created, moved or shown: equal marks around
  // a step mean it left every tree as it was.
  std::uint64_t TreeMark() const { return searchGeneration_ + objectsCreated_; }
  void AdvanceLoads();
  Scene& LoadSceneNow(const std::string& name);
  void UnloadScene(Scene& scene);

  // ---- the census: live registered components by exact type ----
  template <class T>
  static const void* TypeKey() {
    static const char key = 0;
    return &key;
  }
  template <class T>
  static bool IsA(Component& c) { return dynamic_cast<T*>(&c) != nullptr; }
  // How many live registered components (in any scene, shown or not) are a T, and one of them.
  std::size_t LiveOfType(const void* key, bool (*isA)(Component&), Component*& one) const;
  // True when a walk of the loaded scenes' active components would visit `c`. Not while roots are
  // torn down: those waiting their turn are off their scene's list, so no walk reaches them.
  bool Searchable(const Component& c) const;
  int tearingDown_ = 0;
  void AddToCensus(Component& c);
  void RemoveFromCensus(Component& c);
  // A live component and its life slot, which keys its place in censusPlace_: moving the last
  // component of a list into a freed place updates the table, not the (rarely cached) component.
  struct CensusMember {
    Component* component;
    std::uint32_t life;
  };
  struct CensusEntry {
    const std::type_info* type;
    std::vector<CensusMember> live;  // a removed member's place is marked (nullptr) while roots are torn down
    std::size_t dead = 0;            // marked places
  };
  static Component* FirstLive(const CensusEntry& e);  // a live member, or nullptr
  bool censusDead_ = false;  // some list has marked places
  void CompactCensus();
  std::vector<std::uint32_t> censusPlace_;  // by life slot: the place in its type's list
  // For one searched type: the census entries known to be of it, and those not yet decided
  // (they had no live component to test when last looked at).
  struct TypeMatch {
    std::size_t entriesSeen = 0;
    std::vector<std::uint32_t> matching;
    std::vector<std::uint32_t> undecided;
  };
  std::vector<CensusEntry> census_;
  std::unordered_map<const std::type_info*, std::uint32_t> censusByType_;
  mutable std::unordered_map<const void*, TypeMatch> typeMatches_;

  template <class T>
  static const void* ServiceKey() {
    static const char key = 0;
    return &key;
  }
  struct ServiceSlot {
    const void* key;
    void* service;
    std::shared_ptr<void> owned;
  };
  void PutService(const void* key, void* service, std::shared_ptr<void> owned);
  void DropService(const void* key);
  void* LookupService(const void* key) const;

  std::vector<ServiceSlot> serviceSlots_;

  std::unique_ptr<PrefStore> prefs_;
  WorldSettings settings_;
  Random random_;
  DisplaySettings display_;
  InputState input_;
  ResourceLibrary resources_;
  SceneLibrary scenes_;

  double time_ = 0, unscaledTime_ = 0, deltaTime_ = 0, unscaledDeltaTime_ = 0, timeScale_ = 1;
  long long frameCount_ = 0;
  int building_ = 0;
  std::uint64_t buildsBegun_ = 0;
  std::uint64_t firstBornSeq_ = 0;  // the first creation number the outermost build gave out
  int callbackDepth_ = 0;
  bool inFrame_ = false;
  std::string deferredLoad_;
  RoutineSlot* runningRoutine_ = nullptr;
  std::uint64_t nextSeq_ = 1;
  std::uint64_t serial_;
  std::uint64_t searchGeneration_ = 1;
  std::uint64_t objectsCreated_ = 0;
  std::uint64_t nextInvoke_ = 1;

  std::unique_ptr<Scene> persistent_;
  std::vector<std::unique_ptr<Scene>> scenes_loaded_;
  std::vector<OrderBucket> order_;  // live components with a per-frame step, by (priority, creation order)
  std::vector<Component*> pendingOrder_;  // registered while building, in no bucket yet, in that order
  bool orderHoles_ = false;               // some bucket has holes to compact
  // The updating components. Nothing frees a component while a frame's steps run (destroys wait
  // for the frame's end), and a destroy between frames changes the order, so the next frame
  // builds the list again: plain pointers are safe here.
  std::vector<UpdateItem> updateList_;
  // Counts the changes to the update order; the list above holds the order as of listOrderChanges_.
  std::uint64_t orderChanges_ = 0;
  std::uint64_t listOrderChanges_ = ~std::uint64_t{0};
  mutable std::deque<std::vector<GameObject*>> walkStacks_;  // ForEachActiveComponent's, by depth
  mutable std::size_t walkDepth_ = 0;
  // A start waiting for its frame and the priority it runs by, taken when queued, while the
  // component is in the cache: sorting a big grid's starts then reaches into no component.
  struct PendingStart {
    Ref<Component> component;
    int priority;
  };
  std::vector<PendingStart> pendingStart_;
  std::vector<Delayed> delayed_;
  std::vector<std::unique_ptr<RoutineSlot>> routines_;
  std::vector<Ref<GameObject>> destroyObjects_;
  std::vector<Ref<Component>> destroyComponents_;
  std::vector<std::function<void()>> posted_;
  std::vector<std::function<void()>> running_;  // the callbacks this frame delivers
  std::vector<FrameService*> services_;
  std::vector<FrameService*> ticking_;  // the services this frame ticks
  std::vector<std::shared_ptr<SceneLoad>> loads_;
};

}  // namespace slammed
