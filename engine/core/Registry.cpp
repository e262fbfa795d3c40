/*
 * Keeps the table of component types and turns stored values into typed fields, references and
 * method bindings. Types are inserted under a name and a C++ type and can be found by either. The
 * assign functions check the kind and shape of a value and throw FieldError saying what was
 * expected; references go through a RefResolver from id to object, then to a component. A binding
 * is resolved once, by assign, and MethodBinding::call later runs it through handles, so a target
 * destroyed in between gives MissingReference.
 */
#include "engine/core/Registry.h"

#include "engine/core/Engine.h"

#include <atomic>
#include <cmath>
#include <cstdio>

namespace engine {

const FieldInfo* TypeInfo::field(std::string_view n) const {
  for (const auto& f : fields)
    if (sameKey(f.name, n)) return &f;
  return nullptr;
}

const MethodInfo* TypeInfo::method(const std::string& n) const {
  for (const auto& m : methods)
    if (m.name == n) return &m;
  return nullptr;
}

const MethodInfo* TypeInfo::method(const MemberKey& k) const {
  for (const auto& m : methods)
    if (m.member == k) return &m;
  return nullptr;
}

namespace {
std::atomic<std::uint64_t> g_registrySerials{0};
}  // namespace

// Serials start at 1, so 0 is not given out; the counter is atomic, so registries built on
// different threads still get different ones.
Registry::Registry() : serial_(++g_registrySerials) {}

bool Registry::once(void (*registration)(Registry&)) {
  for (auto* f : done_)
    if (f == registration) return false;
  done_.push_back(registration);
  return true;
}

TypeInfo& Registry::insert(const std::string& name, std::type_index t) {
  // Both keys are checked before anything is stored, so a duplicate leaves the tables unchanged.
  if (byName_.count(name) || byType_.count(t))
    throw std::logic_error("component type '" + name + "' registered twice");
  // Each TypeInfo has its own heap block, so the pointers in both maps and the returned reference
  // stay valid as types_ grows.
  types_.push_back(std::make_unique<TypeInfo>());
  TypeInfo& info = *types_.back();
  info.name = name;
  info.type = t;
  byName_[name] = &info;
  byType_[t] = &info;
  return info;
}

const TypeInfo* Registry::find(const std::string& name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second;
}

const TypeInfo* Registry::find(const std::type_info& t) const {
  auto it = byType_.find(std::type_index(t));
  return it == byType_.end() ? nullptr : it->second;
}

std::unique_ptr<Component> Registry::create(const std::string& name) const {
  const TypeInfo* t = find(name);
  return t && t->create ? t->create() : nullptr;
}

std::vector<std::string> Registry::typeNames() const {
  std::vector<std::string> out;
  for (const auto& t : types_) out.push_back(t->name);
  return out;
}

void wrongKind(const Value& v, Value::Kind k) {
  throw FieldError(std::string("expected ") + Value::kindName(k) + ", found " + Value::kindName(v.kind()));
}

long long wholeNumber(const Value& v, double lo, double hi) {
  expectKind(v, Value::Kind::Number);
  const double n = v.asNumber();
  // 3.0 passes and 3.5 is refused, as is NaN, which equals nothing. The range check has to come
  // before the cast, since converting a double that long long cannot hold is undefined.
  if (n != std::floor(n)) throw FieldError("expected a whole number, found " + std::to_string(n));
  if (n < lo || n > hi) throw FieldError("the number " + std::to_string(n) + " is out of range");
  return static_cast<long long>(n);
}

// Writes items as it goes, so a bad item leaves the earlier ones in out; the colour code passes a
// local array to keep its target unchanged.
void readFloats(const Value& v, float* out, int n, const char* what) {
  if (!v.isArray())
    throw FieldError(std::string("expected ") + what + ", found " + Value::kindName(v.kind()));
  if (v.items().size() != static_cast<size_t>(n))
    throw FieldError(std::string("expected ") + what + ", found " + std::to_string(v.items().size()) + " items");
  for (int i = 0; i < n; ++i) {
    const Value& item = v.items()[static_cast<size_t>(i)];
    if (!item.isNumber()) throw FieldError(std::string("expected ") + what + ", item " + std::to_string(i) + " is not a number");
    out[i] = static_cast<float>(item.asNumber());
  }
}

namespace {
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

void FieldTraits<Color>::assign(Color& d, const Value& v, const RefResolver&) {
  if (v.isString()) {
    const std::string_view s = v.asString();
    bool ok = (s.size() == 7 || s.size() == 9) && s[0] == '#';
    unsigned byte[4] = {0, 0, 0, 255};
    // The length check makes every digit pair complete. For "#ff8000" i is 1, 3, 5 and fills bytes
    // 0, 1, 2 with 255, 128, 0, while alpha stays 255. A bad digit clears ok, so its byte is not
    // used.
    for (size_t i = 1; ok && i < s.size(); i += 2) {
      const int hi = hexDigit(s[i]), lo = hexDigit(s[i + 1]);
      ok = hi >= 0 && lo >= 0;
      byte[i / 2] = static_cast<unsigned>(hi * 16 + lo);
    }
    if (ok) {
      d = {byte[0] / 255.0f, byte[1] / 255.0f, byte[2] / 255.0f, byte[3] / 255.0f};
      return;
    }
    throw FieldError("expected a colour \"#rrggbb\" or \"#rrggbbaa\", found \"" + std::string(s) + "\"");
  }
  if (v.isArray() && (v.items().size() == 3 || v.items().size() == 4)) {
    float c[4] = {1, 1, 1, 1};
    readFloats(v, c, static_cast<int>(v.items().size()), "a colour [r, g, b, a]");
    // Numbers are taken as they are, neither divided by 255 nor clamped; with three items alpha
    // stays 1.
    d = {c[0], c[1], c[2], c[3]};
    return;
  }
  throw FieldError(std::string("expected a colour, found ") + Value::kindName(v.kind()));
}

namespace {
std::string numberText(double n) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", n);
  return buf;
}

long long refId(const Value& v, const char* key) {
  const Value* id = v.find(key);
  if (!id || !id->isNumber()) throw FieldError(std::string("a reference needs a numeric \"") + key + "\"");
  return wholeNumber(*id, 0, 9007199254740992.0);
}

// Matches the registered name exactly, so a base class name does not find a derived component.
// Components attached without a registered type are passed over.
Component* componentByTypeName(GameObject& o, std::string_view type) {
  for (const auto& c : o.components())
    if (c->typeInfo() && c->typeInfo()->name == type) return c.get();
  return nullptr;
}
}  // namespace

GameObject* resolveObjectRef(const Value& v, const RefResolver& r) {
  if (v.isNull()) return nullptr;
  if (!v.isObject()) throw FieldError(std::string("expected a reference {\"ref\": id}, found ") + Value::kindName(v.kind()));
  return r.object(refId(v, "ref"));
}

// A "component" entry selects by name, otherwise firstOfType chooses; want only supplies the type
// name for the error message. A null reference gives null, not an error.
Component* resolveComponentRef(const Value& v, const RefResolver& r, const std::type_info& want,
                               const std::function<Component*(GameObject&)>& firstOfType) {
  GameObject* o = resolveObjectRef(v, r);
  if (!o) return nullptr;
  Component* c = nullptr;
  if (const Value* type = v.find("component")) {
    if (!type->isString()) throw FieldError("\"component\" must be a type name");
    c = componentByTypeName(*o, type->asString());
    if (!c) throw FieldError("object " + std::to_string(refId(v, "ref")) + " has no component " + type->asString());
  } else {
    c = firstOfType(*o);
    if (!c) {
      const TypeInfo* t = o->engine().registry().find(want);
      throw FieldError("object " + std::to_string(refId(v, "ref")) + " has no component " +
                       (t ? t->name : std::string("of the field's type")));
    }
  }
  return c;
}

// Fills a local binding and moves it into d at the end, so a value that throws leaves d as it was.
void FieldTraits<MethodBinding>::assign(MethodBinding& d, const Value& v, const RefResolver& r) {
  if (!v.isObject()) throw FieldError(std::string("expected a method binding, found ") + Value::kindName(v.kind()));
  const Value* type = v.find("component");
  const Value* method = v.find("method");
  if (!type || !type->isString()) throw FieldError("a method binding needs \"component\"");
  if (!method || !method->isString()) throw FieldError("a method binding needs \"method\"");
  GameObject* o = r.object(refId(v, "target"));
  if (type->asString() == "GameObject") {
    if (method->asString() != "SetActive") throw FieldError("a GameObject binding can only call SetActive");
    MethodBinding b;
    b.activeTarget = o;
    const Value* arg = v.find("arg");
    if (const Value* dyn = v.find("dynamic")) {
      expectKind(*dyn, Value::Kind::Bool);
      b.dynamic = dyn->asBool();
    }
    if (!b.dynamic) {
      if (!arg) throw FieldError("method SetActive needs an \"arg\"");
      expectKind(*arg, Value::Kind::Bool);
      b.arg = MethodArg::of(arg->asBool());
    }
    d = std::move(b);
    return;
  }
  Component* c = componentByTypeName(*o, type->asString());
  if (!c) throw FieldError("object " + std::to_string(refId(v, "target")) + " has no component " + type->asString());
  // typeInfo() is not null here, because componentByTypeName only returns components that have
  // one. The binding keeps the pointer found, so the TypeInfo must outlive it.
  const MethodInfo* m = c->typeInfo()->method(method->asString());
  if (!m) throw FieldError("component " + type->asString() + " has no method " + method->asString());
  MethodBinding b;
  b.target = c;
  b.method = m;
  if (const Value* dyn = v.find("dynamic")) {
    expectKind(*dyn, Value::Kind::Bool);
    b.dynamic = dyn->asBool();
  }
  const Value* arg = v.find("arg");
  using K = MethodArg::Kind;
  // A dynamic binding takes its value from the event, so a stored "arg" is not needed and is
  // ignored; a method without a parameter refuses one either way.
  if (!b.dynamic && m->arg != K::None) {
    if (!arg) throw FieldError("method " + m->name + " needs an \"arg\"");
    switch (m->arg) {
      case K::Number:
        expectKind(*arg, Value::Kind::Number);
        // Written as a negated test so that NaN is refused too. With limits 0 and 1, an arg of 1.5
        // is reported as "1.5 is out of range (0 to 1)".
        if (!(arg->asNumber() >= m->lo && arg->asNumber() <= m->hi))
          throw FieldError("method " + m->name + ": \"arg\" " + numberText(arg->asNumber()) + " is out of range (" +
                           numberText(m->lo) + " to " + numberText(m->hi) + ")");
        b.arg = MethodArg::of(arg->asNumber());
        break;
      case K::String: expectKind(*arg, Value::Kind::String); b.arg = MethodArg::of(arg->asString()); break;
      case K::Bool: expectKind(*arg, Value::Kind::Bool); b.arg = MethodArg::of(arg->asBool()); break;
      case K::Object: b.arg = MethodArg::of(resolveObjectRef(*arg, r)); break;
      case K::None: break;
    }
  } else if (arg && m->arg == K::None) {
    throw FieldError("method " + m->name + " takes no argument");
  }
  d = std::move(b);
}

// A dynamic binding called without an event value falls back to its own arg.
void MethodBinding::call(const MethodArg* eventValue) const {
  if (activeTarget.lifeBlock()) {  // an object switch, even once its object is gone
    const MethodArg& a = dynamic && eventValue ? *eventValue : arg;
    activeTarget.require().setActive(a.number != 0);
    return;
  }
  Component& c = target.require();
  if (!method) throw MissingReference("binding without a method");
  if (dynamic && eventValue) {
    // The copy is given the kind the method expects while its payload stays, so a Bool event can
    // feed a Number method. For other parameter kinds the event's kind is kept.
    MethodArg a = *eventValue;
    if (method->arg == MethodArg::Kind::Number || method->arg == MethodArg::Kind::Bool) a.kind = method->arg;
    method->call(c, a);
  } else {
    method->call(c, arg);
  }
}

}  // namespace engine
