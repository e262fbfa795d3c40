#include "engine/core/Value.h"

namespace engine {

const std::string& Value::emptyString() {
  static const std::string s;
  return s;
}
const std::vector<Value>& Value::emptyItems() {
  static const std::vector<Value> v;
  return v;
}
const std::vector<Value::Member>& Value::emptyMembers() {
  static const std::vector<Member> m;
  return m;
}

void Value::copyFrom(const Value& o) {
  switch (o.kind_) {
    case Kind::Null: break;
    case Kind::Bool: b_ = o.b_; break;
    case Kind::Number: n_ = o.n_; break;
    case Kind::String: new (&s_) std::string(o.s_); break;
    case Kind::Array: new (&arr_) std::vector<Value>(o.arr_); break;
    case Kind::Object: new (&obj_) std::vector<Member>(o.obj_); break;
  }
  kind_ = o.kind_;
}

void Value::moveFrom(Value& o) noexcept {
  switch (o.kind_) {
    case Kind::Null: break;
    case Kind::Bool: b_ = o.b_; break;
    case Kind::Number: n_ = o.n_; break;
    case Kind::String:
      new (&s_) std::string(std::move(o.s_));
      o.s_.~basic_string();
      break;
    case Kind::Array:
      new (&arr_) std::vector<Value>(std::move(o.arr_));
      o.arr_.~vector();
      break;
    case Kind::Object:
      new (&obj_) std::vector<Member>(std::move(o.obj_));
      o.obj_.~vector();
      break;
  }
  kind_ = o.kind_;
  o.kind_ = Kind::Null;
  o.n_ = 0;
}

void Value::release() noexcept {
  if (kind_ == Kind::String) {
    s_.~basic_string();
    kind_ = Kind::Null;
    return;
  }
  // The containers inside are moved out to a list and taken apart from there,
  // one at a time, so that no destructor below this one meets a container
  // that still holds containers: a tree of any depth is freed in a loop.
  std::vector<Value> nested;
  auto takeNested = [&nested](Value& v) {
    if (v.kind_ == Kind::Array) {
      for (Value& item : v.arr_)
        if (holdsValues(item)) nested.push_back(std::move(item));
    } else if (v.kind_ == Kind::Object) {
      for (Member& m : v.obj_)
        if (holdsValues(m.second)) nested.push_back(std::move(m.second));
    }
  };
  takeNested(*this);
  while (!nested.empty()) {
    Value v = std::move(nested.back());
    nested.pop_back();
    takeNested(v);
  }
  if (kind_ == Kind::Array)
    arr_.~vector();
  else
    obj_.~vector();
  kind_ = Kind::Null;
  n_ = 0;
}

}  // namespace engine
