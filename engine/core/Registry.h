#pragma once
// The component and method registry.
//
// Every component type that scenes may name registers itself here with its
// fields (what a scene file may set) and its methods (what buttons, toggles,
// sliders, animation events and delayed calls may call by name):
//
//   void registerLampTypes(Registry& r) {
//     if (!r.once(registerLampTypes)) return;   // this registry has them already
//     r.add<Lamp>("Lamp")
//         .field("speed", &Lamp::speed)
//         .field("target", &Lamp::target)      // Handle<GameObject> or Handle<SomeComponent>
//         .method("blink", &Lamp::blink);      // no argument, or one number, string, bool or object
//   }
//
// Each engine owns its registry (Engine::registry()), so a new engine starts
// with no types and each registration function runs again for it. Code names
// a registered method by member pointer (`invoke(&Lamp::blink, 2)`), checked
// by the compiler; scene bindings and delayed calls by name look it up.
//
// Field types are extensible: a module that owns a type specialises
// FieldTraits<T> for it.

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Value.h"

namespace engine {

// A value that does not fit the field. The loader adds the file and object.
struct FieldError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Turns the ids of a scene file into objects while its references resolve.
class RefResolver {
 public:
  virtual ~RefResolver() = default;
  // The object with this id; throws FieldError when there is none.
  virtual GameObject* object(long long id) const = 0;
};

struct TypeInfo;

// The argument a binding passes to a method.
struct MethodArg {
  enum class Kind { None, Number, String, Bool, Object };
  Kind kind = Kind::None;
  double number = 0;
  std::string text;
  Handle<GameObject> object;

  static MethodArg none() { return {}; }
  static MethodArg of(double n) { MethodArg a; a.kind = Kind::Number; a.number = n; return a; }
  static MethodArg of(std::string s) { MethodArg a; a.kind = Kind::String; a.text = std::move(s); return a; }
  static MethodArg of(const char* s) { return of(std::string(s)); }
  static MethodArg of(bool b) { MethodArg a; a.kind = Kind::Bool; a.number = b ? 1 : 0; return a; }
  static MethodArg of(GameObject* o) { MethodArg a; a.kind = Kind::Object; a.object = o; return a; }
};

// Identifies a member function by its pointer, so code can find the method
// registered for it. Pointers of one type compare by value.
struct MemberKey {
  std::type_index type = typeid(void);
  std::array<unsigned char, 2 * sizeof(void*)> bytes{};

  template <class P>
    requires std::is_member_function_pointer_v<P>
  static MemberKey of(P p) {
    static_assert(sizeof(P) <= sizeof(bytes));
    MemberKey k;
    k.type = typeid(P);
    std::memcpy(k.bytes.data(), &p, sizeof(P));
    return k;
  }
  bool operator==(const MemberKey&) const = default;
};

struct MethodInfo {
  std::string name;
  MethodArg::Kind arg = MethodArg::Kind::None;  // what the method takes
  // For a number: the values its parameter's type holds. A call outside them
  // passes the nearest one.
  double lo = 0, hi = 0;
  std::function<void(Component&, const MethodArg&)> call;
  MemberKey member;  // the member function it calls
};

struct FieldInfo {
  std::string name;
  std::function<void(Component&, const Value&, const RefResolver&)> assign;
};

struct TypeInfo {
  std::string name;
  std::type_index type = typeid(void);
  std::function<std::unique_ptr<Component>()> create;  // null for abstract types
  unsigned callbacks = 0;
  std::vector<FieldInfo> fields;
  std::vector<MethodInfo> methods;

  const FieldInfo* field(std::string_view n) const;
  const MethodInfo* method(const std::string& n) const;
  const MethodInfo* method(const MemberKey& k) const;  // the method registered for this member
  template <class P>
    requires std::is_member_function_pointer_v<P>
  const MethodInfo* method(P member) const {
    return method(MemberKey::of(member));
  }
};

// A method bound in a scene: a target component, a method and a fixed argument.
// When `dynamic` is set, the control's own value is passed instead (a toggle's
// state, a slider's value).
struct MethodBinding {
  Handle<Component> target;
  const MethodInfo* method = nullptr;
  MethodArg arg;
  bool dynamic = false;
  // A binding that switches an object on or off instead of calling a
  // component ("component": "GameObject", "method": "SetActive").
  Handle<GameObject> activeTarget;

