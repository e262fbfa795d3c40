/*
 * Turns JSON text into a Value tree by recursive descent, and writes single strings and numbers
 * back as JSON. parseJson and readJsonFile each make a JsonReader for one document; its value()
 * looks at the next byte and calls the reader for that kind, which for arrays and objects calls
 * value() again. The read position p_ and the two gathering stacks are shared by these calls, so
 * each must leave p_ just past what it read and the stacks as it found them. The first error
 * throws JsonError and ends the reading.
 */
#include "engine/scene_io/Json.h"

#include "engine/core/ValueArena.h"

#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace engine {

// ---------------------------------------------------------------------------
// Errors.

namespace {
// A line of 0 or less means there is no position to give, as when the file cannot be opened, and
// leaves it out of the message.
std::string errorText(const std::string& file, int line, int column, const std::string& problem) {
  if (line <= 0) return file + ": " + problem;
  return file + ": line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + problem;
}
}  // namespace

JsonError::JsonError(const std::string& file, int line, int column, const std::string& problem)
    : std::runtime_error(errorText(file, line, column, problem)), file_(file), line_(line), column_(column), problem_(problem) {}

// ---------------------------------------------------------------------------
// The reader: one pass over the text, straight into a tree in one arena. The
// text is kept in the arena, so keys and strings without escapes are views
// into it; arrays and objects are gathered on two stacks while they are read
// and put into the arena, each in one piece, when they close. Lines and columns
// are counted only when there is an error to report.

namespace detail {

// Good for one document() call: the arena may be handed away at its end, and p_ is not set back.
class JsonReader {
 public:
  // The text is moved into the arena before the pointers are taken, because the tree's views must
  // point at the copy that lives as long as the tree.
  JsonReader(std::string&& text, const std::string& file) : file_(file) {
    arena_ = ValueArena::make(text.size() / 2 + 1024);
    const std::string_view kept = arena_->keepText(std::move(text));
    begin_ = p_ = kept.data();
    end_ = kept.data() + kept.size();
    open_.reserve(32);
  }
  // Still holds the arena when reading threw or the top value was a number, a bool or null; after
  // a hand-over the pointer is null.
  ~JsonReader() { ValueArena::unref(arena_); }
  JsonReader(const JsonReader&) = delete;
  JsonReader& operator=(const JsonReader&) = delete;

  Value document() {
    if (end_ - p_ >= 3 && std::memcmp(p_, "\xEF\xBB\xBF", 3) == 0) p_ += 3;  // a byte order mark
    Value root;
    skipSpace();
    value(root);
    skipSpace();
    if (p_ != end_) fail(p_, "expected the end of the file after the value, found " + found(p_));
    // Only these kinds can point into the arena. A number, bool or null stands alone, and the
    // destructor then drops the arena.
    if (root.kind_ == Value::Kind::String || root.kind_ == Value::Kind::Array || root.kind_ == Value::Kind::Object) {
      arena_->own(root);
      arena_ = nullptr;
    }
    return root;
  }

 private:
  // A position on the stack is kept as an index, since growing the vector would leave a pointer
  // dangling.
  struct Open {
    bool array;
    size_t start;  // its first item or member on the stacks
  };

  static bool digit(char c) { return c >= '0' && c <= '9'; }

  void skipSpace() {
    // Any other control character also gets past this test, but the loop stops at it and the
    // caller reports it.
    if (p_ < end_ && static_cast<unsigned char>(*p_) > ' ') return;  // most often: nothing to skip
    while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
  }

  std::string found(const char* at) const {
    if (at >= end_) return "the end of the file";
    const unsigned char c = static_cast<unsigned char>(*at);
    if (c >= 0x20 && c < 0x7f) return std::string("'") + static_cast<char>(c) + "'";
    char buf[16];
    std::snprintf(buf, sizeof buf, "byte 0x%02x", c);
    return buf;
  }

