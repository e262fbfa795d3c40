#include "engine/prefs/Prefs.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <limits>
#include <system_error>

namespace engine {
namespace {

using Type = Prefs::Entry::Type;

// On disk a row is (key, type, ival, fval, sval):
//   Int     ival = the value
//   Float   ival = the float's 32 bits, read back exactly; fval = the value,
//           only for people looking at the file with other tools
//   String  sval = the bytes
// The type column holds the enum's value, so its order is part of the format.
static_assert(static_cast<int>(Type::Int) == 0);
static_assert(static_cast<int>(Type::Float) == 1);
static_assert(static_cast<int>(Type::String) == 2);

constexpr const char* kColumns[] = {"key", "type", "ival", "fval", "sval"};

// Writers wait this long for another connection's lock before a flush fails.
constexpr int kBusyTimeoutMs = 100;

// The file is damaged rather than out of reach: opening salvages it.
class Damaged : public PrefsError {
 public:
  Damaged(const std::string& path, std::string reason)
      : PrefsError("prefs '" + path + "': " + reason), reason(std::move(reason)) {}
  std::string reason;
};

std::filesystem::path folderOf(const std::string& path) {
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  return parent.empty() ? std::filesystem::path(".") : parent;
}

// Why the store at `path` cannot be written, or "" when nothing stands in the
// way: the folder must take new files (the journal), the files must be writable.
std::string writeProblem(const std::string& path) {
  const auto denied = [](const std::filesystem::path& p) { return access(p.c_str(), W_OK) == 0 ? 0 : errno; };
  const std::filesystem::path folder = folderOf(path);
  if (const int e = denied(folder)) {
    if (e == EROFS) return "the file system is read-only";
    if (e == EACCES || e == EPERM) return "the folder '" + folder.string() + "' is read-only";
  }
  for (const char* suffix : {"", "-wal", "-shm"}) {
    const std::string file = path + suffix;
    if (access(file.c_str(), F_OK) != 0) continue;
    if (const int e = denied(file)) {
      if (e == EROFS) return "the file system is read-only";
      if (e == EACCES || e == EPERM)
        return *suffix ? "the file '" + file + "' is read-only" : std::string("the file is read-only");
    }
  }
  return "";
}

// One row as stored: each column's storage class (SQLITE_INTEGER, SQLITE_TEXT,
// SQLITE_NULL, ...) and its value.
struct RawRow {
  int keyClass = SQLITE_NULL, typeClass = SQLITE_NULL, ivalClass = SQLITE_NULL, svalClass = SQLITE_NULL;
  std::string key, sval;
  std::int64_t type = 0, ival = 0;
};

// Turns a row into an entry; returns why it cannot, or "".
std::string toEntry(RawRow& row, Prefs::Entry& out) {
  if (row.keyClass != SQLITE_TEXT) return "a key that is not text";
  out.key = std::move(row.key);
  const auto bad = [&](const std::string& what) { return "key '" + out.key + "': " + what; };
  if (row.typeClass != SQLITE_INTEGER) return bad("type is not an integer");
  const bool hasInt = row.ivalClass == SQLITE_INTEGER;
  switch (row.type) {
    case static_cast<int>(Type::Int):
      if (!hasInt || row.ival < std::numeric_limits<int>::min() || row.ival > std::numeric_limits<int>::max())
        return bad("int value missing or out of range");
      out.type = Type::Int;
      out.i = static_cast<int>(row.ival);
      return "";
    case static_cast<int>(Type::Float):
      if (!hasInt || row.ival < 0 || row.ival > std::numeric_limits<std::uint32_t>::max())
        return bad("float bits missing or out of range");
      out.type = Type::Float;
      out.f = std::bit_cast<float>(static_cast<std::uint32_t>(row.ival));
      return "";
    case static_cast<int>(Type::String):
      if (row.svalClass != SQLITE_TEXT) return bad("string value missing");
      out.type = Type::String;
      out.s = std::move(row.sval);
      return "";
    default:
      return bad("unknown value type " + std::to_string(row.type));
  }
}

// Reads one row of (key, type, ival, sval) into `out`; returns why it cannot, or "".
std::string readRow(sqlite3_stmt* st, Prefs::Entry& out) {
  RawRow row;
  const auto text = [st](int column) {
    return std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, column)),
                       static_cast<std::size_t>(sqlite3_column_bytes(st, column)));
  };
  row.keyClass = sqlite3_column_type(st, 0);
  if (row.keyClass == SQLITE_TEXT) row.key = text(0);
  row.typeClass = sqlite3_column_type(st, 1);
  row.type = sqlite3_column_int64(st, 1);
  row.ivalClass = sqlite3_column_type(st, 2);
  row.ival = sqlite3_column_int64(st, 2);
  row.svalClass = sqlite3_column_type(st, 3);
  if (row.svalClass == SQLITE_TEXT) row.sval = text(3);
  return toEntry(row, out);
}

