/*
 * Builds, copies, moves and frees trees of values whose strings, arrays and objects lie in arena
 * blocks. The value at the top holds one reference to the arena, while nested values keep a null
 * arena_, so the blocks can go without running their destructors. The factories make an arena,
 * fill it through take() and copy(), and hand its first reference to the result with own().
 * Copying and freeing use work lists in place of recursion.
 */
#include "engine/core/Value.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "engine/core/ValueArena.h"

namespace engine {

namespace detail {

ValueArena* ValueArena::make(size_t firstBlock) {
  auto* a = new ValueArena();
  if (firstBlock > 0) a->blockSize_ = firstBlock;
  return a;
}

// fetch_sub returns the count before the drop, so 1 means this was the last reference. Adopted
// arenas go through the same test on the list, so a long chain of them does not deepen the stack.
void ValueArena::unref(ValueArena* arena) noexcept {
  if (!arena || arena->refs_.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  std::vector<ValueArena*> dead{arena};
  while (!dead.empty()) {
    ValueArena* d = dead.back();
    dead.pop_back();
    for (ValueArena* a : d->adopted_)
      if (a->refs_.fetch_sub(1, std::memory_order_acq_rel) == 1) dead.push_back(a);
    d->adopted_.clear();
    delete d;
  }
}

void ValueArena::adopt(ValueArena* other) {
  // A count of 1 is the reference being handed over, so the contents can be moved out. Otherwise
  // that reference is kept in adopted_ and dropped when this arena dies; no ref() is needed.
  if (other->refs_.load(std::memory_order_acquire) != 1) {
    adopted_.push_back(other);
    return;
  }
  // The longer lists are kept and the shorter appended, so a tree built level
  // by level in code gathers its memory in one arena at a constant cost per level.
  auto join = [](auto& mine, auto& theirs) {
    // Swapping moves the owning pointers and not the blocks or strings they point to, so views
    // into them and this arena's next_ stay good. With 2 blocks here and 50 there, 2 are appended
    // instead of 50.
    if (mine.size() < theirs.size()) mine.swap(theirs);
    for (auto& x : theirs) mine.push_back(std::move(x));
    theirs.clear();
  };
  join(blocks_, other->blocks_);
  join(texts_, other->texts_);
  join(adopted_, other->adopted_);
  delete other;
}

void ValueArena::grow(size_t atLeast) {
  // What is left of the current block is given up, and a large request gets a block of its own
  // size. The default sizes run 4096, 8192 and so on, up to 16 MiB.
  const size_t size = std::max(blockSize_, atLeast);
  blocks_.push_back(std::make_unique_for_overwrite<char[]>(size));  // not cleared: every use writes it first
  next_ = blocks_.back().get();
  left_ = size;
  blockSize_ = std::min<size_t>(blockSize_ * 2, size_t(1) << 24);
}

void* ValueArena::allocate(size_t bytes, size_t align) {
  // Bytes to skip to the next aligned address: at an address ending in 5 with align 8, 3 are
  // skipped. The outer % turns a full 8 into 0 when the address is aligned already.
  size_t pad = (align - reinterpret_cast<std::uintptr_t>(next_) % align) % align;
  if (pad + bytes > left_) {
    // The extra align bytes leave room for the padding, which is worked out again because the new
    // block starts elsewhere.
    grow(bytes + align);
    pad = (align - reinterpret_cast<std::uintptr_t>(next_) % align) % align;
  }
  char* p = next_ + pad;
  next_ = p + bytes;
  left_ -= pad + bytes;
  return p;
}

std::string_view ValueArena::copy(std::string_view s) {
  if (s.empty()) return {};
  char* p = static_cast<char*>(allocate(s.size(), 1));
  std::memcpy(p, s.data(), s.size());
  return {p, s.size()};
}

Value* ValueArena::values(size_t n) {
  Value* v = static_cast<Value*>(allocate(n * sizeof(Value), alignof(Value)));
  for (size_t i = 0; i < n; ++i) new (v + i) Value();
  return v;
}

Value::Member* ValueArena::members(size_t n) {
  Value::Member* m = static_cast<Value::Member*>(allocate(n * sizeof(Value::Member), alignof(Value::Member)));
  for (size_t i = 0; i < n; ++i) new (m + i) Value::Member();
  return m;
}

void ValueArena::copyInto(Value& dst, const Value& src) {
  std::vector<std::pair<const Value*, Value*>> work{{&src, &dst}};
  while (!work.empty()) {
    auto [s, d] = work.back();
    work.pop_back();
    switch (s->kind_) {
      // Nothing is written for null, so dst must be null already, as fresh slots from values() and
      // members() are.
      case Value::Kind::Null: break;
      case Value::Kind::Bool: *d = Value::boolean(s->b_); break;
      case Value::Kind::Number: *d = Value::number(s->n_); break;
      case Value::Kind::String: setString(*d, copy(s->asString())); break;
      case Value::Kind::Array: {
        Value* items = values(s->size_);
        setArray(*d, items, s->size_);
        // Queued pointers stay valid while more memory is allocated, because blocks are added and
        // never resized.
        for (std::uint32_t i = 0; i < s->size_; ++i) work.emplace_back(&s->items_[i], &items[i]);
        break;
      }
      case Value::Kind::Object: {
        Value::Member* m = members(s->size_);
        setObject(*d, m, s->size_);
        for (std::uint32_t i = 0; i < s->size_; ++i) {
          m[i].first = copy(s->members_[i].first);
          work.emplace_back(&s->members_[i].second, &m[i].second);
        }
        break;
      }
    }
  }
}

void ValueArena::take(Value& dst, Value&& src) {
  if (src.arena_) {
    dst.kind_ = src.kind_;
    dst.size_ = src.size_;
    // Copies the union as bytes, whichever member is in use. dst.arena_ stays null: the reference
    // goes to this arena, and clearing src below keeps its destructor from dropping it a second
    // time.
    std::memcpy(static_cast<void*>(&dst.n_), static_cast<const void*>(&src.n_), sizeof src.n_);
    adopt(src.arena_);
    src.arena_ = nullptr;
    src.kind_ = Value::Kind::Null;
    src.size_ = 0;
  } else {
    copyInto(dst, src);
  }
}

}  // namespace detail

using detail::ValueArena;

namespace {
bool holdsMemory(Value::Kind k) { return k == Value::Kind::String || k == Value::Kind::Array || k == Value::Kind::Object; }
}  // namespace

void Value::release() noexcept {
  ValueArena::unref(arena_);
  arena_ = nullptr;
  kind_ = Kind::Null;
  size_ = 0;
  n_ = 0;
}

Value::~Value() { ValueArena::unref(arena_); }

void Value::copyTreeFrom(const Value& other) {
  // this is null and owns nothing
  if (!holdsMemory(other.kind_)) {
    kind_ = other.kind_;
    size_ = other.size_;
    std::memcpy(static_cast<void*>(&n_), static_cast<const void*>(&other.n_), sizeof n_);
    return;
  }
  ValueArena* a = ValueArena::make();
  a->copyInto(*this, other);
  arena_ = a;
}

Value::Value(const Value& other) { copyTreeFrom(other); }

Value::Value(Value&& other) noexcept {
  // Numbers, booleans and null lie in the value itself, so they move without an arena.
  if (other.arena_ || !holdsMemory(other.kind_)) {
    kind_ = other.kind_;
    size_ = other.size_;
    std::memcpy(static_cast<void*>(&n_), static_cast<const void*>(&other.n_), sizeof n_);
    arena_ = other.arena_;
    other.arena_ = nullptr;
    other.kind_ = Kind::Null;
    other.size_ = 0;
  } else {
    copyTreeFrom(other);  // a value inside another tree: its memory is not ours to take
  }
}

Value& Value::operator=(const Value& other) {
  if (this != &other) {
    Value copy(other);  // before this lets go of its tree, which may hold `other`
    *this = std::move(copy);
  }
  return *this;
}

Value& Value::operator=(Value&& other) noexcept {
  if (this == &other) return *this;
  Value taken(std::move(other));  // before this lets go of its tree, which may hold `other`
  release();
  kind_ = taken.kind_;
  size_ = taken.size_;
  std::memcpy(static_cast<void*>(&n_), static_cast<const void*>(&taken.n_), sizeof n_);
  arena_ = taken.arena_;
  taken.arena_ = nullptr;
  taken.kind_ = Kind::Null;
  return *this;
}

Value Value::string(std::string_view s) {
  Value v;
  // The first block is large enough for the whole text. An empty string allocates no block but
  // still owns an arena.
  ValueArena* a = ValueArena::make(s.size() + 16);
  ValueArena::setString(v, a->copy(s));
  a->own(v);
  return v;
}

Value Value::array(std::vector<Value> items) {
  Value v;
  ValueArena* a = ValueArena::make(items.size() * sizeof(Value) + 64);
  Value* out = a->values(items.size());
  // The slots in out keep their addresses while take() brings in other arenas, so setArray() can
  // point at them afterwards.
  for (size_t i = 0; i < items.size(); ++i) a->take(out[i], std::move(items[i]));
  ValueArena::setArray(v, out, items.size());
  a->own(v);
  return v;
}

Value Value::object(std::vector<Member> members) {
  Value v;
  size_t bytes = members.size() * sizeof(Member) + 64;
  // Key bytes are counted so that the keys fit in the first block too. Duplicate keys are all
  // stored in order, and find() returns the first.
  for (const Member& m : members) bytes += m.first.size();
  ValueArena* a = ValueArena::make(bytes);
  Member* out = a->members(members.size());
  for (size_t i = 0; i < members.size(); ++i) {
    out[i].first = a->copy(members[i].first);
    a->take(out[i].second, std::move(members[i].second));
  }
  ValueArena::setObject(v, out, members.size());
  a->own(v);
  return v;
}

std::shared_ptr<const void> Value::keepAlive() const {
  if (!arena_) return nullptr;
  // Taken for the handle, whose deleter gives it back; the value's own reference is untouched.
  arena_->ref();
  return std::shared_ptr<const void>(arena_, [](const void* a) {
    ValueArena::unref(const_cast<ValueArena*>(static_cast<const ValueArena*>(a)));
  });
}

}  // namespace engine