  // Scans again from the start of the text, so the cost falls on errors alone. Only '\n' ends a
  // line, so "\r\n" counts once. UTF-8 continuation bytes (10xxxxxx) are not counted: "é" is two
  // bytes and one column.
  [[noreturn]] void fail(const char* at, const std::string& problem) const {
    int line = 1;
    const char* lineStart = begin_;
    for (const char* q = begin_; q < at; ++q)
      if (*q == '\n') {
        ++line;
        lineStart = q + 1;
      }
    int column = 1;
    for (const char* q = lineStart; q < at; ++q)
      if ((static_cast<unsigned char>(*q) & 0xc0) != 0x80) ++column;  // characters, not bytes
    throw JsonError(file_, line, column, problem);
  }

  // Where the innermost open container sits, as "objects[2].components[0]: ".
  std::string where() const {
    // The innermost container is left out, as the caller's message speaks of its key. For the
    // example above, open_ holds object, array, object, array, object. The first array starts at 0
    // and the second at 3, so the index is 3 - 0 - 1 = 2; the second has one item on the stack, so
    // its index is 0.
    std::string s;
    for (size_t i = 0; i + 1 < open_.size(); ++i) {
      const Open& o = open_[i];
      // Its entries end where the next container of its kind inside it starts.
      size_t end = o.array ? items_.size() : members_.size();
      for (size_t j = i + 1; j < open_.size(); ++j)
        if (open_[j].array == o.array) {
          end = open_[j].start;
          break;
        }
      if (o.array) {
        s += "[" + std::to_string(end - o.start - 1) + "]";
      } else {
        if (!s.empty()) s += ".";
        // The last member before the inner object's start is the one whose value is being read.
        // This relies on object() pushing the key before it reads the value.
        s += members_[end - 1].key;
      }
    }
    return s.empty() ? s : s + ": ";
  }

  // Tested before the push, so 256 levels pass and the 257th fails. This also bounds the recursion
  // of value(), array() and object(), and so the call stack.
  void enter(bool array) {
    if (open_.size() >= static_cast<size_t>(kJsonMaxDepth))
      fail(p_, "nested too deeply (more than " + std::to_string(kJsonMaxDepth) + " arrays and objects inside each other)");
    open_.push_back({array, array ? items_.size() : members_.size()});
  }

  // `out` must come in freshly made: for null, nothing is written to it.
  void value(Value& out) {
    if (p_ == end_) fail(p_, "unexpected end of the file: expected a value");
    switch (*p_) {
      case '{': object(out); return;
      case '[': array(out); return;
      case '"': ValueArena::setString(out, string()); return;
      case 't':
        literal("true");
        out.kind_ = Value::Kind::Bool;
        out.b_ = true;
        return;
      case 'f':
        literal("false");
        out.kind_ = Value::Kind::Bool;
        out.b_ = false;
        return;
      case 'n': literal("null"); return;
      default:
        if (*p_ == '-' || digit(*p_)) {
          out.kind_ = Value::Kind::Number;
          out.n_ = number();
          return;
        }
        fail(p_, "expected a value, found " + found(p_));
    }
  }

  // Checks the word's letters alone. In "truex" the word passes, and the caller then fails on the
  // 'x' where it wants a comma, a close or the end.
  void literal(const char* word) {
    const size_t n = std::strlen(word);
    if (static_cast<size_t>(end_ - p_) < n || std::memcmp(p_, word, n) != 0)
      fail(p_, "expected a value, found " + found(p_) + " (not " + word + ")");
    p_ += n;
  }

  // After an item of a container: true past a ',' (another item follows),
  // false past the container's `close`.
  bool another(char close, const char* item) {
    // A comma before the close returns true, so the caller goes on to read an entry, meets the
    // bracket and fails. That is how trailing commas are refused.
    skipSpace();
    if (p_ < end_ && *p_ == ',') {
      ++p_;
      skipSpace();
      return true;
    }
    if (p_ < end_ && *p_ == close) {
      ++p_;
      return false;
    }
    fail(p_, std::string("expected ',' or '") + close + "' after " + item + ", found " + found(p_));
  }