// ---- reading a damaged file page by page

// Reads a big-endian varint at `at`; false when it runs past `end`.
bool readVarint(const unsigned char*& at, const unsigned char* end, std::uint64_t& out) {
  out = 0;
  for (int i = 0; i < 9; ++i) {
    if (at >= end) return false;
    const unsigned char b = *at++;
    if (i == 8) {
      out = (out << 8) | b;
      return true;
    }
    out = (out << 7) | (b & 0x7f);
    if (!(b & 0x80)) return true;
  }
  return true;
}

// Decodes the record of one row (key, type, ival, fval, sval); false when it is
// not one.
bool decodeRecord(const unsigned char* p, const unsigned char* end, RawRow& row) {
  const unsigned char* at = p;
  std::uint64_t headerSize = 0;
  if (!readVarint(at, end, headerSize) || headerSize > static_cast<std::uint64_t>(end - p)) return false;
  const unsigned char* headerEnd = p + headerSize;
  std::vector<std::uint64_t> types;
  while (at < headerEnd) {
    std::uint64_t t = 0;
    if (!readVarint(at, headerEnd, t)) return false;
    types.push_back(t);
  }
  if (types.size() != 5) return false;
  const unsigned char* body = headerEnd;
  int* classes[5] = {&row.keyClass, &row.typeClass, &row.ivalClass, nullptr, &row.svalClass};
  for (std::size_t c = 0; c < 5; ++c) {
    const std::uint64_t t = types[c];
    std::uint64_t size = 0;
    int cls = SQLITE_NULL;
    std::int64_t value = 0;
    if (t >= 1 && t <= 6) {
      static constexpr int kSizes[] = {0, 1, 2, 3, 4, 6, 8};
      size = static_cast<std::uint64_t>(kSizes[t]);
      cls = SQLITE_INTEGER;
    } else if (t == 7) {
      size = 8;
      cls = SQLITE_FLOAT;
    } else if (t == 8 || t == 9) {
      cls = SQLITE_INTEGER;
      value = t == 9;
    } else if (t >= 12) {
      size = (t - 12) / 2;
      cls = t % 2 ? SQLITE_TEXT : SQLITE_BLOB;
    } else if (t != 0) {
      return false;
    }
    if (size > static_cast<std::uint64_t>(end - body)) return false;
    if (cls == SQLITE_INTEGER && size > 0) {
      std::uint64_t u = body[0] & 0x80 ? ~std::uint64_t{0} : 0;
      for (std::uint64_t i = 0; i < size; ++i) u = (u << 8) | body[i];
      value = static_cast<std::int64_t>(u);
    }
    if (classes[c]) *classes[c] = cls;
    const std::string text(reinterpret_cast<const char*>(body), static_cast<std::size_t>(size));
    if (c == 0) row.key = text;
    if (c == 1) row.type = value;
    if (c == 2) row.ival = value;
    if (c == 4) row.sval = text;
    body += size;
  }
  return true;
}

