// Component: the base of every behaviour attached to a scene object, with its lifecycle steps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/engine/ref.h"
#include "platform/engine/routine.h"

namespace slammed {

class GameObject;
class World;
class Collider;

class Component : public Object {
 public:
  ~Component() override = default;

  GameObject& gameObject() const { return *owner_; }
  World& world() const;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled and its object active in the hierarchy (the state in which steps reach it).
  bool IsActiveAndEnabled() const { return on_; }

  // Start-up priority: among components present at a scene load, lower runs first.
  virtual int ExecutionOrder() const { return 0; }

  // Schedules the handler registered under `name` for this component's type, `delay` seconds of
  // game time from now; it runs in the first frame whose game time reaches that. Owned by the
  // component: dropped when the component is destroyed or its object hidden.
  void Invoke(std::string_view name, double delay);
  // Starts a routine at once; it runs up to its first wait. Stops with the component, and when
  // its object is hidden. On a hidden object it does not start (an error line is logged).
  void StartRoutine(Routine routine);
  void StopAllRoutines();

  template <class T>
  T* GetComponent() const;

  // Lifecycle steps; override what you use. The world calls them inside its error boundary.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  // The base step does nothing, and the world then stops calling it: an override never calls it.
  virtual void Update();
  // How many bytes from the component's start its Update reads: the frame loop asks for them a
  // few steps early. Taken once, when the component joins the update order.
  virtual std::size_t UpdateFootprint() const { return 256; }
  // True when Start reads much of the tree under its object (a car's start reaches every wheel,
  // engine note and paint of the car): the world then asks for that tree's memory a few start
  // steps early. Taken once, at registration.
  virtual bool StartReadsTree() const { return false; }
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnTriggerEnter(Collider& /*other*/) {}

  // A readable name of the component's type, from the registry when it is registered.
  std::string_view TypeName() const;

 private:
  friend class World;
  friend class GameObject;

  GameObject* owner_ = nullptr;
  std::uint64_t seq_ = 0;     // creation order, the tie-break within one priority
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool on_ = false;           // enable step delivered and no disable since
  bool startQueued_ = false;
  bool destroyQueued_ = false;
  bool inOrder_ = false;       // in the world's update order
  bool inPendingOrder_ = false;  // registered while building, waiting to join the update order
  int orderPriority_ = 0;      // ExecutionOrder() as it was at registration
  int routineCount_ = 0;       // routine slots the world holds for this component
  bool noUpdate_ = false;      // its Update is the base one: off the per-frame list
  bool startReadsTree_ = false;  // StartReadsTree() as it was at registration
  std::uint32_t censusType_ = kNoCensus;  // the world's list of live components of its exact type
  static constexpr std::uint32_t kNoCensus = 0xffffffffu;
};

}  // namespace slammed