  // Nested arrays share items_, each above its parent's items. In [1,[2,3],4] the outer array
  // fills slot 0 and reserves slot 1; the inner one uses slots 2 and 3, copies them out and cuts
  // the stack back to 2. Then slot 1 gets the inner array, 4 goes into slot 2, and three items are
  // copied as one block.
  void array(Value& out) {
    enter(true);
    ++p_;
    skipSpace();
    const size_t start = items_.size();
    if (p_ < end_ && *p_ == ']') {
      ++p_;
    } else {
      for (;;) {
        // The slot is taken before the item is read, so that nested arrays start above it and
        // where() can count it.
        items_.emplace_back();
        Value item;  // read aside: the stack may move while nested containers are read
        value(item);
        // Copies the bytes without running an assignment. back() is this item's slot again,
        // because nested arrays have removed their own items by now.
        std::memcpy(&items_.back(), static_cast<const void*>(&item), sizeof item);
        if (!another(']', "an array item")) break;
      }
    }
    const size_t n = items_.size() - start;
    Value* items = nullptr;
    if (n) {
      items = static_cast<Value*>(arena_->allocate(n * sizeof(Value), alignof(Value)));
      std::memcpy(static_cast<void*>(items), items_.data() + start, n * sizeof(Value));
    }
    // Must come before the return: the enclosing array writes to items_.back() and would otherwise
    // hit one of these items.
    items_.resize(start);
    ValueArena::setArray(out, items, n);
    open_.pop_back();
  }

  // Works as array() does, on members_. Up to 16 keys, a new key is compared with the earlier ones
  // in turn; from then on a hash set answers, so a large object does not cost quadratic time.
  void object(Value& out) {
    enter(false);
    ++p_;
    skipSpace();
    const size_t start = members_.size();
    std::unique_ptr<std::unordered_set<std::string_view>> seen;  // for objects with many keys
    constexpr size_t kScanned = 16;
    if (p_ < end_ && *p_ == '}') {
      ++p_;
    } else {
      for (;;) {
        if (p_ == end_ || *p_ != '"') fail(p_, "expected a key in double quotes, found " + found(p_));
        const char* keyAt = p_;
        // The view points into the text or the arena, not into members_ or scratch_, so it stays
        // valid in `seen` and on the stack as both grow.
        const std::string_view key = string();
        bool twice = false;
        if (seen) {
          twice = !seen->insert(key).second;
        } else {
          for (size_t i = start; i < members_.size(); ++i)
            if (sameKey(members_[i].key, key)) {
              twice = true;
              break;
            }
        }
        if (twice) {
          members_.push_back({key, {}});
          fail(keyAt, where() + "key \"" + std::string(key) + "\" appears twice");
        }
        skipSpace();
        if (p_ == end_ || *p_ != ':') fail(p_, "expected ':' after the key, found " + found(p_));
        ++p_;
        skipSpace();
        members_.push_back({key, {}});
        // Filled once, when the 16th key has been pushed; the 17th is the first to be looked up in
        // the set. Keys after that enter it through the insert above.
        if (!seen && members_.size() - start == kScanned) {
          seen = std::make_unique<std::unordered_set<std::string_view>>();
          for (size_t i = start; i < members_.size(); ++i) seen->insert(members_[i].key);
        }
        Value v;  // read aside: the stack may move while nested containers are read
        value(v);
        std::memcpy(&members_.back().value, static_cast<const void*>(&v), sizeof v);
        if (!another('}', "an object member")) break;
      }
    }
    const size_t n = members_.size() - start;
    Value::Member* members = nullptr;
    if (n) {
      members = static_cast<Value::Member*>(arena_->allocate(n * sizeof(Value::Member), alignof(Value::Member)));
      std::memcpy(static_cast<void*>(members), members_.data() + start, n * sizeof(Value::Member));
    }
    members_.resize(start);
    ValueArena::setObject(out, members, n);
    open_.pop_back();
  }