// Rows found on the leaf pages of the file that are not on its free list, for
// a file whose tree can no longer be walked (a page cut off or overwritten).
// A row too long for its page (spilled to overflow pages) is not read.
std::vector<Prefs::Entry> readLeafPages(const std::string& bytes) {
  std::vector<Prefs::Entry> out;
  if (bytes.size() < 100 || std::memcmp(bytes.data(), "SQLite format 3", 16) != 0) return out;
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto be32 = [&](std::size_t at) {
    return static_cast<std::uint32_t>(data[at]) << 24 | static_cast<std::uint32_t>(data[at + 1]) << 16 |
           static_cast<std::uint32_t>(data[at + 2]) << 8 | data[at + 3];
  };
  std::size_t pageSize = static_cast<std::size_t>(data[16]) << 8 | data[17];
  if (pageSize == 1) pageSize = 65536;
  if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1))) return out;
  const std::size_t usable = pageSize - data[20];
  if (usable < 480) return out;
  const std::size_t pages = bytes.size() / pageSize;

  // Pages on the free list hold old rows: leave them out.
  std::vector<bool> free(pages + 1, false);
  for (std::uint32_t trunk = be32(32), hops = 0; trunk > 0 && trunk <= pages && hops < pages; ++hops) {
    free[trunk] = true;
    const std::size_t base = (trunk - 1) * pageSize;
    const std::uint32_t leaves = be32(base + 4);
    for (std::uint32_t i = 0; i < leaves && 8 + 4 * (i + 1) <= usable; ++i) {
      const std::uint32_t leaf = be32(base + 8 + 4 * i);
      if (leaf > 0 && leaf <= pages) free[leaf] = true;
    }
    trunk = be32(base);
  }

  const std::size_t maxLocal = (usable - 12) * 64 / 255 - 23;
  for (std::size_t page = 2; page <= pages; ++page) {
    if (free[page]) continue;
    const unsigned char* pg = data + (page - 1) * pageSize;
    if (pg[0] != 0x0a) continue;  // a leaf of a table keyed by its first column
    const std::size_t cells = static_cast<std::size_t>(pg[3]) << 8 | pg[4];
    for (std::size_t c = 0; c < cells && 8 + 2 * c + 1 < usable; ++c) {
      const std::size_t offset = static_cast<std::size_t>(pg[8 + 2 * c]) << 8 | pg[8 + 2 * c + 1];
      if (offset < 8 || offset >= usable) continue;
      const unsigned char* at = pg + offset;
      const unsigned char* end = pg + usable;
      std::uint64_t payload = 0;
      if (!readVarint(at, end, payload) || payload > maxLocal || payload > static_cast<std::uint64_t>(end - at))
        continue;
      RawRow row;
      Prefs::Entry e;
      if (decodeRecord(at, at + payload, row) && toEntry(row, e).empty()) out.push_back(std::move(e));
    }
  }
  return out;
}

// Every key that still reads from the damaged store at `path`. Works on a copy,
// so the damaged file is left exactly as it was; a header whose version bytes
// forbid reading or writing is set right in the copy. The keys are read through
// the database in key order up to the first broken page, then backwards from
// the end down to it; keys still missing are looked for on the file's pages.
std::vector<Prefs::Entry> readWhatRemains(const std::string& path) {
  namespace fs = std::filesystem;
  const std::string copy = path + ".read";
  std::error_code ec;
  for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(copy + suffix, ec);
  fs::copy_file(path, copy, ec);
  if (ec) return {};
  if (fs::exists(path + "-wal")) fs::copy_file(path + "-wal", copy + "-wal", ec);
  {
    std::fstream f(copy, std::ios::in | std::ios::out | std::ios::binary);
    char header[20] = {};
    if (f.read(header, sizeof header) && std::memcmp(header, "SQLite format 3", 16) == 0) {
      const char version = fs::exists(copy + "-wal") ? 2 : 1;
      for (const int at : {18, 19}) {
        if (header[at] == 1 || header[at] == 2) continue;
        f.seekp(at);
        f.put(version);
      }
    }
  }

  std::vector<Prefs::Entry> out;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(copy.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK) {
    // Trusts the file's real size over its header's page count, so a store cut
    // short still opens.
    sqlite3_exec(db, "PRAGMA writable_schema=ON", nullptr, nullptr, nullptr);
    // Returns false when the scan stopped on an error.
    const auto scan = [&](const char* sql, const std::string* after) {
      sqlite3_stmt* st = nullptr;
      if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return false;
      }
      if (after) sqlite3_bind_text64(st, 1, after->data(), after->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
      int rc;
      while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        Prefs::Entry e;
        if (readRow(st, e).empty()) out.push_back(std::move(e));
      }
      sqlite3_finalize(st);
      return rc == SQLITE_DONE;
    };
    bool whole = scan("SELECT key, type, ival, sval FROM prefs ORDER BY key", nullptr);
    if (!whole) {
      if (out.empty()) {
        scan("SELECT key, type, ival, sval FROM prefs ORDER BY key DESC", nullptr);
      } else {
        const std::string last = out.back().key;
        scan("SELECT key, type, ival, sval FROM prefs WHERE key > ?1 ORDER BY key DESC", &last);
      }
      std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.key < b.key; });
      std::vector<std::string> found;
      for (const auto& e : out) found.push_back(e.key);
      std::ifstream in(path, std::ios::binary);
      const std::string bytes{std::istreambuf_iterator<char>(in), {}};
      for (auto& e : readLeafPages(bytes)) {
        if (std::binary_search(found.begin(), found.end(), e.key)) continue;
        found.insert(std::lower_bound(found.begin(), found.end(), e.key), e.key);
        out.push_back(std::move(e));
      }
    }
  }
  sqlite3_close_v2(db);
  for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(copy + suffix, ec);
  return out;
}

