// The world: frame loop, lifecycle ordering, delayed calls, routines, destruction and scene loads.
#include "platform/engine/world.h"

#include <cxxabi.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdlib>
#include <limits>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "platform/core/prefetch.h"
#include "platform/engine/registry.h"

namespace slammed {

namespace {
// Live worlds, oldest first, with a world pushed again while its frame runs; the last is current.
std::vector<World*>& CurrentStack() {
  static std::vector<World*> stack;
  return stack;
}
struct CurrentScope {
  explicit CurrentScope(World* w) { CurrentStack().push_back(w); }
  ~CurrentScope() { CurrentStack().pop_back(); }
};
}  // namespace

namespace {
// Game time is a sum of frame durations; a delayed call due at exactly 10 s must not miss the
// frame that reaches 10 s by rounding.
constexpr double kTimeEpsilon = 1e-7;

// How many updates ahead the frame loop asks for memory.
constexpr std::size_t kUpdatePrefetchAhead = 4;

// How many start steps ahead the frame asks for a component, its object, and (for a start that
// reads its object's tree) the tree. A tree comes in half a level per step.
constexpr std::size_t kStartPrefetchAhead = 4;
constexpr std::size_t kStartTreeAhead = 16;

// The memory of trees that start steps are about to read, asked for a level at a time while the
// steps before them run: an object's lists once the object is in, its children and components
// once the lists are in, so the requests of one level are in flight together rather than each
// waiting for the one before. Holds objects only: nothing is freed while a frame's steps run,
// but a step may grow a list and so move it.
class TreeAhead {
 public:
  void Add(const GameObject* root) {
    Prefetch(root, sizeof(GameObject));
    Walk w;
    if (!spare_.empty()) {
      w.level.swap(spare_.back());
      spare_.pop_back();
    }
    w.level.assign(1, root);
    walks_.push_back(std::move(w));
  }
  // One half-level of every tree in flight; finished trees drop out.
  void Advance() {
    for (Walk& w : walks_) {
      if (!w.listsAsked) {
        for (const GameObject* o : w.level) {
          Prefetch(o->Children().data());
          Prefetch(o->Components().data());
        }
        w.listsAsked = true;
        continue;
      }
      next_.clear();
      for (const GameObject* o : w.level) {
        for (const auto& c : o->Components()) Prefetch(c.get(), 128);
        for (const auto& child : o->Children()) {
          Prefetch(child.get(), sizeof(GameObject));
          next_.push_back(child.get());
        }
      }
      w.level.swap(next_);
      w.listsAsked = false;
    }
    for (std::size_t i = 0; i < walks_.size();) {
      if (!walks_[i].level.empty()) {
        ++i;
        continue;
      }
      spare_.push_back(std::move(walks_[i].level));
      walks_.erase(walks_.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }

 private:
  struct Walk {
    std::vector<const GameObject*> level;
    bool listsAsked = false;
  };
  std::vector<Walk> walks_;
  std::vector<const GameObject*> next_;
  std::vector<std::vector<const GameObject*>> spare_;
};

// `roots` and their descendants, depth first, into `out` (cleared first). Each child is asked for
// as it is met, so the misses on a row of siblings overlap.
void Subtrees(const GameObject* const* roots, std::size_t count, std::vector<GameObject*>& out,
              std::vector<GameObject*>& stack) {
  out.clear();
  stack.clear();
  for (std::size_t i = count; i-- > 0;) stack.push_back(const_cast<GameObject*>(roots[i]));
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    out.push_back(o);
    for (auto it = o->Children().rbegin(); it != o->Children().rend(); ++it) {
      Prefetch(it->get(), sizeof(GameObject));
      stack.push_back(it->get());
    }
  }
}

void Subtrees(const GameObject* const* roots, std::size_t count, std::vector<GameObject*>& out) {
  std::vector<GameObject*> stack;
  Subtrees(roots, count, out, stack);
}

std::vector<GameObject*> Subtree(GameObject& root) {
  std::vector<GameObject*> objs;
  GameObject* roots[] = {&root};
  Subtrees(roots, 1, objs);
  return objs;
}

// The indices of `prio` ordered by priority, keeping their order within a priority, so a list can
// be visited by priority without being moved. A scene has a handful of priorities, so one
// counting pass does what a comparison sort would in N log N. Empty when there is one priority:
// the list is in order as it is.
// This form fills buffers the caller keeps (`order` is left empty for one priority).
template <class P>
void IndicesByKeys(const std::vector<P>& prio, std::vector<P>& keys, std::vector<std::size_t>& start,
                   std::vector<std::uint32_t>& order) {
  keys.clear();  // the distinct priorities, ascending
  order.clear();
  for (const P p : prio) {
    if (!keys.empty() && keys.back() == p) continue;
    auto at = std::lower_bound(keys.begin(), keys.end(), p);
    if (at == keys.end() || *at != p) keys.insert(at, p);
  }
  if (keys.size() <= 1) return;
  order.resize(prio.size());
  start.assign(keys.size() + 1, 0);
  for (const P p : prio) ++start[static_cast<std::size_t>(std::lower_bound(keys.begin(), keys.end(), p) - keys.begin()) + 1];
  for (std::size_t k = 1; k < start.size(); ++k) start[k] += start[k - 1];
  for (std::size_t i = 0; i < prio.size(); ++i)
    order[start[static_cast<std::size_t>(std::lower_bound(keys.begin(), keys.end(), prio[i]) - keys.begin())]++] =
        static_cast<std::uint32_t>(i);
}

template <class P>
std::vector<std::uint32_t> IndicesByKeys(const std::vector<P>& prio) {
  std::vector<P> keys;
  std::vector<std::size_t> start;
  std::vector<std::uint32_t> order;
  IndicesByKeys(prio, keys, start, order);
  return order;
}

// Reorders `items` by priority, keeping their order within a priority. Each item's priority is
// read once: reading it reaches into the component, which at a grid of many cars is rarely in the
// cache.
template <class T, class Priority>
void StableByPriority(std::vector<T>& items, Priority priority) {
  if (items.size() < 2) return;
  std::vector<long long> prio(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) prio[i] = priority(items[i]);
  const std::vector<std::uint32_t> order = IndicesByKeys(prio);
  if (order.empty()) return;
  std::vector<T> out;
  out.reserve(items.size());
  for (std::uint32_t i : order) out.push_back(std::move(items[i]));
  items.swap(out);
}

// Room for `more` items without growing one push at a time, yet still doubling: a build of one
// copy after another must not reserve exactly and copy the whole list each time.
template <class T>
void ReserveMore(std::vector<T>& v, std::size_t more) {
  if (v.capacity() - v.size() >= more) return;
  v.reserve(std::max(v.size() + more, 2 * v.capacity()));
}

// A scene load follows the teardown of the scene before it. By default the allocator hands the
// torn-down scene's memory back to the system and maps large lists afresh, so the next load pays
// a page fault for every page it touches again, more per object the bigger the scene. The game
// keeps that memory for the next scene instead (up to a bound), once per process.
void KeepSceneMemory() {
#if defined(__GLIBC__)
  static const bool kept = [] {
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    return true;
  }();
  (void)kept;
#endif
}

// glibc keeps small freed blocks on fast lists, unmerged with their neighbours, until a large
// free or request merges them all at once. In a teardown, which frees most of a scene's heap,
// that merge walks again blocks freed long before, at a big race far more than the cache holds.
// While a scene or the world is torn down, a freed block merges at once, with neighbours just
// freed. Nested (a scene unloaded by a world's teardown) it leaves the setting to the outer one.
class MergeFreesNow {
 public:
  MergeFreesNow() : outermost_(depth_++ == 0) {
#if defined(__GLIBC__)
    if (outermost_) mallopt(M_MXFAST, 0);
#endif
  }
  ~MergeFreesNow() {
    --depth_;
#if defined(__GLIBC__)
    if (outermost_) mallopt(M_MXFAST, kDefaultFast);
#endif
  }
  MergeFreesNow(const MergeFreesNow&) = delete;
  MergeFreesNow& operator=(const MergeFreesNow&) = delete;