  // A string: a view into the text, or, when it has escapes, its decoded
  // characters in the arena.
  std::string_view string() {
    // Kept so that a string without an end is reported at its opening quote and not at the end of
    // the file.
    const char* quote = p_++;
    const char* q = p_;
    for (;;) {
      // Runs over plain ASCII quickly and stops at a byte that needs a decision: a quote, a
      // backslash, a control character or the start of a longer character.
      while (q < end_) {
        const unsigned char c = static_cast<unsigned char>(*q);
        if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
        ++q;
      }
      if (q == end_) fail(quote, "a string that never ends");
      const unsigned char c = static_cast<unsigned char>(*q);
      if (c == '"') {
        const std::string_view s(p_, static_cast<size_t>(q - p_));
        p_ = q + 1;
        return s;
      }
      if (c == '\\') break;
      if (c < 0x20) controlCharacter(q);
      q += utf8(q);
    }
    // Escapes: decoded into a scratch buffer, then into the arena.
    scratch_.assign(p_, static_cast<size_t>(q - p_));
    // Now at the first backslash; what came before it is already in scratch_. From here p_ moves
    // along with what has been decoded.
    p_ = q;
    for (;;) {
      const char* r = p_;
      while (r < end_) {
        const unsigned char c = static_cast<unsigned char>(*r);
        if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
        ++r;
      }
      scratch_.append(p_, static_cast<size_t>(r - p_));
      p_ = r;
      if (p_ == end_) fail(quote, "a string that never ends");
      const unsigned char c = static_cast<unsigned char>(*p_);
      if (c == '"') {
        ++p_;
        // Copied because the next string with escapes overwrites scratch_.
        return arena_->copy(scratch_);
      }
      if (c == '\\') {
        escape(scratch_);
      } else if (c < 0x20) {
        controlCharacter(p_);
      } else {
        const size_t n = utf8(p_);
        scratch_.append(p_, n);
        p_ += n;
      }
    }
  }

  [[noreturn]] void controlCharacter(const char* at) const {
    char buf[64];
    std::snprintf(buf, sizeof buf, "control character U+%04X in a string (write it as an escape)", static_cast<unsigned char>(*at));
    fail(at, buf);
  }

  // The length of the character of two to four bytes at `at`, checked.
  size_t utf8(const char* at) const {
    const unsigned char* s = reinterpret_cast<const unsigned char*>(at);
    const size_t left = static_cast<size_t>(end_ - at);
    size_t n = 0;
    // Narrowed for four lead bytes. After 0xe0 and 0xf0 a smaller second byte would be an overlong
    // form, after 0xed a larger one would be a surrogate, and after 0xf4 a larger one would pass
    // U+10FFFF. Leads 0xc0 and 0xc1 could only be overlong, so they match no branch and n stays 0.
    unsigned char lo = 0x80, hi = 0xbf;  // the range of the second byte
    if (s[0] >= 0xc2 && s[0] <= 0xdf) {
      n = 2;
    } else if (s[0] >= 0xe0 && s[0] <= 0xef) {
      n = 3;
      if (s[0] == 0xe0) lo = 0xa0;
      if (s[0] == 0xed) hi = 0x9f;
    } else if (s[0] >= 0xf0 && s[0] <= 0xf4) {
      n = 4;
      if (s[0] == 0xf0) lo = 0x90;
      if (s[0] == 0xf4) hi = 0x8f;
    }
    // The length is tested before s[1] is read, so a character cut off by the end of the text
    // fails without a read past it.
    bool ok = n > 0 && left >= n && s[1] >= lo && s[1] <= hi;
    for (size_t i = 2; ok && i < n; ++i) ok = s[i] >= 0x80 && s[i] <= 0xbf;
    if (!ok) fail(at, "text that is not UTF-8 in a string");
    return n;
  }

  unsigned hex4(const char* at) {
    if (end_ - at < 4) fail(at, "expected four hex digits after \\u");
    unsigned v = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = at[i];
      // Each digit moves the earlier ones up four bits: "00e9" gives 0, 0, 0xe, then 0xe9.
      v <<= 4;
      if (c >= '0' && c <= '9') v |= static_cast<unsigned>(c - '0');
      else if (c >= 'a' && c <= 'f') v |= static_cast<unsigned>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F') v |= static_cast<unsigned>(c - 'A' + 10);
      else fail(at + i, "expected four hex digits after \\u, found " + found(at + i));
    }
    return v;
  }

