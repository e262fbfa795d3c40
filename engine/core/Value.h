#pragma once
// A value read from one of the engine's JSON files (scenes, templates,
// catalogues, texts, settings, routes), as the component registry and the
// readers of those files see it. engine/scene_io/Json.h reads them.
//
// A tree of values lives in one arena: the reader puts a file's text, its
// decoded strings and every array and object of it there, and the keys and
// strings are views into that memory. The value at the top owns the arena;
// the values inside are reached by reference (items(), members(), find()) and
// live as long as it does. Freeing a tree frees the arena's blocks: no value
// is freed one by one, so no depth of nesting reaches the stack.
//
// Copying a value copies its tree into an arena of its own; moving one that
// owns its arena hands the arena over. Values made in code (Value::array,
// Value::object, Value::string) own an arena too, and take over the arenas of
// the values they are made of.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

namespace detail {
class JsonReader;
class ValueArena;
}  // namespace detail

// A key or a string of a value: a view of its characters that also passes
// where a std::string is wanted (a copy is made then) and joins strings with +.
class TextView : public std::string_view {
 public:
  constexpr TextView() = default;
  constexpr TextView(std::string_view s) : std::string_view(s) {}
  constexpr TextView(const char* s) : std::string_view(s) {}
  TextView(const std::string& s) : std::string_view(s) {}
  operator std::string() const { return std::string(data(), size()); }
  std::string str() const { return std::string(data(), size()); }
};
inline std::string operator+(std::string a, TextView b) { return a.append(b); }
inline std::string operator+(TextView a, const std::string& b) { return a.str() + b; }
inline std::string operator+(const char* a, TextView b) { return std::string(a).append(b); }
inline std::string operator+(TextView a, const char* b) { return a.str() + b; }

class Value {
 public:
  enum class Kind : unsigned char { Null, Bool, Number, String, Array, Object };
  struct Member;

  Value() noexcept = default;
  Value(const Value& other);
  Value(Value&& other) noexcept;
  Value& operator=(const Value& other);
  Value& operator=(Value&& other) noexcept;
  ~Value();

  static Value boolean(bool b) {
    Value v;
    v.kind_ = Kind::Bool;
    v.b_ = b;
    return v;
  }
  static Value number(double n) {
    Value v;
    v.kind_ = Kind::Number;
    v.n_ = n;
    return v;
  }
  static Value string(std::string_view s);
  static Value array(std::vector<Value> items = {});
  static Value object(std::vector<Member> members);
  static Value object();  // no members (Member is complete only below)

  Kind kind() const { return kind_; }
  bool isNull() const { return kind_ == Kind::Null; }
  bool isBool() const { return kind_ == Kind::Bool; }
  bool isNumber() const { return kind_ == Kind::Number; }
  bool isString() const { return kind_ == Kind::String; }
  bool isArray() const { return kind_ == Kind::Array; }
  bool isObject() const { return kind_ == Kind::Object; }

  // Of a value of another kind: false, 0, an empty string, no items, no members.
  bool asBool() const { return kind_ == Kind::Bool && b_; }
  double asNumber() const { return kind_ == Kind::Number ? n_ : 0; }
  TextView asString() const { return kind_ == Kind::String ? TextView(std::string_view(s_, size_)) : TextView(); }
  inline std::span<const Value> items() const;
  inline std::span<const Member> members() const;

  // The member of an object value, or null when absent.
  inline const Value* find(std::string_view key) const;

  // Keeps the arena of a value that owns one (the top of a parsed file) alive
  // for as long as the returned handle lives, so that references to values
  // inside it stay good after the value itself is gone. Null for a value that
  // owns no arena.
  std::shared_ptr<const void> keepAlive() const;

  static const char* kindName(Kind k) {
    switch (k) {
      case Kind::Null: return "null";
      case Kind::Bool: return "a boolean";
      case Kind::Number: return "a number";
      case Kind::String: return "a string";
      case Kind::Array: return "an array";
      case Kind::Object: return "an object";
    }
    return "?";
  }

 private:
  friend class detail::JsonReader;  // builds trees in its arena
  friend class detail::ValueArena;

  void release() noexcept;  // drops the arena this value owns; this becomes null
  void copyTreeFrom(const Value& other);

  Kind kind_ = Kind::Null;
  std::uint32_t size_ = 0;  // characters, items or members
  union {
    bool b_;
    double n_ = 0;
    const char* s_;
    const Value* items_;
    const Member* members_;
  };
  detail::ValueArena* arena_ = nullptr;  // owned (one reference), only by a value at the top of its tree
};

struct Value::Member {
  TextView first;  // the key
  Value second;
};

inline Value Value::object() { return object(std::vector<Member>()); }

inline std::span<const Value> Value::items() const {
  return kind_ == Kind::Array ? std::span<const Value>(items_, size_) : std::span<const Value>();
}
inline std::span<const Value::Member> Value::members() const {
  return kind_ == Kind::Object ? std::span<const Member>(members_, size_) : std::span<const Member>();
}
// Keys are short and mostly differ in length or first letter: compared here
// byte by byte, with no call.
inline bool sameKey(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}
inline const Value* Value::find(std::string_view key) const {
  if (kind_ != Kind::Object) return nullptr;
  for (std::uint32_t i = 0; i < size_; ++i)
    if (sameKey(members_[i].first, key)) return &members_[i].second;
  return nullptr;
}

}  // namespace engine