 private:
  static constexpr int kDefaultFast = 64 * static_cast<int>(sizeof(std::size_t)) / 4;  // glibc's own
  static inline int depth_ = 0;
  bool outermost_;
};
}  // namespace

long long World::PriorityOf(const Component* c) {
  return c ? c->orderPriority_ : std::numeric_limits<long long>::max();
}
long long World::PriorityOfRef(const Ref<Component>& r) { return PriorityOf(r.get()); }

World::World(std::unique_ptr<PrefStore> prefs, WorldSettings settings)
    : prefs_(std::move(prefs)), settings_(settings), random_(settings.seed) {
  KeepSceneMemory();
  static std::uint64_t worlds = 0;
  serial_ = ++worlds;
  persistent_ = std::make_unique<Scene>(*this, "DontDestroyOnLoad");
  CurrentStack().push_back(this);
}

World::~World() {
  building_ = 0;
  const MergeFreesNow merge;
  // No frame runs again, so the update order is dropped whole rather than entry by entry as each
  // component goes: a removal of what was numbered before then looks for no entry. What a destroy step registers
  // from here on joins and leaves the order as ever.
  order_.clear();
  updateList_.clear();
  orderHoles_ = false;
  ++orderChanges_;
  orderDroppedBelow_ = nextSeq_;
  // Destroy steps may create objects in scenes already emptied; go round until all are empty.
  for (int round = 0; round < 8; ++round) {
    bool any = false;
    for (auto it = scenes_loaded_.rbegin(); it != scenes_loaded_.rend(); ++it)
      if (!(*it)->roots_.empty()) {
        any = true;
        TearDownRoots((*it)->roots_);
      }
    if (!persistent_->roots_.empty()) {
      any = true;
      TearDownRoots(persistent_->roots_);
    }
    if (!any) break;
  }
  routines_.clear();
  delayed_.clear();
  scenes_loaded_.clear();
  persistent_.reset();
  // A failure is reported by the store itself, once per run of failures.
  prefs_->Save();
  // Owned services go newest first; a service's own teardown may still look the others up.
  while (!serviceSlots_.empty()) {
    std::shared_ptr<void> owned = std::move(serviceSlots_.back().owned);
    serviceSlots_.pop_back();
    owned.reset();
  }
  auto& stack = CurrentStack();
  stack.erase(std::remove(stack.begin(), stack.end(), this), stack.end());
}

std::string ReadableTypeName(const std::type_info& type) {
  int status = 0;
  char* plain = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string name = status == 0 && plain ? plain : type.name();
  std::free(plain);
  constexpr std::string_view ours = "slammed::";
  if (name.compare(0, ours.size(), ours) == 0) name.erase(0, ours.size());
  return name;
}

MissingServiceError::MissingServiceError(const std::type_info& type)
    : GameError("the world has no service " + ReadableTypeName(type)) {}

World* World::Current() { return CurrentStack().empty() ? nullptr : CurrentStack().back(); }

void World::PutService(const void* key, void* service, std::shared_ptr<void> owned) {
  for (auto& slot : serviceSlots_)
    if (slot.key == key) {
      std::shared_ptr<void> old = std::move(slot.owned);
      slot.service = service;
      slot.owned = std::move(owned);
      return;
    }
  serviceSlots_.push_back({key, service, std::move(owned)});
}

void World::DropService(const void* key) {
  for (auto it = serviceSlots_.begin(); it != serviceSlots_.end(); ++it)
    if (it->key == key) {
      std::shared_ptr<void> owned = std::move(it->owned);
      serviceSlots_.erase(it);
      return;
    }
}

void* World::LookupService(const void* key) const {
  for (const auto& slot : serviceSlots_)
    if (slot.key == key) return slot.service;
  return nullptr;
}

namespace {
// Counts nested guarded callbacks; structural changes asked for inside one are queued.
struct DepthScope {
  int& depth;
  explicit DepthScope(int& d) : depth(d) { ++depth; }
  ~DepthScope() { --depth; }
};
}  // namespace

namespace {
// A component's own errors often open by naming it ("Carro on \"path\": ..."); the logged line
// already names it, so that opening is not repeated.
std::string_view WithoutOwnName(const std::string& path, std::string_view what) {
  // "<Type> on \"<path>\": ", the type being one word.
  const std::string on = " on \"" + path + "\": ";
  const std::size_t at = what.find(on);
  if (at != std::string_view::npos && at > 0 && what.substr(0, at).find(' ') == std::string_view::npos)
    what.remove_prefix(at + on.size());
  return what;
}
}  // namespace

std::string World::Failure(const Component& c, std::string_view step, std::string_view what) const {
  return Describe(c, step) + ": " + std::string(WithoutOwnName(c.owner_->Path(), what));
}

bool World::Guard(std::string_view what, const std::function<void()>& fn) {
  return Guard([what] { return std::string(what); }, fn);
}

bool World::Guard(const std::function<std::string()>& what, const std::function<void()>& fn) {
  try {
    DepthScope depth(callbackDepth_);
    fn();
    return true;
  } catch (const std::exception& e) {
    Log::Error(what() + ": " + e.what());
  } catch (...) {
    Log::Error(what() + ": unknown error");
  }
  return false;
}

// Nothing frees a component while a callback runs (destroys and scene loads wait for the frame's
// end), so `c` is still there when the step has thrown.
bool World::GuardStep(Component& c, std::string_view step, const std::function<void()>& fn) {
  try {
    DepthScope depth(callbackDepth_);
    fn();
    return true;
  } catch (const std::exception& e) {
    Log::Error(Failure(c, step, e.what()));
  } catch (...) {
    Log::Error(Describe(c, step) + ": unknown error");
  }
  return false;
}

std::string World::Describe(const Component& c, std::string_view step) const {
  return std::string(c.TypeName()) + "." + std::string(step) + " on \"" + c.owner_->Path() + "\"";
}

// ---- frame loop ----

void World::Step(double dt) {
  if (InCallback()) throw GameError("World::Step called from inside a frame or callback");
  if (!(dt >= 0) || !std::isfinite(dt)) dt = 0;
  CurrentScope current(this);
  inFrame_ = true;
  unscaledDeltaTime_ = dt;
  deltaTime_ = dt * timeScale_;
  time_ += deltaTime_;
  unscaledTime_ += dt;
  ++frameCount_;

  // Both lists are copied into buffers kept between frames, so a frame allocates nothing for them.
  ticking_.assign(services_.begin(), services_.end());
  for (FrameService* s : ticking_) Guard("platform service", [&] { s->Tick(dt); });
  ticking_.clear();

  running_.swap(posted_);
  for (auto& fn : running_) Guard("platform callback", fn);
  running_.clear();

  RunStarts();
  RunDelayed();
  RunRoutines();
  RunUpdates();
  inFrame_ = false;

  ApplyDestroys();
  if (!deferredLoad_.empty()) {
    std::string name = std::move(deferredLoad_);
    deferredLoad_.clear();
    Guard("scene load", [&] { LoadSceneNow(name); });
  }
  AdvanceLoads();
  prefs_->Save();
}

void World::Run(double seconds, double fps) {
  long long frames = std::llround(seconds * fps);
  for (long long i = 0; i < frames; ++i) Step(1.0 / fps);
}

void World::Post(std::function<void()> fn) { posted_.push_back(std::move(fn)); }

void World::AddFrameService(FrameService* service) { services_.push_back(service); }

void World::RemoveFrameService(FrameService* service) {
  services_.erase(std::remove(services_.begin(), services_.end(), service), services_.end());
}

// ---- lifecycle ----

void World::Register(Component& c) {
  ++searchGeneration_;
  AddToCensus(c);
  c.seq_ = nextSeq_++;
  c.orderPriority_ = c.ExecutionOrder();
  c.startReadsTree_ = c.StartReadsTree();
  if (Building()) {
    // Waits for the build's end, which numbers the new components in scene order first.
    c.inPendingOrder_ = true;
    pendingOrder_.push_back(&c);
    return;
  }
  AddToOrder(c);
}

World::OrderBucket& World::BucketFor(int priority) {
  auto it = std::lower_bound(order_.begin(), order_.end(), priority,
                             [](const OrderBucket& b, int p) { return b.priority < p; });
  if (it == order_.end() || it->priority != priority) it = order_.insert(it, OrderBucket{priority, {}, 0});
  return *it;
}

// What the frame loop asks for ahead of a component's step, kept to what one request may span.
std::uint32_t World::Footprint(const Component& c) {
  return static_cast<std::uint32_t>(std::clamp<std::size_t>(c.UpdateFootprint(), 64, 2048));
}

void World::AddToOrder(Component& c) {
  OrderBucket& b = BucketFor(c.orderPriority_);
  // The newest number goes last; anything else (a renumbered build) is put in its place.
  if (b.entries.empty() || b.entries.back().seq < c.seq_) {
    NotePlace(c, b.entries.size());
    b.entries.push_back({&c, c.seq_, c.on_ && c.started_, c.owner_, Footprint(c)});
  } else {
    auto at = std::upper_bound(b.entries.begin(), b.entries.end(), c.seq_,
                               [](std::uint64_t seq, const OrderEntry& e) { return seq < e.seq; });
    b.entries.insert(at, {&c, c.seq_, c.on_ && c.started_, c.owner_, Footprint(c)});
  }
  c.inOrder_ = true;
  ++orderChanges_;
}

void World::RemoveFromOrder(Component& c) {
  if (c.inPendingOrder_) {
    c.inPendingOrder_ = false;
    auto it = std::find(pendingOrder_.begin(), pendingOrder_.end(), &c);
    if (it != pendingOrder_.end()) pendingOrder_.erase(it);
    return;
  }
  OrderBucket* bucket = nullptr;
  OrderEntry* entry = EntryOf(c, &bucket);
  c.inOrder_ = false;
  if (!entry) return;
  entry->component = nullptr;
  ++orderChanges_;
  ++bucket->holes;
  orderHoles_ = true;
}

World::OrderEntry* World::EntryOf(const Component& c, OrderBucket** bucket) {
  if (!c.inOrder_ || c.seq_ < orderDroppedBelow_) return nullptr;
  OrderBucket& b = BucketFor(c.orderPriority_);
  if (bucket) *bucket = &b;
  // A few entries from the last one found first: a tree's components go one after another.
  constexpr std::size_t kNear = 4;
  for (std::size_t i = b.finger, end = std::min(b.entries.size(), b.finger + kNear); i < end; ++i)
    if (b.entries[i].component == &c) {
      b.finger = i + 1;
      NotePlace(c, i);
      return &b.entries[i];
    }
  // Then where this component was last found: the starts of a load come in enable order, not
  // in the bucket's, and one checked entry costs less than a search's dozen misses.
  if (c.slot_ < orderPlace_.size()) {
    const std::size_t i = orderPlace_[c.slot_];
    if (i < b.entries.size() && b.entries[i].component == &c) {
      b.finger = i + 1;
      return &b.entries[i];
    }
  }
  auto it = std::lower_bound(b.entries.begin(), b.entries.end(), c.seq_,
                             [](const OrderEntry& e, std::uint64_t seq) { return e.seq < seq; });
  if (it == b.entries.end() || it->component != &c) {
    // Numbers being renewed (a build's end) may leave the bucket unsorted for a moment.
    it = std::find_if(b.entries.begin(), b.entries.end(), [&](const OrderEntry& e) { return e.component == &c; });
    if (it == b.entries.end()) return nullptr;
  }
  b.finger = static_cast<std::size_t>(it - b.entries.begin()) + 1;
  NotePlace(c, b.finger - 1);
  return &*it;
}

void World::NotePlace(const Component& c, std::size_t index) {
  if (orderPlace_.size() <= c.slot_) orderPlace_.resize(std::max<std::size_t>(c.slot_ + 1, 2 * orderPlace_.size()));
  orderPlace_[c.slot_] = static_cast<std::uint32_t>(index);
}

void World::NoteUpdating(const Component& c) {
  if (OrderEntry* e = EntryOf(c); e && e->updating != (c.on_ && c.started_)) {
    e->updating = !e->updating;
    ++orderChanges_;
  }
}

void World::SettlePending(bool renumbered) {
  std::vector<Component*> pending;
  pending.swap(pendingOrder_);
  std::sort(pending.begin(), pending.end(), [](const Component* a, const Component* b) {
    return a->orderPriority_ != b->orderPriority_ ? a->orderPriority_ < b->orderPriority_ : a->seq_ < b->seq_;
  });
  for (Component* c : pending) {
    c->inPendingOrder_ = false;
    AddToOrder(*c);
  }
  if (!renumbered) return;
  ++orderChanges_;
  CompactOrder();
  for (OrderBucket& b : order_) {
    for (OrderEntry& e : b.entries) e.seq = e.component->seq_;
    std::sort(b.entries.begin(), b.entries.end(), [](const OrderEntry& x, const OrderEntry& y) { return x.seq < y.seq; });
  }
}

void World::CompactOrder() {
  if (!orderHoles_) return;
  orderHoles_ = false;
  for (OrderBucket& b : order_) {
    if (b.holes == 0) continue;
    std::erase_if(b.entries, [](const OrderEntry& e) { return e.component == nullptr; });
    b.holes = 0;
  }
}

void World::EndBuildQuietly() {
  if (--building_ > 0) return;
  SettlePending(false);
}

void World::Refresh(Component& c) {
  if (!c.Alive()) return;
  GameObject& o = *c.owner_;
  // Routines end when the object is hidden, whatever else happens. Delayed calls do not: they
  // belong to the component and fire on a hidden object too (the car's 10 s animator shutdown
  // must happen even when the car is hidden in the meantime).
  if (!o.ActiveInHierarchy()) StopRoutinesOf(&c);
  // A component or object marked for destruction gets its remaining steps at its teardown.
  if (c.destroyQueued_ || o.destroyQueued_) return;
  if (o.ActiveInHierarchy() && !c.awoken_) RunAwake(c);
  RefreshAfterAwake(c, false);
}

void World::RefreshAfterAwake(Component& c, bool knownShown) {
  if (!c.Alive()) return;
  const GameObject& o = *c.owner_;
  const bool want = (knownShown || o.ActiveInHierarchy()) && c.enabled_;
  if (want && !c.on_) RunEnable(c);
  else if (!want && c.on_) RunDisable(c);
  if (!knownShown && !o.ActiveInHierarchy()) StopRoutinesOf(&c);
}

void World::RefreshShown(Component& c, std::uint64_t shape) {
  // Refresh with its object known to be shown and not queued: the same steps in the same order.
  if (!c.Alive() || c.destroyQueued_) return;
  if (!c.awoken_) RunAwake(c);
  // A creation step that changed a tree leaves the object to be read again.
  RefreshAfterAwake(c, shapeChanges_ == shape);
}

void World::EndBuild(const std::vector<GameObject*>& roots) {
  if (--building_ > 0) return;
  // What was built gets its creation order renumbered in scene order (depth first), so the order
  // within one priority is the scene's, whatever order the template added things in.
  // Everything registered before this build is older than all it registered; an older component
  // renumbered here (moved under a new object) leaves the ordered part unsorted: sort it all then.
  bool older = false;
  // One walk over the built trees numbers each component, puts it in the update order and lists
  // it with its priority for the steps, so the steps' order reaches into no component again.
  // The components this build made wait in pendingOrder_; each keeps its old number in `made`
  // (kOlder for the rest), the order in which it was made.
  constexpr std::uint64_t kOlder = std::numeric_limits<std::uint64_t>::max();
  std::vector<Ref<Component>> steps;
  std::vector<int> prio;
  std::vector<std::uint64_t> made;
  // The steps whose object was hidden or queued for destruction when the walk passed, ascending
  // (mostly none). For the others the refresh needs nothing of the object while no step changes a tree.
  std::vector<std::uint32_t> unshown;
  steps.reserve(pendingOrder_.size());
  prio.reserve(pendingOrder_.size());
  made.reserve(pendingOrder_.size());
  std::size_t reached = 0;  // components of this build the walk reached
  auto visit = [&](GameObject& o, bool objectShown) {
    const bool ready = objectShown && !o.destroyQueued_;
    for (auto& u : o.components_) {
      Component* c = u.get();
      older = older || c->seq_ < firstBornSeq_;
      made.push_back(c->inPendingOrder_ ? c->seq_ : kOlder);
      c->seq_ = nextSeq_++;
      // Numbered in order, so each joins the end of its priority's bucket: no sort needed.
      if (c->inPendingOrder_) {
        c->inPendingOrder_ = false;
        ++reached;
        AddToOrder(*c);
      }
      if (!ready) unshown.push_back(static_cast<std::uint32_t>(steps.size()));
      steps.emplace_back(c);
      prio.push_back(c->orderPriority_);
    }
  };
  const std::uint64_t walkedShape = shapeChanges_;
  std::vector<std::pair<GameObject*, bool>> stack;  // an object and whether it is shown
  for (std::size_t i = 0; i < roots.size(); ++i) {
    // The objects lie scattered over the heap and the build has long left them: ask for the ones
    // a few roots ahead, and for their components once the objects are in, to overlap the misses.
    // Three steps, as each needs the one before in the cache: the object, its list of
    // components, the components.
    // The walk reads an object's lists only.
    if (i + 24 < roots.size()) {
      const GameObject* o = roots[i + 24];
      PrefetchSpan(&o->components_, &o->children_ + 1);
    }
    if (i + 16 < roots.size()) Prefetch(roots[i + 16]->components_.data());
    if (i + 8 < roots.size())
      for (auto& u : roots[i + 8]->components_) PrefetchObject(u.get());
    stack.emplace_back(roots[i], roots[i]->ActiveInHierarchy());
    while (!stack.empty()) {
      const auto [o, objectShown] = stack.back();
      stack.pop_back();
      visit(*o, objectShown);
      for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it)
        stack.emplace_back(it->get(), objectShown && (*it)->activeSelf_);
    }
  }
  // What remains pending was placed outside the built roots (under another object of the scene),
  // kept here with its number. Each pending component is listed once, so when the walk reached as
  // many as are listed, none remains.
  std::vector<std::pair<std::uint64_t, Ref<Component>>> outside;
  if (reached == pendingOrder_.size()) {
    pendingOrder_.clear();
  } else {
    for (Component* c : pendingOrder_)
      if (c->inPendingOrder_) outside.emplace_back(c->seq_, c);
    std::erase_if(pendingOrder_, [](const Component* c) { return !c->inPendingOrder_; });
  }
  SettlePending(older);
  const std::vector<std::uint32_t> order = IndicesByKeys(prio);
  auto index = [&](std::size_t i) { return order.empty() ? i : order[i]; };
  ReserveMore(pendingStart_, steps.size());
  const std::uint64_t buildsBefore = buildsBegun_;
  for (std::size_t i = 0, n = steps.size(); i < n; ++i) {
    if (i + 16 < n) PrefetchObject(steps[index(i + 16)].get());
    // Once a step changed a tree, or for an object not seen shown, the refresh reads the object too.
    if (i + 8 < n && (shapeChanges_ != walkedShape || !unshown.empty()))
      if (const Component* ahead = steps[index(i + 8)].get()) {
        const GameObject* o = ahead->owner_;
        PrefetchSpan(&o->activeSelf_, &o->parent_ + 1);
      }
    const std::size_t k = index(i);
    Component* c = steps[k].get();
    if (!c) continue;
    const bool shown = unshown.empty() || !std::binary_search(unshown.begin(), unshown.end(), k);
    if (shown && shapeChanges_ == walkedShape) RefreshShown(*c, walkedShape);
    else Refresh(*c);
  }
  // Then everything this build made, in the order made, by priority: that gives the components
  // placed outside the roots their steps. For the others it is a second refresh, which finds
  // nothing to do unless a step built something (a build is when a change skips its steps).
  if (outside.empty() && buildsBegun_ == buildsBefore) return;
  for (std::size_t i = 0; i < steps.size(); ++i)
    if (made[i] != kOlder) outside.emplace_back(made[i], steps[i]);
  std::sort(outside.begin(), outside.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Ref<Component>> born;
  born.reserve(outside.size());
  for (auto& [seq, r] : outside) born.push_back(r);
  StableByPriority(born, PriorityOfRef);
  for (auto& r : born)
    if (Component* c = r.get()) Refresh(*c);
}

void World::RefreshSubtree(GameObject& root) {
  // A step run here may show or move objects and so refresh again: one set of buffers per level.
  if (refreshBuffers_.size() <= refreshDepth_) refreshBuffers_.resize(refreshDepth_ + 1);
  RefreshBuffers& b = refreshBuffers_[refreshDepth_];
  ++refreshDepth_;
  struct Leave {
    std::size_t& depth;
    ~Leave() { --depth; }
  } leave{refreshDepth_};
  GameObject* roots[] = {&root};
  Subtrees(roots, 1, b.objects, b.stack);
  // The components in scene order, then by priority keeping that order within one.
  b.components.clear();
  for (GameObject* o : b.objects)
    for (auto& c : o->components_) b.components.push_back(c.get());
  b.prio.clear();
  for (const Component* c : b.components) b.prio.push_back(PriorityOf(c));
  IndicesByKeys(b.prio, b.keys, b.start, b.order);
  b.refs.clear();
  if (b.order.empty()) {
    for (Component* c : b.components) b.refs.emplace_back(c);
  } else {
    for (std::uint32_t i : b.order) b.refs.emplace_back(b.components[i]);
  }
  for (auto& r : b.refs)
    if (Component* c = r.get()) Refresh(*c);
}

void World::RunAwake(Component& c) {
  c.awoken_ = true;
  GuardStep(c, "Awake", [&] { c.Awake(); });
}

void World::RunEnable(Component& c) {
  c.on_ = true;
  if (c.started_) NoteUpdating(c);  // unstarted, it updates in neither state
  GuardStep(c, "OnEnable", [&] { c.OnEnable(); });
  if (c.Alive() && !c.started_) QueueStart(c);
}

void World::RunDisable(Component& c) {
  c.on_ = false;
  if (c.started_) NoteUpdating(c);  // unstarted, it updates in neither state
  GuardStep(c, "OnDisable", [&] { c.OnDisable(); });
}

void World::QueueStart(Component& c) {
  if (c.startQueued_) return;
  c.startQueued_ = true;
  pendingStart_.push_back({&c, c.orderPriority_});
}

void World::RunStarts() {
  // Starts may create components whose starts must also run before their first frame.
  for (int round = 0; round < 64 && !pendingStart_.empty(); ++round) {
    std::vector<PendingStart> batch;
    batch.swap(pendingStart_);
    // By priority, then in the order the components were enabled (scene order at a load); what
    // is gone sorts last.
    StableByPriority(batch, [](const PendingStart& s) -> long long {
      return s.component ? s.priority : std::numeric_limits<long long>::max();
    });
    // The components lie scattered over the heap and were last touched when built, which at a
    // big race is long out of the cache: ask for them, their objects and the trees the heavy
    // starts read some steps ahead.
    TreeAhead trees;
    const std::size_t n = batch.size();
    for (std::size_t i = 0; i < n; ++i) {
      if (i + kStartTreeAhead + kStartPrefetchAhead < n)
        if (const Component* ahead = batch[i + kStartTreeAhead + kStartPrefetchAhead].component.get())
          Prefetch(ahead, 128);
      if (i + kStartTreeAhead < n)
        if (const Component* ahead = batch[i + kStartTreeAhead].component.get(); ahead && ahead->startReadsTree_)
          trees.Add(ahead->owner_);
      if (i + kStartPrefetchAhead < n)
        if (const Component* ahead = batch[i + kStartPrefetchAhead].component.get())
          Prefetch(ahead->owner_, sizeof(GameObject));
      trees.Advance();
      Component* c = batch[i].component.get();
      if (!c) continue;
      c->startQueued_ = false;
      if (!c->on_ || c->started_) continue;
      c->started_ = true;
      NoteUpdating(*c);
      GuardStep(*c, "Start", [&] { c->Start(); });
    }
  }
}

void World::RunUpdates() {
  // The list is kept between frames and built again only when the order changed since: the
  // order also holds every component that does not update now (those of hidden objects, never
  // started), many times more than those that do.
  if (listOrderChanges_ != orderChanges_) {
    CompactOrder();
    updateList_.clear();
    // The entries know which of their components update, so this walk touches no component.
    for (const OrderBucket& b : order_)
      for (const OrderEntry& e : b.entries) {
        assert(e.updating == (e.component->on_ && e.component->started_));
        if (e.updating) updateList_.push_back({e.component, e.owner, e.footprint});
      }
    listOrderChanges_ = orderChanges_;
  }
  for (std::size_t i = 0, n = updateList_.size(); i < n; ++i) {
    // The components and their objects lie scattered over the heap: asking for the memory of
    // the ones a few steps ahead overlaps their cache misses with the current one's work.
    // The entry names the object too, so neither request waits for the other's memory.
    if (i + kUpdatePrefetchAhead < n) {
      const UpdateItem& ahead = updateList_[i + kUpdatePrefetchAhead];
      Prefetch(ahead.component, ahead.footprint);
      Prefetch(ahead.owner, sizeof(GameObject));
    }
    Component* c = updateList_[i].component;
    if (!c->Alive() || !c->on_ || !c->started_) continue;
    try {
      c->Update();
      // Most components have no per-frame step; once seen, they leave the list for good.
      if (c->noUpdate_) RemoveFromOrder(*c);
    } catch (const std::exception& e) {
      Log::Error(Failure(*c, "Update", e.what()));
    } catch (...) {
      Log::Error(Describe(*c, "Update") + ": unknown error");
    }
  }
}

// ---- delayed calls ----

void World::ScheduleInvoke(Component& c, std::string_view name, double delay) {
  delayed_.push_back({Ref<Component>(&c), std::string(name), time_ + std::max(0.0, delay), nextInvoke_++});
}

void World::RunDelayed() {
  std::vector<Delayed> due;
  auto keep = std::partition(delayed_.begin(), delayed_.end(),
                             [&](const Delayed& d) { return !(d.target && d.due <= time_ + kTimeEpsilon); });
  std::move(keep, delayed_.end(), std::back_inserter(due));
  delayed_.erase(keep, delayed_.end());
  // Calls of destroyed components are dropped with them.
  delayed_.erase(std::remove_if(delayed_.begin(), delayed_.end(), [](const Delayed& d) { return !d.target; }),
                 delayed_.end());
  std::sort(due.begin(), due.end(), [](const Delayed& a, const Delayed& b) {
    return a.due != b.due ? a.due < b.due : a.order < b.order;
  });
  for (auto& d : due) {
    Component* c = d.target.get();
    if (!c) continue;
    GuardStep(*c, d.name, [&] { Registry::Global().Call(*c, d.name, std::monostate{}); });
  }
}

void World::CancelInvokesOf(const Component* c) {
  delayed_.erase(std::remove_if(delayed_.begin(), delayed_.end(), [&](const Delayed& d) { return d.target.get() == c; }),
                 delayed_.end());
}

// ---- routines ----

void World::AddRoutine(Component& c, Routine r) {
  if (r.Done()) return;
  if (!c.Alive() || !c.owner_->ActiveInHierarchy()) {
    Log::Error(Describe(c, "StartRoutine") + ": the object is hidden, so the routine does not start");
    return;
  }
  r.handle().promise().world = this;
  auto slot = std::make_unique<RoutineSlot>();
  slot->owner = &c;
  slot->ownerRaw = &c;
  slot->routine = std::move(r);
  RoutineSlot& ref = *slot;
  ++c.routineCount_;
  routines_.push_back(std::move(slot));
  ResumeRoutine(ref);
}

void World::ResumeRoutine(RoutineSlot& slot) {
  auto h = slot.routine.handle();
  auto& promise = h.promise();
  promise.wait = {};
  // A step may start another routine, which runs its first step inside this one.
  RoutineSlot* outer = std::exchange(runningRoutine_, &slot);
  {
    DepthScope depth(callbackDepth_);
    h.resume();
  }
  runningRoutine_ = outer;
  if (promise.error) {
    try {
      std::rethrow_exception(promise.error);
    } catch (const std::exception& e) {
      Log::Error(slot.owner ? Failure(*slot.owner, "routine", e.what()) : std::string("routine: ") + e.what());
    } catch (...) {
      Log::Error("routine: unknown error");
    }
    slot.stopped = true;
  }
  if (h.done()) slot.stopped = true;
  if (slot.stopped) slot.routine.Reset();
}

void World::RunRoutines() {
  std::size_t n = routines_.size();
  for (std::size_t i = 0; i < n; ++i) {
    RoutineSlot& slot = *routines_[i];
    if (slot.stopped || !slot.owner) {
      slot.stopped = true;
      slot.routine.Reset();
      continue;
    }
    const RoutineWait& w = slot.routine.handle().promise().wait;
    if (w.frameSuspended >= frameCount_) continue;  // started or resumed this frame
    bool due = w.kind == RoutineWait::Kind::NextFrame ||
               (w.kind == RoutineWait::Kind::Seconds && w.wakeAt <= time_ + kTimeEpsilon);
    if (due) ResumeRoutine(slot);
  }
  std::erase_if(routines_, [](const std::unique_ptr<RoutineSlot>& s) {
    if (!s->stopped) return false;
    if (Component* owner = s->owner.get()) --owner->routineCount_;
    return true;
  });
}

void World::StopRoutinesOf(const Component* c) {
  if (c->routineCount_ == 0) return;  // most components never start one: no walk over every slot
  for (auto& s : routines_) {
    if (s->ownerRaw != c || s->stopped) continue;
    s->stopped = true;
    // A routine that stops itself (its step hid its own object) is freed once it has suspended.
    if (s.get() != runningRoutine_) s->routine.Reset();
  }
}

void WaitForSeconds::await_suspend(Routine::Handle h) const noexcept {
  World* w = h.promise().world;
  h.promise().wait = {RoutineWait::Kind::Seconds, (w ? w->time_ : 0) + seconds, w ? w->frameCount_ : 0};
}

void NextFrame::await_suspend(Routine::Handle h) const noexcept {
  World* w = h.promise().world;
  h.promise().wait = {RoutineWait::Kind::NextFrame, 0, w ? w->frameCount_ : 0};
}

// ---- destruction ----

void World::Destroy(GameObject& object) {
  if (object.destroyQueued_) return;
  object.destroyQueued_ = true;
  ++shapeChanges_;
  destroyObjects_.emplace_back(&object);
}

void World::Destroy(Component& component) {
  if (component.destroyQueued_) return;
  component.destroyQueued_ = true;
  destroyComponents_.emplace_back(&component);
}

void World::ApplyDestroys() {
  for (int round = 0; round < 64 && (!destroyObjects_.empty() || !destroyComponents_.empty()); ++round) {
    std::vector<Ref<Component>> comps;
    comps.swap(destroyComponents_);
    for (auto& r : comps)
      if (Component* c = r.get()) DestroyComponentNow(*c);
    std::vector<Ref<GameObject>> objs;
    objs.swap(destroyObjects_);
    for (auto& r : objs)
      if (GameObject* o = r.get()) DestroyNow(*o);
  }
}

void World::Unregister(Component& c) {
  RemoveFromCensus(c);
  RemoveFromOrder(c);
  StopRoutinesOf(&c);
  c.Kill();
}

void World::DestroyComponentNow(Component& c) {
  if (c.on_) RunDisable(c);
  if (c.awoken_) Guard(Describe(c, "OnDestroy"), [&] { c.OnDestroy(); });
  Unregister(c);
  GameObject& owner = *c.owner_;
  auto& list = owner.components_;
  auto it = std::find_if(list.begin(), list.end(), [&](auto& u) { return u.get() == &c; });
  if (it != list.end()) list.erase(it);
  ++owner.componentsVersion_;
}


void World::TearDown(GameObject& root) {
  // Disable and destroy steps may add components or children to what is going away; those get
  // their own round, and whatever is still left after that is unregistered without steps. When
  // the steps changed no tree, the objects walked are all there is: nothing is walked again.
  std::vector<GameObject*> objects;
  GameObject* roots[] = {&root};
  std::vector<Ref<Component>> comps;
  for (int round = 0; round < 8; ++round) {
    Subtrees(roots, 1, objects);
    comps.clear();
    for (std::size_t i = 0, n = objects.size(); i < n; ++i) {
      // The walk brought the objects in; ask for their lists of components, then the components.
      if (i + 8 < n) Prefetch(objects[i + 8]->components_.data());
      if (i + 4 < n)
        for (auto& u : objects[i + 4]->components_) Prefetch(u.get(), sizeof(Component));
      GameObject* o = objects[i];
      o->destroyQueued_ = true;
      ++shapeChanges_;
      for (auto& c : o->components_)
        if (c->Alive()) comps.emplace_back(c.get());
    }
    if (comps.empty()) break;
    const std::uint64_t mark = TreeMark();
    for (auto& r : comps)
      if (Component* c = r.get(); c && c->on_) RunDisable(*c);
    for (auto& r : comps)
      if (Component* c = r.get(); c && c->awoken_) GuardStep(*c, "OnDestroy", [&] { c->OnDestroy(); });
    for (auto& r : comps)
      if (Component* c = r.get()) Unregister(*c);
    if (TreeMark() == mark) break;
    objects.clear();
  }
  if (objects.empty()) {
    Sweep(root);
    return;
  }
  for (GameObject* o : objects) o->Kill();
}

void World::Sweep(GameObject& root) {
  for (GameObject* o : Subtree(root)) {
    for (auto& c : o->components_)
      if (c->Alive()) Unregister(*c);
    o->destroyQueued_ = true;
    ++shapeChanges_;
    o->Kill();
  }
}

void World::TearDownRoots(std::vector<std::unique_ptr<GameObject>>& roots) {
  struct Scope {
    World& world;
    ~Scope() {
      if (--world.tearingDown_ == 0) world.CompactCensus();
    }
  } scope{*this};
  ++tearingDown_;
  for (int round = 0; round < 8 && !roots.empty(); ++round) {
    std::vector<std::unique_ptr<GameObject>> batch;
    batch.swap(roots);
    const std::uint64_t mark = TreeMark();
    for (auto& r : batch) TearDown(*r);
    // A step may have moved objects between the trees; nothing is freed while registered.
    if (TreeMark() != mark)
      for (auto& r : batch) Sweep(*r);
  }
  for (auto& r : roots) Sweep(*r);
  roots.clear();
}

void World::DestroyNow(GameObject& object) {
  TearDown(object);
  auto& from = object.parent_ ? object.parent_->children_ : object.scene_->roots_;
  auto it = std::find_if(from.begin(), from.end(), [&](auto& u) { return u.get() == &object; });
  if (it != from.end()) from.erase(it);
}

// ---- scenes ----

Scene* World::ActiveScene() const { return scenes_loaded_.empty() ? nullptr : scenes_loaded_.back().get(); }

std::vector<Scene*> World::LoadedScenes() const {
  std::vector<Scene*> out;
  for (auto& s : scenes_loaded_) out.push_back(s.get());
  out.push_back(persistent_.get());
  return out;
}

void World::UnloadScene(Scene& scene) { TearDownRoots(scene.roots_); }

Scene& World::CreateScene(const std::string& name) {
  scenes_loaded_.push_back(std::make_unique<Scene>(*this, name));
  return *scenes_loaded_.back();
}

Scene& World::LoadScene(const std::string& name) {
  if (!scenes_.Find(name)) throw ContentError("no scene named \"" + name + "\"");
  if (InCallback() || Building()) {
    // Structural changes asked for inside a frame or a callback wait for the frame's end.
    deferredLoad_ = name;
    return ActiveScene() ? *ActiveScene() : *persistent_;
  }
  return LoadSceneNow(name);
}

Scene& World::LoadSceneNow(const std::string& name) {
  const SceneTemplate* tmpl = scenes_.Find(name);
  if (!tmpl) throw ContentError("no scene named \"" + name + "\"");
  {
    const MergeFreesNow merge;
    for (auto& s : scenes_loaded_) UnloadScene(*s);
    scenes_loaded_.clear();
  }
  Scene& scene = CreateScene(name);
  BeginBuild();
  try {
    tmpl->Build(scene);
  } catch (...) {
    EndBuildQuietly();
    UnloadScene(scene);
    throw;
  }
  std::vector<GameObject*> roots;
  for (auto& r : scene.roots_) roots.push_back(r.get());
  EndBuild(roots);
  return scene;
}

void World::BuildDetached(const std::string& sceneName, const std::function<void(Scene&)>& fn) {
  Scene scratch(*this, sceneName);
  BeginBuild();
  try {
    fn(scratch);
  } catch (...) {
    EndBuildQuietly();
    UnloadScene(scratch);
    throw;
  }
  EndBuildQuietly();
  UnloadScene(scratch);
}

std::shared_ptr<const SceneLoad> World::LoadSceneAsync(const std::string& name) {
  if (!scenes_.Find(name)) throw ContentError("no scene named \"" + name + "\"");
  auto load = std::make_shared<SceneLoad>();
  load->name_ = name;
  loads_.push_back(load);
  return load;
}

void World::AdvanceLoads() {
  const int frames = std::max(1, settings_.sceneLoadFrames);
  std::vector<std::shared_ptr<SceneLoad>> loads = loads_;
  for (auto& l : loads) {
    if (l->done_) continue;
    if (l->framesLoaded_ < frames) {
      // Counted in frames, so progress reaches exactly 0.9 after sceneLoadFrames frames.
      ++l->framesLoaded_;
      l->progress_ = l->framesLoaded_ == frames ? 0.9f : static_cast<float>(0.9 * l->framesLoaded_ / frames);
      continue;
    }
    // One scene replacement per frame; the load reports done once the new scene is in.
    Guard("scene load", [&] { LoadSceneNow(l->name_); });
    l->progress_ = 1.0f;
    l->done_ = true;
    break;
  }
  loads_.erase(std::remove_if(loads_.begin(), loads_.end(), [](auto& l) { return l->done_; }), loads_.end());
}

void World::DontDestroyOnLoad(GameObject& object) {
  ++searchGeneration_;  // its place in the search order changes
  GameObject* root = &object;
  while (root->parent_) root = root->parent_;
  Scene* from = root->scene_;
  if (from == persistent_.get()) return;
  auto it = std::find_if(from->roots_.begin(), from->roots_.end(), [&](auto& u) { return u.get() == root; });
  if (it == from->roots_.end()) return;
  std::unique_ptr<GameObject> moved = std::move(*it);
  from->roots_.erase(it);
  std::vector<GameObject*> stack{moved.get()};
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    o->scene_ = persistent_.get();
    for (auto& c : o->children_) stack.push_back(c.get());
  }
  persistent_->roots_.push_back(std::move(moved));
}

// ---- objects ----

GameObject& World::CreateObject(std::string name) {
  Scene* s = ActiveScene();
  if (!s) s = &CreateScene("Untitled");
  return s->CreateObject(std::move(name));
}

GameObject& World::Instantiate(const ObjectTemplate& tmpl, GameObject* parent) {
  Scene* s = parent ? &parent->GetScene() : ActiveScene();
  if (!s) s = &CreateScene("Untitled");
  auto& list = parent ? parent->children_ : s->roots_;
  const std::size_t before = list.size();
  BeginBuild();
  GameObject* built = nullptr;
  try {
    built = &tmpl.Build(*s, parent);
  } catch (...) {
    // What the template added so far goes away unseen: none of it got a step yet.
    std::vector<std::unique_ptr<GameObject>> partial;
    if (list.size() > before) {
      partial.assign(std::make_move_iterator(list.begin() + static_cast<std::ptrdiff_t>(before)),
                     std::make_move_iterator(list.end()));
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(before), list.end());
    }
    EndBuildQuietly();
    TearDownRoots(partial);
    throw;
  }
  // Nested inside a scene load or another copy, the outer build runs the steps when it ends.
  EndBuild({built});
  return *built;
}