  // Enters with p_ on the backslash, appends the decoded character to `out` and leaves p_ after
  // the whole escape, which is 12 bytes for a surrogate pair.
  void escape(std::string& out) {
    const char* at = p_;
    if (end_ - p_ < 2) fail(p_ + 1, "a string that never ends");
    const char e = p_[1];
    p_ += 2;
    switch (e) {
      case '"': out += '"'; return;
      case '\\': out += '\\'; return;
      case '/': out += '/'; return;
      case 'b': out += '\b'; return;
      case 'f': out += '\f'; return;
      case 'n': out += '\n'; return;
      case 'r': out += '\r'; return;
      case 't': out += '\t'; return;
      case 'u': break;
      default: fail(at, "unknown escape \\" + std::string(1, e == 0 ? '0' : e) + " in a string");
    }
    unsigned cp = hex4(p_);
    p_ += 4;
    if (cp >= 0xdc00 && cp <= 0xdfff) fail(at, "a \\u escape that is half of a pair (a low surrogate alone)");
    if (cp >= 0xd800 && cp <= 0xdbff) {
      if (end_ - p_ < 6 || p_[0] != '\\' || p_[1] != 'u') fail(at, "a \\u escape that is half of a pair (no low surrogate after it)");
      const unsigned low = hex4(p_ + 2);
      if (low < 0xdc00 || low > 0xdfff) fail(p_, "a \\u escape that is half of a pair (no low surrogate after it)");
      p_ += 6;
      cp = 0x10000 + ((cp - 0xd800) << 10) + (low - 0xdc00);
    }
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xc0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3f));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xe0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
      out += static_cast<char>(0x80 | (cp & 0x3f));
    } else {
      out += static_cast<char>(0xf0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3f));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
      out += static_cast<char>(0x80 | (cp & 0x3f));
    }
  }

  // Checks the JSON grammar first, finding the end q, and converts afterwards. The order matters
  // because from_chars accepts forms that JSON forbids, such as a leading zero.
  double number() {
    const char* start = p_;
    const char* q = p_;
    const bool negative = *q == '-';
    if (negative) ++q;
    if (q == end_ || !digit(*q)) fail(q, "expected a digit in a number, found " + found(q));
    // The digits, whole and fraction, as one integer while it stays exact.
    std::uint64_t mantissa = 0;
    int digits = 0;     // significant digits read into it
    int fraction = 0;   // of them, after the point
    bool exact = true;  // nothing dropped
    // A whole part of 0 adds no significant digit, so a fraction after it still has room for 19.
    if (*q == '0') {
      ++q;
      if (q < end_ && digit(*q)) fail(start, "a number with a leading zero");
    } else {
      for (; q < end_ && digit(*q); ++q) {
        // Nineteen digits always fit in 64 bits, twenty may not. Further digits are dropped and
        // `exact` sends the number to from_chars.
        if (digits < 19) mantissa = mantissa * 10 + static_cast<std::uint64_t>(*q - '0');
        else exact = false;
        ++digits;
      }
    }
    if (q < end_ && *q == '.') {
      ++q;
      if (q == end_ || !digit(*q)) fail(q, "expected a digit after the decimal point, found " + found(q));
      for (; q < end_ && digit(*q); ++q) {
        if (mantissa == 0 && *q == '0') {
          // In 0.001 the two zeros and the 1 make fraction 3 with mantissa 1 and one significant
          // digit, giving 1 / 1000.
          ++fraction;  // leading zeros of the fraction are not significant
        } else if (digits < 19) {
          mantissa = mantissa * 10 + static_cast<std::uint64_t>(*q - '0');
          ++digits;
          ++fraction;
        } else {
          exact = false;
        }
      }
    }
    bool exponent = false;
    if (q < end_ && (*q == 'e' || *q == 'E')) {
      ++q;
      if (q < end_ && (*q == '+' || *q == '-')) ++q;
      if (q == end_ || !digit(*q)) fail(q, "expected a digit in the exponent, found " + found(q));
      while (q < end_ && digit(*q)) ++q;
      exponent = true;
    }
    p_ = q;
    // A mantissa a double holds exactly over a power of ten it holds exactly:
    // one division, rounded as the exact quotient is.
    static constexpr double kTens[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    // 12.375 has mantissa 12375 and fraction 3, so it becomes 12375 / 1000. The sign is put on
    // last, which also keeps -0 negative.
    if (exact && !exponent && mantissa < (std::uint64_t(1) << 53) && fraction <= 22) {
      const double d = static_cast<double>(mantissa) / kTens[fraction];
      return negative ? -d : d;
    }
    double d = 0;
    const auto [end, ec] = std::from_chars(start, q, d);
    if (ec == std::errc() && end == q) return d;
    // from_chars leaves d unchanged here and does not say which end of the range was passed.
    // strtod does: 1e-400 comes back finite, 1e400 as infinity. It needs terminated text, hence
    // the copy.
    if (ec == std::errc::result_out_of_range) {
      // Too small is a tiny number or zero; too large has no value.
      const std::string text(start, q);
      d = std::strtod(text.c_str(), nullptr);
      if (std::isfinite(d)) return d;
      fail(start, "a number too large for a double");
    }
    fail(start, "a malformed number");
  }

  // An item or a member being gathered: the bytes of a value that owns nothing.
  struct alignas(Value) RawValue {
    unsigned char bytes[sizeof(Value)];
  };
  struct RawMember {
    std::string_view key;
    RawValue value;
  };
  // Finished blocks are copied byte for byte into Value::Member, so size and value position must
  // agree; a change to either type stops the build here.
  static_assert(sizeof(RawMember) == sizeof(Value::Member) && offsetof(RawMember, value) == offsetof(Value::Member, second));

  const char* begin_ = nullptr;
  const char* p_ = nullptr;
  const char* end_ = nullptr;
  // A reference, so the caller's name must outlive the reader.
  const std::string& file_;
  ValueArena* arena_ = nullptr;     // the tree's, until the document hands it to its top value
  std::vector<Open> open_;          // the arrays and objects being read, innermost last
  std::vector<RawValue> items_;     // the items of the open arrays
  std::vector<RawMember> members_;  // the members of the open objects
  std::string scratch_;             // a string with escapes, while it is decoded
};

}  // namespace detail

