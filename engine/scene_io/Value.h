/*
 * Holds one parsed value as a kind tag beside a slot for each payload type; arrays and objects own
 * their children by value, so a whole tree is copied or freed with its root. The static factories
 * set the tag and its slot together, and readers test the kind before using the matching accessor
 * or find().
 */
#pragma once
// A parsed value of a scene or catalogue file, as the component registry sees it.
// The file format's own library stays behind the loader.

#include <string>
#include <utility>
#include <vector>

namespace engine {

class Value {
 public:
  enum class Kind { Null, Bool, Number, String, Array, Object };

  Value() = default;
  static Value boolean(bool b) { Value v; v.kind_ = Kind::Bool; v.b_ = b; return v; }
  static Value number(double n) { Value v; v.kind_ = Kind::Number; v.n_ = n; return v; }
  static Value string(std::string s) { Value v; v.kind_ = Kind::String; v.s_ = std::move(s); return v; }
  static Value array(std::vector<Value> a = {}) { Value v; v.kind_ = Kind::Array; v.arr_ = std::move(a); return v; }
  static Value object(std::vector<std::pair<std::string, Value>> o = {}) {
    Value v; v.kind_ = Kind::Object; v.obj_ = std::move(o); return v;
  }

  Kind kind() const { return kind_; }
  bool isNull() const { return kind_ == Kind::Null; }
  bool isBool() const { return kind_ == Kind::Bool; }
  bool isNumber() const { return kind_ == Kind::Number; }
  bool isString() const { return kind_ == Kind::String; }
  bool isArray() const { return kind_ == Kind::Array; }
  bool isObject() const { return kind_ == Kind::Object; }

  // The accessors do not check the kind. A slot that was not set keeps its default, so
  // number(3).asBool() is false and number(3).asString() is empty.
  bool asBool() const { return b_; }
  double asNumber() const { return n_; }
  const std::string& asString() const { return s_; }
  const std::vector<Value>& items() const { return arr_; }
  std::vector<Value>& items() { return arr_; }
  const std::vector<std::pair<std::string, Value>>& members() const { return obj_; }
  std::vector<std::pair<std::string, Value>>& members() { return obj_; }

  // The member of an object value, or null when absent.
  const Value* find(const std::string& key) const {
    // Members are scanned in stored order, so of two equal keys the first wins. A value of another
    // kind has no members and gives null. The pointer returned leads into obj_ and lasts until
    // that vector changes.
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
  Kind kind_ = Kind::Null;
  bool b_ = false;
  double n_ = 0;
  std::string s_;
  std::vector<Value> arr_;
  std::vector<std::pair<std::string, Value>> obj_;
};

}  // namespace engine
