#pragma once
// Handles: references that know when their target is gone.
//
// Every GameObject and Component owns a small shared "life" block. A handle keeps
// the block, not the object, so it can outlive its target: once the target is
// destroyed (including by a scene load) the handle reads as missing. Calling
// through a missing handle throws MissingReference, which the steps that drop
// errors catch; nothing else does.

#include <memory>
#include <stdexcept>
#include <string>

namespace engine {

class Object;

struct MissingReference : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct IndexOutOfRange : std::out_of_range {
  using std::out_of_range::out_of_range;
};

struct Life {
  Object* target = nullptr;  // null once destroyed
};

// Base of everything a handle can point at.
class Object {
 public:
  Object() : life_(std::make_shared<Life>(Life{this})) {}
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() { life_->target = nullptr; }

  const std::shared_ptr<Life>& life() const { return life_; }
  bool destroyed() const { return life_->target == nullptr; }

 protected:
  void markDestroyed() { life_->target = nullptr; }

 private:
  std::shared_ptr<Life> life_;
};

template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(std::nullptr_t) {}
  Handle(T* target) {  // NOLINT: implicit by design, handles are assigned from pointers
    if (target) life_ = static_cast<const Object*>(target)->life();
  }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Handle(const Handle<U>& other) : life_(other.lifeBlock()) {}

  // The target, or null when it is unset or destroyed.
  T* get() const { return life_ && life_->target ? static_cast<T*>(life_->target) : nullptr; }
  explicit operator bool() const { return get() != nullptr; }
  bool missing() const { return get() == nullptr; }

  // The target; throws MissingReference when it is unset or destroyed.
  T& operator*() const { return require(); }
  T* operator->() const { return &require(); }
  T& require() const {
    T* t = get();
    if (!t) throw MissingReference(life_ ? "reference to a destroyed object" : "reference not set");
    return *t;
  }

  bool operator==(const Handle& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }

  const std::shared_ptr<Life>& lifeBlock() const { return life_; }

 private:
  std::shared_ptr<Life> life_;
};

// Bounds-checked element access for arrays wired in scenes and indices read from storage.
template <class Vec>
auto& at(Vec& v, long long i) {
  if (i < 0 || static_cast<unsigned long long>(i) >= v.size())
    throw IndexOutOfRange("index " + std::to_string(i) + " out of range (size " + std::to_string(v.size()) + ")");
  return v[static_cast<size_t>(i)];
}

}  // namespace engine