  // Throws MissingReference when the target is gone.
  void call(const MethodArg* eventValue = nullptr) const;
};

// A binding built in code, naming the method by member pointer:
//   button->onClick = bindMethod(*lamp, &Lamp::blink);
// Throws std::invalid_argument when the target's type did not register it.
template <class P>
  requires std::is_member_function_pointer_v<P>
MethodBinding bindMethod(Component& target, P member, MethodArg arg = {}, bool dynamic = false) {
  const MethodInfo* m = target.typeInfo() ? target.typeInfo()->method(member) : nullptr;
  if (!m) throw std::invalid_argument("a method of " + target.typeName() + " that its registration does not list");
  MethodBinding b;
  b.target = &target;
  b.method = m;
  b.arg = std::move(arg);
  b.dynamic = dynamic;
  return b;
}

// ---- field traits ---------------------------------------------------------

template <class T, class = void>
struct FieldTraits;  // assign(T&, const Value&, const RefResolver&), throws FieldError

[[noreturn]] void wrongKind(const Value& v, Value::Kind k);  // throws FieldError "expected X, found Y"
inline void expectKind(const Value& v, Value::Kind k) {
  if (v.kind() != k) wrongKind(v, k);
}
// A whole number within [lo, hi]; throws FieldError otherwise.
long long wholeNumber(const Value& v, double lo, double hi);

template <>
struct FieldTraits<bool> {
  static void assign(bool& d, const Value& v, const RefResolver&) { expectKind(v, Value::Kind::Bool); d = v.asBool(); }
};
template <class T>
struct FieldTraits<T, std::enable_if_t<(std::is_integral_v<T> && !std::is_same_v<T, bool>) || std::is_enum_v<T>>> {
  static void assign(T& d, const Value& v, const RefResolver&) {
    using Int = typename std::conditional_t<std::is_enum_v<T>, std::underlying_type<T>, std::type_identity<T>>::type;
    d = static_cast<T>(static_cast<Int>(wholeNumber(v, static_cast<double>(std::numeric_limits<Int>::min()),
                                                    static_cast<double>(std::numeric_limits<Int>::max()))));
  }
};
template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static void assign(T& d, const Value& v, const RefResolver&) {
    expectKind(v, Value::Kind::Number);
    d = static_cast<T>(v.asNumber());
  }
};
template <>
struct FieldTraits<std::string> {
  static void assign(std::string& d, const Value& v, const RefResolver&) {
    expectKind(v, Value::Kind::String);
    d = v.asString();
  }
};
// Numbers in an array of exactly n items.
void readFloats(const Value& v, float* out, int n, const char* what);
template <>
struct FieldTraits<Vec2> {
  static void assign(Vec2& d, const Value& v, const RefResolver&) { readFloats(v, &d.x, 2, "a vector of 2 numbers"); }
};
template <>
struct FieldTraits<Vec3> {
  static void assign(Vec3& d, const Value& v, const RefResolver&) { readFloats(v, &d.x, 3, "a vector of 3 numbers"); }
};
template <>
struct FieldTraits<Vec4> {
  static void assign(Vec4& d, const Value& v, const RefResolver&) { readFloats(v, &d.x, 4, "a vector of 4 numbers"); }
};
// Colours as [r, g, b] or [r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa".
template <>
struct FieldTraits<Color> {
  static void assign(Color& d, const Value& v, const RefResolver&);
};
// Rotations as Euler degrees [x, y, z].
template <>
struct FieldTraits<Quat> {
  static void assign(Quat& d, const Value& v, const RefResolver&) {
    Vec3 e;
    readFloats(v, &e.x, 3, "Euler angles [x, y, z]");
    d = quatFromEuler(e);
  }
};

// References: {"ref": id} to an object, {"ref": id, "component": "Type"} (or
// just {"ref": id} for a component field, which takes the first of that type).
GameObject* resolveObjectRef(const Value& v, const RefResolver& r);  // null for a null value
Component* resolveComponentRef(const Value& v, const RefResolver& r, const std::type_info& want,
                               const std::function<Component*(GameObject&)>& firstOfType);

template <>
struct FieldTraits<Handle<GameObject>> {
  static void assign(Handle<GameObject>& d, const Value& v, const RefResolver& r) { d = resolveObjectRef(v, r); }
};
template <class T>
struct FieldTraits<Handle<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
  static void assign(Handle<T>& d, const Value& v, const RefResolver& r) {
    Component* c = resolveComponentRef(v, r, typeid(T), [](GameObject& o) -> Component* { return o.getComponent<T>(); });
    T* t = dynamic_cast<T*>(c);
    if (c && !t) throw FieldError("the referenced component is not of the field's type");
    d = t;
  }
};
template <class T>
struct FieldTraits<std::vector<T>> {
  static void assign(std::vector<T>& d, const Value& v, const RefResolver& r) {
    expectKind(v, Value::Kind::Array);
    std::vector<T> out(v.items().size());
    for (size_t i = 0; i < out.size(); ++i) {
      try {
        FieldTraits<T>::assign(out[i], v.items()[i], r);
      } catch (const FieldError& e) {
        throw FieldError("item " + std::to_string(i) + ": " + e.what());
      }
    }
    d = std::move(out);
  }
};
// {"target": id, "component": "Type", "method": "name", "arg": value, "dynamic": bool}
template <>
struct FieldTraits<MethodBinding> {
  static void assign(MethodBinding& d, const Value& v, const RefResolver& r);
};

// ---- method adapters ------------------------------------------------------