GameObject& World::Instantiate(const std::string& resourcePath, GameObject* parent) {
  const ObjectTemplate* t = resources_.Find(resourcePath);
  if (!t) throw ContentError("no resource at \"" + resourcePath + "\"");
  return Instantiate(*t, parent);
}

// ---- the census ----

void World::AddToCensus(Component& c) {
  const std::type_info* type = &typeid(c);
  auto [it, added] = censusByType_.try_emplace(type, static_cast<std::uint32_t>(census_.size()));
  if (added) census_.push_back({type, {}});
  CensusEntry& e = census_[it->second];
  c.censusType_ = it->second;
  if (censusPlace_.size() <= c.slot_) censusPlace_.resize(std::max<std::size_t>(c.slot_ + 1, 2 * censusPlace_.size()));
  censusPlace_[c.slot_] = static_cast<std::uint32_t>(e.live.size());
  e.live.push_back({&c, c.slot_});
}

void World::RemoveFromCensus(Component& c) {
  if (c.censusType_ == Component::kNoCensus) return;
  CensusEntry& e = census_[c.censusType_];
  const std::uint32_t place = censusPlace_[c.slot_];
  c.censusType_ = Component::kNoCensus;
  if (tearingDown_ > 0) {
    // Only marked: the last member, which would move into the place, lies in a tree torn down
    // much later, far from what the teardown has in the cache. The outermost teardown's end
    // drops the marked places of every list at once.
    e.live[place].component = nullptr;
    ++e.dead;
    censusDead_ = true;
    return;
  }
  const CensusMember last = e.live.back();
  e.live[place] = last;
  censusPlace_[last.life] = place;
  e.live.pop_back();
}