// "prefs.db" -> "prefs-damaged-20261218T101500Z.db", with "-2", "-3"... when
// one of that second exists already.
std::string asideName(const std::string& path) {
  namespace fs = std::filesystem;
  const fs::path p(path);
  char stamp[32];
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
  const std::string base = (p.parent_path() / p.stem()).string() + "-damaged-" + stamp;
  for (int n = 1;; ++n) {
    const std::string name = base + (n > 1 ? "-" + std::to_string(n) : "") + p.extension().string();
    if (!fs::exists(name) && !fs::exists(name + "-wal")) return name;
  }
}

void syncFolder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  fsync(fd);
  ::close(fd);
}

}  // namespace

Prefs::Prefs() = default;

Prefs::Prefs(const std::string& path) : path_(path) {
  if (path_.empty()) throw PrefsError("prefs: empty file path");
  const std::filesystem::path parent = std::filesystem::path(path_).parent_path();
  if (!parent.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(parent, ec);
    if (ec) fail("cannot create folder '" + parent.string() + "': " + ec.message());
  }
  if (const std::string problem = writeProblem(path_); !problem.empty()) fail("cannot write: " + problem);
  try {
    try {
      open();
    } catch (const Damaged& damaged) {
      close();
      salvage(damaged.reason);
    }
  } catch (const Damaged& e) {
    close();
    throw PrefsError(e.what());
  } catch (...) {
    close();
    throw;
  }
}

Prefs::~Prefs() {
  try {
    flush();
  } catch (const std::exception& e) {
    std::cerr << "prefs: changes lost: " << e.what() << '\n';
  } catch (...) {
    std::cerr << "prefs '" << path_ << "': changes lost\n";
  }
  close();
}

// ---- in memory -------------------------------------------------------------

const Prefs::Slot* Prefs::find(const std::string& key, Type type) const {
  const auto it = slots_.find(key);
  if (it == slots_.end() || !it->second.live || it->second.type != type) return nullptr;
  return &it->second;
}

int Prefs::getInt(const std::string& key, int def) const {
  const Slot* slot = find(key, Type::Int);
  return slot ? slot->i : def;
}

float Prefs::getFloat(const std::string& key, float def) const {
  const Slot* slot = find(key, Type::Float);
  return slot ? slot->f : def;
}

std::string Prefs::getString(const std::string& key, const std::string& def) const {
  const Slot* slot = find(key, Type::String);
  return slot ? slot->s : def;
}

bool Prefs::hasKey(const std::string& key) const {
  const auto it = slots_.find(key);
  return it != slots_.end() && it->second.live;
}

// Each setter returns early when the key already holds that exact value, so
// code that sets the same setting every frame causes no writes.

void Prefs::setInt(const std::string& key, int value) {
  auto [it, added] = slots_.try_emplace(key);
  Slot& slot = it->second;
  if (!added && slot.live && slot.type == Type::Int && slot.i == value) return;
  slot.i = value;
  changed(*it, Type::Int);
}

