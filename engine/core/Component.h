#pragma once
// Components: the behaviour attached to a GameObject.
//
// The engine calls a component's lifecycle callbacks as the frame order in
// Engine.h describes. A component joins a callback list only if its class
// overrides that callback, so empty callbacks cost nothing per frame.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "engine/core/Handle.h"
#include "engine/time/Routine.h"

namespace engine {

class Collider;
struct Collision;
class Engine;
class GameObject;
class Transform;
struct TypeInfo;

// Which callbacks a component class overrides.
enum Callback : unsigned {
  kUpdate = 1u << 0,
  kLateUpdate = 1u << 1,
  kFixedUpdate = 1u << 2,
  kTriggerEvents = 1u << 3,    // any of onTriggerEnter/Stay/Exit
  kCollisionEvents = 1u << 4,  // any of onCollisionEnter/Stay/Exit
};

class Component : public Object {
 public:
  Component() = default;
  ~Component() override = default;

  // Lifecycle.
  virtual void awake() {}      // creation: once, when the object is first active
  virtual void onEnable() {}   // each time the component becomes enabled on an active object
  virtual void onDisable() {}  // each time that stops
  virtual void start() {}      // once, before the first per-frame call
  virtual void update() {}     // per frame
  virtual void lateUpdate() {} // per frame, after every update
  virtual void fixedUpdate() {}  // per fixed step
  virtual void onDestroy() {}  // when destroyed, if it was created

  // Physics and pointer events.
  virtual void onTriggerEnter(Collider& other) {}
  virtual void onTriggerStay(Collider& other) {}
  virtual void onTriggerExit(Collider& other) {}
  virtual void onCollisionEnter(const Collision& c) {}
  virtual void onCollisionStay(const Collision& c) {}
  virtual void onCollisionExit(const Collision& c) {}
  virtual void onPointerEnter() {}
  virtual void onPointerExit() {}

  bool enabled() const { return enabled_; }
  void setEnabled(bool on);
  // Enabled and on an object that is active in the hierarchy.
  bool isActiveAndEnabled() const { return live_; }
  // Whether the component's class overrides any of the callbacks in `mask`.
  bool overrides(unsigned mask) const { return (callbacks_ & mask) != 0; }
  // Destroy was asked for (it takes effect at the end of the frame).
  bool destroyRequested() const { return destroyRequested_ || dead_; }

  GameObject& gameObject() const { return *object_; }
  Transform& transform() const;
  Engine& engine() const;

  template <class T> T* getComponent() const;
  template <class T> T* getComponentInParent() const;
  template <class T> T* getComponentInChildren(bool includeInactive = false) const;

  // Delayed calls of a registered method of this component, in game time.
  // Several pending calls of one name are allowed. They keep running while the
  // object is inactive and are dropped when the component is destroyed.
  void invoke(const std::string& method, float seconds);
  void cancelInvoke(const std::string& method);
  void cancelInvoke();
  bool isInvoking(const std::string& method) const;
  bool isInvoking() const;
  // The same by member pointer, so the compiler checks the method exists and
  // takes no argument: `invoke(&Lamp::blink, 2)`. The method must be
  // registered for this component's type (std::invalid_argument otherwise).
  template <class C> void invoke(void (C::*method)(), float seconds) { invoke(methodName(method), seconds); }
  template <class C> void cancelInvoke(void (C::*method)()) { cancelInvoke(methodName(method)); }
  template <class C> bool isInvoking(void (C::*method)()) const { return isInvoking(methodName(method)); }

  RoutineHandle startRoutine(Routine routine);
  void stopRoutine(RoutineHandle handle);
  void stopAllRoutines();

  const TypeInfo* typeInfo() const { return type_; }
  std::string typeName() const;

 private:
  // The name this component's type registered the member under; throws
  // std::invalid_argument when it registered none.
  template <class C> const std::string& methodName(void (C::*method)()) const {
    static_assert(std::is_base_of_v<Component, C>, "a method of a component");
    static_assert(sizeof(method) <= kMemberKeySize);
    unsigned char bytes[kMemberKeySize] = {};
    std::memcpy(bytes, &method, sizeof(method));
    return registeredName(typeid(method), bytes);
  }
  static constexpr std::size_t kMemberKeySize = 2 * sizeof(void*);
  const std::string& registeredName(const std::type_info& pointerType, const unsigned char* bytes) const;

  friend class Engine;
  friend class GameObject;
  friend class Scheduler;

  GameObject* object_ = nullptr;
  const TypeInfo* type_ = nullptr;
  unsigned callbacks_ = 0;
  bool enabled_ = true;
  bool live_ = false;     // enabled and active in hierarchy, not destroyed
  bool awoken_ = false;
  bool started_ = false;
  bool startQueued_ = false;
  bool dead_ = false;     // destroyed: gets no further calls
  bool destroyRequested_ = false;
  std::int32_t invokesPending_ = 0;
  std::int32_t routinesRunning_ = 0;
};

// The callbacks a class overrides, found at compile time: naming an inherited
// member through a derived class still gives the base class's member type.
template <class T>
constexpr unsigned callbackMaskOf() {
  unsigned m = 0;
  if constexpr (!std::is_same_v<decltype(&T::update), void (Component::*)()>) m |= kUpdate;
  if constexpr (!std::is_same_v<decltype(&T::lateUpdate), void (Component::*)()>) m |= kLateUpdate;
  if constexpr (!std::is_same_v<decltype(&T::fixedUpdate), void (Component::*)()>) m |= kFixedUpdate;
  using Trigger = void (Component::*)(Collider&);
  if constexpr (!std::is_same_v<decltype(&T::onTriggerEnter), Trigger> ||
                !std::is_same_v<decltype(&T::onTriggerStay), Trigger> ||
                !std::is_same_v<decltype(&T::onTriggerExit), Trigger>)
    m |= kTriggerEvents;
  using Hit = void (Component::*)(const Collision&);
  if constexpr (!std::is_same_v<decltype(&T::onCollisionEnter), Hit> ||
                !std::is_same_v<decltype(&T::onCollisionStay), Hit> ||
                !std::is_same_v<decltype(&T::onCollisionExit), Hit>)
    m |= kCollisionEvents;
  return m;
}

}  // namespace engine