void World::CompactCensus() {
  if (!censusDead_) return;
  censusDead_ = false;
  for (CensusEntry& e : census_) {
    if (e.dead == 0) continue;
    e.dead = 0;
    std::size_t kept = 0;
    for (const CensusMember& m : e.live) {
      if (!m.component) continue;
      censusPlace_[m.life] = static_cast<std::uint32_t>(kept);
      e.live[kept++] = m;
    }
    e.live.resize(kept);
  }
}

// A live member of the list, or nullptr. Marked places sit in the lists only while roots are
// torn down.
Component* World::FirstLive(const CensusEntry& e) {
  if (e.live.size() == e.dead) return nullptr;
  for (const CensusMember& m : e.live)
    if (m.component) return m.component;
  return nullptr;
}

std::size_t World::LiveOfType(const void* key, bool (*isA)(Component&), Component*& one) const {
  TypeMatch& m = typeMatches_[key];
  // Entries are decided once, on a live component of theirs (all of one exact type answer alike).
  auto decide = [&](std::uint32_t entry) {
    Component* member = FirstLive(census_[entry]);
    if (!member) return false;
    if (isA(*member)) m.matching.push_back(entry);
    return true;
  };
  std::erase_if(m.undecided, decide);
  for (; m.entriesSeen < census_.size(); ++m.entriesSeen) {
    const auto entry = static_cast<std::uint32_t>(m.entriesSeen);
    if (!decide(entry)) m.undecided.push_back(entry);
  }
  std::size_t count = 0;
  one = nullptr;
  for (std::uint32_t entry : m.matching) {
    const CensusEntry& e = census_[entry];
    const std::size_t alive = e.live.size() - e.dead;
    // While roots are torn down the caller walks the scenes rather than trusting `one`.
    if (alive > 0 && !one && e.dead == 0) one = e.live.front().component;
    count += alive;
  }
  return count;
}

