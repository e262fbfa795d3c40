#pragma once
// A value read from one of the engine's JSON files (scenes, templates,
// catalogues, texts, settings, routes), as the component registry and the
// readers of those files see it. engine/scene_io/Json.h reads them.
//
// Freeing a value never recurses deeper than two calls, however deep the tree:
// the containers inside are taken apart one by one.

#include <new>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace engine {

namespace detail {
class JsonReader;
}

class Value {
 public:
  enum class Kind : unsigned char { Null, Bool, Number, String, Array, Object };
  using Member = std::pair<std::string, Value>;

  Value() noexcept : n_(0) {}
  Value(const Value& other) : kind_(Kind::Null), n_(0) { copyFrom(other); }
  Value(Value&& other) noexcept : kind_(Kind::Null), n_(0) { moveFrom(other); }
  Value& operator=(const Value& other) {
    if (this != &other) {
      Value copy(other);
      *this = std::move(copy);
    }
    return *this;
  }
  Value& operator=(Value&& other) noexcept {
    if (this != &other) {
      Value old(std::move(*this));  // freed after the move, so `other` may live inside it
      moveFrom(other);
    }
    return *this;
  }
  ~Value() {
    if (kind_ >= Kind::String) release();
  }

  static Value boolean(bool b) { Value v; v.kind_ = Kind::Bool; v.b_ = b; return v; }
  static Value number(double n) { Value v; v.kind_ = Kind::Number; v.n_ = n; return v; }
  static Value string(std::string s) {
    Value v;
    new (&v.s_) std::string(std::move(s));
    v.kind_ = Kind::String;
    return v;
  }
  static Value array(std::vector<Value> a = {}) {
    Value v;
    new (&v.arr_) std::vector<Value>(std::move(a));
    v.kind_ = Kind::Array;
    return v;
  }
  static Value object(std::vector<Member> o = {}) {
    Value v;
    new (&v.obj_) std::vector<Member>(std::move(o));
    v.kind_ = Kind::Object;
    return v;
  }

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
  const std::string& asString() const { return kind_ == Kind::String ? s_ : emptyString(); }
  const std::vector<Value>& items() const { return kind_ == Kind::Array ? arr_ : emptyItems(); }
  const std::vector<Member>& members() const { return kind_ == Kind::Object ? obj_ : emptyMembers(); }
  // To change: only of an array, or an object (std::logic_error otherwise).
  std::vector<Value>& items() {
    if (kind_ != Kind::Array) throw std::logic_error(std::string("items of ") + kindName(kind_));
    return arr_;
  }
  std::vector<Member>& members() {
    if (kind_ != Kind::Object) throw std::logic_error(std::string("members of ") + kindName(kind_));
    return obj_;
  }

  // The member of an object value, or null when absent.
  const Value* find(const std::string& key) const {
    if (kind_ != Kind::Object) return nullptr;
    for (const auto& [k, v] : obj_)
      if (k == key) return &v;
    return nullptr;
  }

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
  friend class detail::JsonReader;  // builds values in place
  static const std::string& emptyString();
  static const std::vector<Value>& emptyItems();
  static const std::vector<Member>& emptyMembers();
  void copyFrom(const Value& other);
  void moveFrom(Value& other) noexcept;  // this is null; other becomes null
  void release() noexcept;               // frees a string or a container; this becomes null
  static bool holdsValues(const Value& v) {  // a container that is not empty
    return (v.kind_ == Kind::Array && !v.arr_.empty()) || (v.kind_ == Kind::Object && !v.obj_.empty());
  }

  Kind kind_ = Kind::Null;
  union {
    bool b_;
    double n_;
    std::string s_;
    std::vector<Value> arr_;
    std::vector<Member> obj_;
  };
};

}  // namespace engine
