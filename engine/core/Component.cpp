/*
 * The part of a component that needs the engine: it forwards to the object that owns it, and to
 * the scheduler for delayed calls and routines. Methods are found through type_, the registered
 * description, so by-name calls reach only registered methods, and without a type every such
 * lookup fails.
 */
#include "engine/core/Component.h"

#include <stdexcept>

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"

namespace engine {

void Component::setEnabled(bool on) {
  // Setting the same value again stops here, so the engine hears of real changes only.
  if (enabled_ == on) return;
  enabled_ = on;
  object_->engine().enabledChanged(*this);
}

Transform& Component::transform() const { return object_->transform(); }
Engine& Component::engine() const { return object_->engine(); }

std::string Component::typeName() const { return type_ ? type_->name : std::string("component"); }

void Component::invoke(const std::string& method, float seconds) {
  const MethodInfo* m = type_ ? type_->method(method) : nullptr;
  if (!m || m->arg != MethodArg::Kind::None)
    throw std::invalid_argument("no method '" + method + "' without arguments on " + typeName());
  // Tested after the name, so a wrong method name throws even on a dead component, while a correct
  // one is quietly ignored.
  if (dead_) return;
  engine().scheduler().invoke(*this, *m, toMicros(seconds));
}

// Turns a member pointer into its registered name by comparing the pointer's type and raw bytes
// with the registration. The caller must supply kMemberKeySize readable bytes.
const std::string& Component::registeredName(const std::type_info& pointerType, const unsigned char* bytes) const {
  MemberKey key;
  static_assert(sizeof(key.bytes) == kMemberKeySize);
  key.type = pointerType;
  std::memcpy(key.bytes.data(), bytes, kMemberKeySize);
  const MethodInfo* m = type_ ? type_->method(key) : nullptr;
  if (!m) throw std::invalid_argument("a method of " + typeName() + " that its registration does not list");
  return m->name;
}

void Component::cancelInvoke(const std::string& method) {
  // The overload without a name passes "" to the scheduler, so an empty name is held back here and
  // cancels nothing.
  if (!method.empty()) engine().scheduler().cancelInvoke(*this, method);
}
void Component::cancelInvoke() { engine().scheduler().cancelInvoke(*this, ""); }
bool Component::isInvoking(const std::string& method) const {
  return !method.empty() && engine().scheduler().isInvoking(*this, method);
}
bool Component::isInvoking() const { return engine().scheduler().isInvoking(*this, ""); }

RoutineHandle Component::startRoutine(Routine routine) {
  if (dead_ || !object_->activeInHierarchy()) {
    engine().log().error("a routine of " + typeName() + " on '" + object_->path() +
                         "' was not started: the object is inactive");
    // The caller gets an empty handle and a log line, not an exception.
    return {};
  }
  return engine().scheduler().start(*this, std::move(routine));
}
void Component::stopRoutine(RoutineHandle h) { engine().scheduler().stop(h); }
void Component::stopAllRoutines() { engine().scheduler().stopAll(*this); }

}  // namespace engine
