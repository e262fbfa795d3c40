#pragma once
// The memory of a tree of values (engine/core/Value.h): blocks that are only
// ever added to, freed all at once with the last reference. For the JSON
// reader and the values made in code; nothing else needs it.

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Value.h"

namespace engine::detail {

class ValueArena {
 public:
  // A new arena with one reference, which the caller holds.
  static ValueArena* make(size_t firstBlock = 0);
  void ref() { refs_.fetch_add(1, std::memory_order_relaxed); }
  // Drops one reference; the last one frees the arena and drops the
  // references it holds to others, in a loop.
  static void unref(ValueArena* arena) noexcept;

  // The text a tree was read from, kept here so that its strings can be views into it.
  std::string_view keepText(std::string&& text) {
    texts_.push_back(std::make_unique<std::string>(std::move(text)));
    return *texts_.back();
  }

  void* allocate(size_t bytes, size_t align = alignof(std::max_align_t));
  std::string_view copy(std::string_view s);
  Value* values(size_t n);           // n null values
  Value::Member* members(size_t n);  // n members with empty keys and null values
  // Takes over one reference to another arena, freed with this one: an arena
  // nobody else holds gives its memory over, others are held.
  void adopt(ValueArena* other);

  // Copies `src` (and everything under it) into this arena as `dst`, which
  // owns nothing. Iterative: any depth.
  void copyInto(Value& dst, const Value& src);
  // Puts `src` into `dst` (a value inside this arena): a value that owns an
  // arena hands it over, others are copied.
  void take(Value& dst, Value&& src);

  // Sets the contents of a value inside an arena.
  static void setString(Value& v, std::string_view s) {
    v.kind_ = Value::Kind::String;
    v.s_ = s.data();
    v.size_ = static_cast<std::uint32_t>(s.size());
  }
  static void setArray(Value& v, const Value* items, size_t n) {
    v.kind_ = Value::Kind::Array;
    v.items_ = items;
    v.size_ = static_cast<std::uint32_t>(n);
  }
  static void setObject(Value& v, const Value::Member* members, size_t n) {
    v.kind_ = Value::Kind::Object;
    v.members_ = members;
    v.size_ = static_cast<std::uint32_t>(n);
  }
  // Makes `v` the owner of this arena (one reference).
  void own(Value& v) { v.arena_ = this; }

 private:
  ValueArena() = default;
  ~ValueArena() = default;
  void grow(size_t atLeast);

  std::atomic<int> refs_{1};
  std::vector<std::unique_ptr<char[]>> blocks_;
  char* next_ = nullptr;
  size_t left_ = 0;
  size_t blockSize_ = 4096;
  std::vector<std::unique_ptr<std::string>> texts_;
  std::vector<ValueArena*> adopted_;
};

}  // namespace engine::detail