void Prefs::setFloat(const std::string& key, float value) {
  auto [it, added] = slots_.try_emplace(key);
  Slot& slot = it->second;
  // Compare bits: 0 and -0 differ, and a NaN equals itself.
  if (!added && slot.live && slot.type == Type::Float &&
      std::bit_cast<std::uint32_t>(slot.f) == std::bit_cast<std::uint32_t>(value)) {
    return;
  }
  slot.f = value;
  changed(*it, Type::Float);
}

void Prefs::setString(const std::string& key, const std::string& value) {
  auto [it, added] = slots_.try_emplace(key);
  Slot& slot = it->second;
  if (!added && slot.live && slot.type == Type::String && slot.s == value) return;
  slot.s = value;
  changed(*it, Type::String);
}

void Prefs::changed(Node& node, Type type) {
  Slot& slot = node.second;
  slot.type = type;
  slot.live = true;
  if (type != Type::String) slot.s.clear();
  if (!slot.queued) {
    slot.queued = true;
    pending_.push_back(&node);
  }
}

void Prefs::deleteKey(const std::string& key) {
  const auto it = slots_.find(key);
  if (it == slots_.end() || !it->second.live) return;
  it->second.live = false;
  it->second.s = std::string();
  if (!it->second.queued) {
    it->second.queued = true;
    pending_.push_back(&*it);
  }
}

void Prefs::deleteAll() {
  pending_.clear();
  slots_.clear();
  wipe_ = true;
}

std::vector<Prefs::Entry> Prefs::entries() const {
  std::vector<Entry> out;
  out.reserve(slots_.size());
  for (const auto& [key, slot] : slots_) {
    if (slot.live) out.push_back(Entry{key, slot.type, slot.i, slot.f, slot.s});
  }
  std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
  return out;
}

std::string Prefs::formatValue(const Entry& entry) {
  switch (entry.type) {
    case Type::Int:
      return std::to_string(entry.i);
    case Type::Float: {
      char buf[32];
      const auto result = std::to_chars(buf, buf + sizeof buf, entry.f);
      std::string out(buf, result.ptr);
      // Keep floats recognisable next to ints: "1.0", not "1".
      if (out.find_first_of(".en") == std::string::npos) out += ".0";
      return out;
    }
    case Type::String: {
      std::string out;
      out.reserve(entry.s.size() + 2);
      out += '"';
      for (const unsigned char c : entry.s) {
        switch (c) {
          case '"': out += "\\\""; break;
          case '\\': out += "\\\\"; break;
          case '\n': out += "\\n"; break;
          case '\r': out += "\\r"; break;
          case '\t': out += "\\t"; break;
          default:
            if (c < 0x20 || c == 0x7f) {
              char hex[8];
              std::snprintf(hex, sizeof hex, "\\x%02x", c);
              out += hex;
            } else {
              out += static_cast<char>(c);  // UTF-8 passes through
            }
        }
      }
      out += '"';
      return out;
    }
  }
  return {};
}

// ---- on disk ---------------------------------------------------------------

void Prefs::fail(const std::string& what) const {
  throw PrefsError("prefs '" + path_ + "': " + what);
}

std::string Prefs::cause() const {
  if (!db_) return "out of memory";
  const int code = sqlite3_errcode(db_) & 0xff;
  const int sys = sqlite3_system_errno(db_);
  const bool os = code == SQLITE_IOERR || code == SQLITE_CANTOPEN || code == SQLITE_FULL || code == SQLITE_READONLY;
  if (code == SQLITE_FULL || (os && sys == ENOSPC)) return "the disk is full";
  if (os && sys == EDQUOT) return "the disk quota is used up";
  if (os || code == SQLITE_PERM) {
    if (const std::string problem = writeProblem(path_); !problem.empty()) return problem;
  }
  if (code == SQLITE_READONLY) return "the store's header marks it read-only";
  if (code == SQLITE_BUSY || code == SQLITE_LOCKED) return "another program is using the store";
  if (code == SQLITE_CORRUPT) return "the file is damaged";
  if (code == SQLITE_NOTADB) return "the file is not a store";
  if (os && sys == EIO) return "the disk reported a read or write error";
  std::string message = sqlite3_errmsg(db_);
  if (os && sys != 0) message += std::string(" (") + std::strerror(sys) + ")";
  return message;
}

