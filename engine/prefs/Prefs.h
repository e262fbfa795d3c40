#pragma once
// Preferences: a small typed key-value store for progress, coins and settings.
//
// Reads and writes only touch memory. flush() writes the keys changed since the
// previous flush to an SQLite file in one transaction, so a crash or a kill
// leaves the file as of the last completed flush. The engine flushes at the end
// of every frame, so a flush with nothing changed does no I/O at all.
//
// A store that cannot be read is never reset: opening it throws PrefsError and
// leaves the file exactly as it was, so nothing a player earned is lost.

#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

// Any failure to open, read or write a store. The message names the file.
class PrefsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Prefs {
 public:
  // One key and its value, as listed by entries(). Only the member matching
  // `type` is meaningful.
  struct Entry {
    std::string key;
    enum class Type { Int, Float, String } type = Type::Int;
    int i = 0;
    float f = 0.0f;
    std::string s;
  };

  // A store with no file: flush() only forgets what changed.
  Prefs();
  // Opens the store at `path`, creating it and its parent folders if needed,
  // and loads every key. Throws PrefsError if the file is not a readable store.
  explicit Prefs(const std::string& path);
  // Flushes; a failure is logged to stderr, never thrown.
  ~Prefs();

  Prefs(const Prefs&) = delete;
  Prefs& operator=(const Prefs&) = delete;

  // A missing key, or one holding another type, reads as `def`.
  int getInt(const std::string& key, int def = 0) const;
  float getFloat(const std::string& key, float def = 0.0f) const;
  std::string getString(const std::string& key, const std::string& def = "") const;

  // Each key holds one value; setting it with another type replaces it.
  // Setting the value a key already holds changes nothing.
  void setInt(const std::string& key, int value);
  void setFloat(const std::string& key, float value);
  void setString(const std::string& key, const std::string& value);

  bool hasKey(const std::string& key) const;
  void deleteKey(const std::string& key);
  void deleteAll();

  // Writes the changes since the last flush in one transaction; does nothing
  // when there are none. On failure throws PrefsError and keeps the changes
  // pending, so a later flush retries them.
  void flush();
  // True while there are changes that flush() has not written.
  bool dirty() const { return wipe_ || !pending_.empty(); }
  // The file behind the store; empty for an in-memory store.
  const std::string& path() const { return path_; }

  // Every key, sorted by key.
  std::vector<Entry> entries() const;
  // The value for printing: ints in decimal, floats in the shortest form that
  // reads back to the same float, strings quoted with C-style escapes.
  static std::string formatValue(const Entry& entry);

 private:
  struct Slot {
    Entry::Type type = Entry::Type::Int;
    bool live = true;     // false once deleted; the row goes at the next flush
    bool queued = false;  // listed in pending_
    int i = 0;
    float f = 0.0f;
    std::string s;
  };
  using Node = std::pair<const std::string, Slot>;

  const Slot* find(const std::string& key, Entry::Type type) const;
  void changed(Node& node, Entry::Type type);

  void open();
  void load();
  void write();
  void put(const Node& node);
  void step(sqlite3_stmt* statement);
  sqlite3_stmt* prepare(const char* sql);
  void close() noexcept;
  [[noreturn]] void fail(const std::string& what) const;

  std::string path_;
  // Deleted keys stay here (not live) until flushed; nodes are never erased
  // elsewhere, so pending_ can point straight at them.
  std::unordered_map<std::string, Slot> slots_;
  std::vector<Node*> pending_;
  bool wipe_ = false;  // deleteAll() since the last flush

  sqlite3* db_ = nullptr;
  sqlite3_stmt* begin_ = nullptr;
  sqlite3_stmt* commit_ = nullptr;
  sqlite3_stmt* rollback_ = nullptr;
  sqlite3_stmt* put_ = nullptr;
  sqlite3_stmt* erase_ = nullptr;
  sqlite3_stmt* clear_ = nullptr;
};

}  // namespace engine