bool World::Searchable(const Component& c) const {
  if (!c.Alive() || c.destroyQueued_) return false;
  const GameObject* o = c.owner_;
  for (;; o = o->parent_) {
    if (!o->activeSelf_ || o->destroyQueued_) return false;
    if (!o->parent_) break;
  }
  const Scene* scene = o->scene_;
  if (scene == persistent_.get()) return true;
  for (const auto& s : scenes_loaded_)
    if (s.get() == scene) return true;
  return false;
}

void World::ForEachActiveComponent(const std::function<bool(Component&)>& fn) const {
  // One stack per nesting level (a callback may walk again), kept between calls.
  if (walkStacks_.size() <= walkDepth_) walkStacks_.resize(walkDepth_ + 1);
  std::vector<GameObject*>& stack = walkStacks_[walkDepth_];
  stack.clear();
  ++walkDepth_;
  struct Leave {
    std::size_t& depth;
    ~Leave() { --depth; }
  } leave{walkDepth_};
  const std::size_t sceneCount = scenes_loaded_.size() + 1;
  for (std::size_t i = 0; i < sceneCount; ++i) {
    const Scene* s = i < scenes_loaded_.size() ? scenes_loaded_[i].get() : persistent_.get();
    for (auto it = s->roots_.rbegin(); it != s->roots_.rend(); ++it) stack.push_back(it->get());
    while (!stack.empty()) {
      GameObject* o = stack.back();
      stack.pop_back();
      if (!o->activeSelf_ || o->destroyQueued_) continue;
      for (auto& c : o->components_)
        if (c->Alive() && !c->destroyQueued_ && !fn(*c)) return;
      for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(it->get());
    }
  }
}

// ---- Component ----

World& Component::world() const { return owner_->GetWorld(); }

void Component::Update() { noUpdate_ = true; }

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (!world().Building()) world().Refresh(*this);
}

void Component::Invoke(std::string_view name, double delay) { world().ScheduleInvoke(*this, name, delay); }

void Component::StartRoutine(Routine routine) { world().AddRoutine(*this, std::move(routine)); }

void Component::StopAllRoutines() { world().StopRoutinesOf(this); }

std::string_view Component::TypeName() const {
  if (const TypeInfo* t = Registry::Global().FindFor(*this)) return t->name;
  return "Component";
}

}  // namespace slammed