void Prefs::failSql(const std::string& doing) const {
  const int code = db_ ? sqlite3_errcode(db_) & 0xff : SQLITE_NOMEM;
  if (code == SQLITE_CORRUPT || code == SQLITE_NOTADB) throw Damaged(path_, cause());
  if (code == SQLITE_READONLY && writeProblem(path_).empty()) throw Damaged(path_, cause());
  fail(doing + ": " + cause());
}

sqlite3_stmt* Prefs::prepare(const char* sql) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK) {
    sqlite3_finalize(statement);
    failSql("cannot read");
  }
  return statement;
}

// Runs a statement that returns no rows.
void Prefs::step(sqlite3_stmt* statement) {
  if (sqlite3_step(statement) != SQLITE_DONE) {
    const std::string why = cause();
    sqlite3_reset(statement);
    fail("cannot write: " + why);
  }
  sqlite3_reset(statement);
}

namespace {

// Finalizes a statement used only while opening.
struct Statement {
  sqlite3_stmt* p = nullptr;
  ~Statement() { sqlite3_finalize(p); }
};

}  // namespace

void Prefs::open() {
  if (sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                      nullptr) != SQLITE_OK) {
    failSql("cannot open");
  }
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);

  // Only read until the file is known to be a store: nothing may change a file
  // that holds something else.
  std::vector<std::string> columns;
  {
    Statement info{prepare("SELECT name FROM pragma_table_info('prefs') ORDER BY cid")};
    int rc;
    while ((rc = sqlite3_step(info.p)) == SQLITE_ROW) {
      columns.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(info.p, 0)));
    }
    if (rc != SQLITE_DONE) failSql("cannot read");
  }
  const bool fresh = columns.empty();
  if (fresh) {
    Statement any{prepare("SELECT 1 FROM sqlite_master LIMIT 1")};
    const int rc = sqlite3_step(any.p);
    if (rc == SQLITE_ROW) throw Damaged(path_, "not a prefs store: the file holds other tables");
    if (rc != SQLITE_DONE) failSql("cannot read");
  } else {
    if (!std::equal(columns.begin(), columns.end(), std::begin(kColumns), std::end(kColumns))) {
      throw Damaged(path_, "not a prefs store: unexpected columns in table prefs");
    }
    load();
  }

  {
    Statement mode{prepare("PRAGMA journal_mode=WAL")};
    if (sqlite3_step(mode.p) != SQLITE_ROW ||
        std::string(reinterpret_cast<const char*>(sqlite3_column_text(mode.p, 0))) != "wal") {
      failSql("cannot switch to WAL journal");
    }
  }
  if (sqlite3_exec(db_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr) != SQLITE_OK) {
    failSql("cannot set synchronous mode");
  }
  if (fresh && sqlite3_exec(db_,
                            "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, "
                            "ival INTEGER, fval REAL, sval TEXT) WITHOUT ROWID",
                            nullptr, nullptr, nullptr) != SQLITE_OK) {
    failSql("cannot create table");
  }
  // A store that takes no write would lose every change of the session: find
  // out now (a header marking the file read-only shows only here).
  // Setting the header's user version to what it is writes the first page,
  // and the rollback takes it back.
  int version = 0;
  {
    Statement read{prepare("PRAGMA user_version")};
    if (sqlite3_step(read.p) == SQLITE_ROW) version = sqlite3_column_int(read.p, 0);
  }
  const std::string probe = "PRAGMA user_version=" + std::to_string(version);
  if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) failSql("cannot write");
  const bool wrote = sqlite3_exec(db_, probe.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  const std::string why = wrote ? "" : cause();
  const int code = sqlite3_errcode(db_) & 0xff;
  sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  if (!wrote) {
    if (code == SQLITE_READONLY && writeProblem(path_).empty()) throw Damaged(path_, why);
    fail("cannot write: " + why);
  }

  begin_ = prepare("BEGIN IMMEDIATE");
  commit_ = prepare("COMMIT");
  rollback_ = prepare("ROLLBACK");
  put_ = prepare("REPLACE INTO prefs(key, type, ival, fval, sval) VALUES(?1, ?2, ?3, ?4, ?5)");
  erase_ = prepare("DELETE FROM prefs WHERE key = ?1");
  clear_ = prepare("DELETE FROM prefs");
}

