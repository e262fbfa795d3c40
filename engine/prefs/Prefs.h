#pragma once
// Preferences: a small typed key-value store for progress, coins and settings.
//
// Reads and writes only touch memory. flush() writes the keys changed since the
// previous flush to an SQLite file in one transaction, so a crash or a kill
// leaves the file as of the last completed flush. The engine flushes at the end
// of every frame, so a flush with nothing changed does no I/O at all.
//
// Opening never loses what a player earned:
// - A store that cannot be written (a read-only file or folder, a read-only
//   file system) is refused: the constructor throws PrefsError naming the file
//   and the cause, and the file stays as it was.
// - A damaged store (not a store at all, cut short, listing no table, a row
//   that does not read or was changed behind the store's back, two rows for one
//   key, a header that makes it unreadable, a damaged -wal) is replaced: every
//   key that can still be read goes into a fresh store, complete on the disk,
//   then the damaged store and its -wal are moved aside byte for byte under a
//   name with the time, nothing deleted, and the fresh store takes the path;
//   recovery() says what happened. When that cannot be done (a full disk), the
//   constructor throws and the damaged files stay as they are; a start that
//   finds a recovery cut short finishes it.
// The -wal is checkpointed (its pages written into the store, then the -wal
// emptied) when a flush leaves it over a bound, and at the first flush after
// checkpointSoon().
// Error messages name the file and the real cause ("the disk is full", "the
// folder '...' is read-only", ...), not the database library's own words.

#include <cstdint>
#include <optional>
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

  // What opening did with a damaged store.
  struct Recovery {
    std::string damage;   // what was wrong with it
    std::string movedTo;  // where the damaged file is kept (its -wal and -shm beside it)
    int salvaged = 0;     // keys read back into the fresh store
  };

  // A store with no file: flush() only forgets what changed.
  Prefs();
  // Opens the store at `path`, creating it and its parent folders if needed,
  // and loads every key; a damaged store is moved aside and salvaged (see
  // above). Throws PrefsError when the store cannot be written or read.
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
  // The next flush also checkpoints the -wal, so what is saved so far lives in
  // the store itself (after a purchase, at a scene load).
  void checkpointSoon();
  // A flush that writes this key checkpoints as well (the money a purchase spends).
  void checkpointWith(const std::string& key);
  // True while there are changes that flush() has not written.
  bool dirty() const { return wipe_ || !pending_.empty(); }
  // The file behind the store; empty for an in-memory store.
  const std::string& path() const { return path_; }
  // Set when opening found the store damaged.
  const std::optional<Recovery>& recovery() const { return recovery_; }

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
    std::uint64_t stored = 0;  // the hash of the key's row on disk; 0 when there is none
    int i = 0;
    float f = 0.0f;
    std::string s;
  };
  using Node = std::pair<const std::string, Slot>;

  const Slot* find(const std::string& key, Entry::Type type) const;
  void changed(Node& node, Entry::Type type);

  void start();
  void open();
  void load(bool checked);
  void salvage(const std::string& damage, const std::string& db, const std::string& wal);
  void finishRecovery();
  static std::uint64_t slotHash(const std::string& key, const Slot& slot);
  // Why the last call failed, in the player's terms.
  std::string cause() const;
  // Throws the error of the last failed call while `doing`: damage for a file
  // that is no store or a broken one, PrefsError with the cause otherwise.
  [[noreturn]] void failSql(const std::string& doing) const;
  void write();
  void put(const Node& node);
  void step(sqlite3_stmt* statement);
  sqlite3_stmt* prepare(const char* sql);
  void close() noexcept;
  void closeClean() noexcept;
  [[noreturn]] void fail(const std::string& what) const;

  std::string path_;
  // Deleted keys stay here (not live) until flushed; nodes are never erased
  // elsewhere, so pending_ can point straight at them.
  std::unordered_map<std::string, Slot> slots_;
  std::vector<Node*> pending_;
  bool wipe_ = false;  // deleteAll() since the last flush
  std::optional<Recovery> recovery_;
  // The check row as on disk: rows and the sum of their hashes.
  std::int64_t rows_ = 0;
  std::uint64_t sum_ = 0;
  int walPages_ = 0;  // pages in the -wal after the last commit
  bool checkpointDue_ = false;
  bool salvaging_ = false;
  std::vector<std::string> checkpointKeys_;

  sqlite3* db_ = nullptr;
  sqlite3_stmt* begin_ = nullptr;
  sqlite3_stmt* commit_ = nullptr;
  sqlite3_stmt* rollback_ = nullptr;
  sqlite3_stmt* put_ = nullptr;
  sqlite3_stmt* erase_ = nullptr;
  sqlite3_stmt* clear_ = nullptr;
  sqlite3_stmt* check_ = nullptr;
};

}  // namespace engine