namespace detail {
template <class A> struct ArgOf;
template <> struct ArgOf<void> {
  static constexpr MethodArg::Kind kind = MethodArg::Kind::None;
  static constexpr double lo = 0, hi = 0;
};
template <class A> requires std::is_arithmetic_v<A> && (!std::is_same_v<A, bool>) struct ArgOf<A> {
  static constexpr MethodArg::Kind kind = MethodArg::Kind::Number;
  static constexpr double lo = static_cast<double>(std::numeric_limits<A>::lowest());
  static constexpr double hi = static_cast<double>(std::numeric_limits<A>::max());
  static A get(const MethodArg& a) {
    if (std::is_integral_v<A> && !(a.number == a.number)) return A{};  // NaN
    // The largest int64 does not convert to a double exactly: stop short of it.
    if (a.number >= hi) return std::numeric_limits<A>::max();
    if (a.number <= lo) return std::numeric_limits<A>::lowest();
    return static_cast<A>(a.number);
  }
};
template <> struct ArgOf<bool> {
  static constexpr double lo = 0, hi = 0;
  static constexpr MethodArg::Kind kind = MethodArg::Kind::Bool;
  static bool get(const MethodArg& a) { return a.number != 0; }
};
template <> struct ArgOf<std::string> {
  static constexpr double lo = 0, hi = 0;
  static constexpr MethodArg::Kind kind = MethodArg::Kind::String;
  static const std::string& get(const MethodArg& a) { return a.text; }
};
template <> struct ArgOf<GameObject*> {
  static constexpr double lo = 0, hi = 0;
  static constexpr MethodArg::Kind kind = MethodArg::Kind::Object;
  static GameObject* get(const MethodArg& a) { return a.object.get(); }
};
}  // namespace detail

class Registry {
 public:
  Registry();
  Registry(const Registry&) = delete;
  Registry& operator=(const Registry&) = delete;

  // True the first time this registry sees `registration`: a registration
  // function starts with `if (!r.once(registerXTypes)) return;`, so calling it
  // again, or from another registration that needs its types, does nothing.
  bool once(void (*registration)(Registry&));

  template <class T> class Builder;
  template <class T> Builder<T> add(const std::string& name);

  const TypeInfo* find(const std::string& name) const;
  const TypeInfo* find(const std::type_info& t) const;
  std::unique_ptr<Component> create(const std::string& name) const;  // null when unknown
  std::vector<std::string> typeNames() const;
  // Different for every registry the process makes, so what was read against
  // one (a parsed scene file) can tell it from a later one at the same address.
  std::uint64_t serial() const { return serial_; }

 private:
  TypeInfo& insert(const std::string& name, std::type_index t);
  std::uint64_t serial_;
  std::vector<void (*)(Registry&)> done_;
  std::vector<std::unique_ptr<TypeInfo>> types_;
  std::unordered_map<std::string, TypeInfo*> byName_;
  std::unordered_map<std::type_index, TypeInfo*> byType_;
};

template <class T>
class Registry::Builder {
 public:
  Builder(Registry& registry, TypeInfo& info) : registry_(registry), info_(info) {}

  template <class F>
  Builder& field(const std::string& name, F T::*member) {
    info_.fields.push_back({name, [member](Component& c, const Value& v, const RefResolver& r) {
                              FieldTraits<std::remove_cv_t<F>>::assign(static_cast<T&>(c).*member, v, r);
                            }});
    return *this;
  }

  template <class C, class R>
  Builder& method(const std::string& name, R (C::*fn)()) {
    info_.methods.push_back({name, MethodArg::Kind::None, 0, 0,
                             [fn](Component& c, const MethodArg&) { (static_cast<T&>(c).*fn)(); },
                             MemberKey::of(fn)});
    return *this;
  }
  template <class C, class R, class A>
  Builder& method(const std::string& name, R (C::*fn)(A)) {
    using Plain = std::remove_cvref_t<A>;
    info_.methods.push_back({name, detail::ArgOf<Plain>::kind, detail::ArgOf<Plain>::lo, detail::ArgOf<Plain>::hi,
                             [fn](Component& c, const MethodArg& a) {
                               (static_cast<T&>(c).*fn)(detail::ArgOf<Plain>::get(a));
                             },
                             MemberKey::of(fn)});
    return *this;
  }

  // Takes over the fields and methods registered for a base class.
  template <class B>
  Builder& inherits() {
    const TypeInfo* b = registry_.find(typeid(B));
    if (!b) throw std::logic_error("base type registered after " + info_.name);
    info_.fields.insert(info_.fields.end(), b->fields.begin(), b->fields.end());
    info_.methods.insert(info_.methods.end(), b->methods.begin(), b->methods.end());
    return *this;
  }

 private:
  Registry& registry_;
  TypeInfo& info_;
};

template <class T>
Registry::Builder<T> Registry::add(const std::string& name) {
  TypeInfo& info = insert(name, typeid(T));
  if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
    info.create = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
  info.callbacks = callbackMaskOf<T>();
  return Builder<T>(*this, info);
}

}  // namespace engine