void Prefs::load() {
  Statement rows{prepare("SELECT key, type, ival, sval FROM prefs")};
  sqlite3_stmt* st = rows.p;
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    Entry e;
    if (std::string why = readRow(st, e); !why.empty()) throw Damaged(path_, why);
    Slot slot;
    slot.type = e.type;
    slot.i = e.i;
    slot.f = e.f;
    slot.s = std::move(e.s);
    slots_.emplace(std::move(e.key), std::move(slot));
  }
  if (rc != SQLITE_DONE) failSql("cannot read");
}

// Moves the damaged store aside and starts a fresh one with what still reads.
// The keys are read before anything moves; the fresh store holds them after its
// first flush, here.
void Prefs::salvage(const std::string& damage) {
  namespace fs = std::filesystem;
  std::vector<Entry> keys = readWhatRemains(path_);
  const std::string aside = asideName(path_);
  for (const char* suffix : {"", "-wal", "-shm"}) {
    const std::string from = path_ + suffix;
    if (!fs::exists(from)) continue;
    std::error_code ec;
    fs::rename(from, aside + suffix, ec);
    if (ec) fail("cannot move the damaged store aside to '" + aside + suffix + "': " + ec.message());
  }
  syncFolder(folderOf(path_));
  slots_.clear();
  pending_.clear();
  open();
  for (Entry& e : keys) {
    switch (e.type) {
      case Type::Int: setInt(e.key, e.i); break;
      case Type::Float: setFloat(e.key, e.f); break;
      case Type::String: setString(e.key, e.s); break;
    }
  }
  flush();
  recovery_ = Recovery{damage, aside, static_cast<int>(keys.size())};
}

void Prefs::flush() {
  if (!dirty()) return;
  if (db_) write();
  // The file now matches memory: forget the changes and drop deleted keys.
  for (Node* node : pending_) {
    node->second.queued = false;
    if (!node->second.live) slots_.erase(slots_.find(node->first));
  }
  pending_.clear();
  wipe_ = false;
}

void Prefs::write() {
  step(begin_);
  try {
    if (wipe_) step(clear_);
    for (const Node* node : pending_) {
      if (node->second.live) {
        put(*node);
      } else {
        sqlite3_bind_text64(erase_, 1, node->first.data(), node->first.size(), SQLITE_STATIC, SQLITE_UTF8);
        step(erase_);
      }
    }
    step(commit_);
  } catch (...) {
    // A failed statement may already have ended the transaction.
    if (!sqlite3_get_autocommit(db_)) {
      sqlite3_step(rollback_);
      sqlite3_reset(rollback_);
    }
    throw;
  }
}

void Prefs::put(const Node& node) {
  const auto& [key, slot] = node;
  sqlite3_bind_text64(put_, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
  sqlite3_bind_int(put_, 2, static_cast<int>(slot.type));
  sqlite3_bind_null(put_, 3);
  sqlite3_bind_null(put_, 4);
  sqlite3_bind_null(put_, 5);
  switch (slot.type) {
    case Type::Int:
      sqlite3_bind_int(put_, 3, slot.i);
      break;
    case Type::Float:
      sqlite3_bind_int64(put_, 3, std::bit_cast<std::uint32_t>(slot.f));
      sqlite3_bind_double(put_, 4, slot.f);
      break;
    case Type::String:
      sqlite3_bind_text64(put_, 5, slot.s.data(), slot.s.size(), SQLITE_STATIC, SQLITE_UTF8);
      break;
  }
  step(put_);
}

void Prefs::close() noexcept {
  for (sqlite3_stmt** st : {&begin_, &commit_, &rollback_, &put_, &erase_, &clear_}) {
    sqlite3_finalize(*st);
    *st = nullptr;
  }
  sqlite3_close_v2(db_);
  db_ = nullptr;
}

}  // namespace engine
