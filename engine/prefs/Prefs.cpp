#include "engine/prefs/Prefs.h"

#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iostream>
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
  try {
    open();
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

sqlite3_stmt* Prefs::prepare(const char* sql) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK) {
    sqlite3_finalize(statement);
    fail(std::string("cannot read: ") + sqlite3_errmsg(db_));
  }
  return statement;
}

// Runs a statement that returns no rows.
void Prefs::step(sqlite3_stmt* statement) {
  if (sqlite3_step(statement) != SQLITE_DONE) {
    const std::string message = sqlite3_errmsg(db_);
    sqlite3_reset(statement);
    fail("cannot write: " + message);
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
    fail(std::string("cannot open: ") + (db_ ? sqlite3_errmsg(db_) : "out of memory"));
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
    if (rc != SQLITE_DONE) fail(std::string("cannot read: ") + sqlite3_errmsg(db_));
  }
  const bool fresh = columns.empty();
  if (fresh) {
    Statement any{prepare("SELECT 1 FROM sqlite_master LIMIT 1")};
    const int rc = sqlite3_step(any.p);
    if (rc == SQLITE_ROW) fail("not a prefs store: the file holds other tables");
    if (rc != SQLITE_DONE) fail(std::string("cannot read: ") + sqlite3_errmsg(db_));
  } else {
    if (!std::equal(columns.begin(), columns.end(), std::begin(kColumns), std::end(kColumns))) {
      fail("not a prefs store: unexpected columns in table prefs");
    }
    load();
  }

  {
    Statement mode{prepare("PRAGMA journal_mode=WAL")};
    if (sqlite3_step(mode.p) != SQLITE_ROW ||
        std::string(reinterpret_cast<const char*>(sqlite3_column_text(mode.p, 0))) != "wal") {
      fail(std::string("cannot switch to WAL journal: ") + sqlite3_errmsg(db_));
    }
  }
  if (sqlite3_exec(db_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr) != SQLITE_OK) {
    fail(std::string("cannot set synchronous mode: ") + sqlite3_errmsg(db_));
  }
  if (fresh && sqlite3_exec(db_,
                            "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, "
                            "ival INTEGER, fval REAL, sval TEXT) WITHOUT ROWID",
                            nullptr, nullptr, nullptr) != SQLITE_OK) {
    fail(std::string("cannot create table: ") + sqlite3_errmsg(db_));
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
    if (sqlite3_column_type(st, 0) != SQLITE_TEXT) fail("a key that is not text");
    std::string key(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                    static_cast<std::size_t>(sqlite3_column_bytes(st, 0)));
    const auto bad = [&](const char* what) { fail("key '" + key + "': " + what); };
    if (sqlite3_column_type(st, 1) != SQLITE_INTEGER) bad("type is not an integer");
    const sqlite3_int64 type = sqlite3_column_int64(st, 1);
    const bool hasInt = sqlite3_column_type(st, 2) == SQLITE_INTEGER;
    const sqlite3_int64 ival = sqlite3_column_int64(st, 2);

    Slot slot;
    switch (type) {
      case static_cast<int>(Type::Int):
        if (!hasInt || ival < std::numeric_limits<int>::min() || ival > std::numeric_limits<int>::max()) {
          bad("int value missing or out of range");
        }
        slot.type = Type::Int;
        slot.i = static_cast<int>(ival);
        break;
      case static_cast<int>(Type::Float):
        if (!hasInt || ival < 0 || ival > std::numeric_limits<std::uint32_t>::max()) {
          bad("float bits missing or out of range");
        }
        slot.type = Type::Float;
        slot.f = std::bit_cast<float>(static_cast<std::uint32_t>(ival));
        break;
      case static_cast<int>(Type::String):
        if (sqlite3_column_type(st, 3) != SQLITE_TEXT) bad("string value missing");
        slot.type = Type::String;
        slot.s.assign(reinterpret_cast<const char*>(sqlite3_column_text(st, 3)),
                      static_cast<std::size_t>(sqlite3_column_bytes(st, 3)));
        break;
      default:
        bad(("unknown value type " + std::to_string(type)).c_str());
    }
    slots_.emplace(std::move(key), std::move(slot));
  }
  if (rc != SQLITE_DONE) fail(std::string("cannot read: ") + sqlite3_errmsg(db_));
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