// The reader is gone when this returns; the tree lives on because its top value has taken over the
// arena.
Value parseJson(std::string_view text, const std::string& file) {
  return detail::JsonReader(std::string(text), file).document();
}


Value readJsonFile(const std::string& path) {
  std::error_code ec;
  // Asked first because opening a folder for reading can succeed on Linux, with only the read
  // failing. An error in `ec` is passed over: fopen then gives the reason.
  if (std::filesystem::is_directory(path, ec)) throw JsonError(path, 0, 0, "cannot read the file: it is a folder");
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) throw JsonError(path, 0, 0, std::string("cannot open the file (") + std::strerror(errno) + ")");
  // Read in one piece at the size the file has, then on in case it grew.
  std::string text;
  struct stat info {};
  // The size is only a first guess. Where it is reported as 0, text stays empty and the loop below
  // reads the whole file in blocks.
  if (fstat(fileno(f), &info) == 0 && info.st_size > 0) text.resize(static_cast<size_t>(info.st_size));
  const size_t got = text.empty() ? 0 : std::fread(text.data(), 1, text.size(), f);
  // A full first read does not prove the end was reached, so reading goes on until nothing comes.
  // A short one means the end or an error, and the unused tail is cut off.
  if (got == text.size()) {
    char buf[65536];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
  } else {
    text.resize(got);
  }
  const bool failed = std::ferror(f) != 0;
  // Saved before fclose, which may change errno.
  const int err = errno;
  std::fclose(f);
  if (failed) throw JsonError(path, 0, 0, std::string("cannot read the file (") + std::strerror(err) + ")");
  return detail::JsonReader(std::move(text), path).document();
}

std::string jsonQuote(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  for (const char ch : text) {
    const unsigned char c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += ch;
        }
    }
  }
  out += '"';
  return out;
}

// to_chars ignores the locale, so the decimal sign is always a point. It writes no terminator,
// hence the string built from both ends; 0.1 gives "0.1" and 3.0 gives "3".
std::string jsonNumber(double d) {
  if (!std::isfinite(d)) return "null";
  char buf[64];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d);
  return ec == std::errc() ? std::string(buf, end) : "null";
}

}  // namespace engine
