/*
 * Checks engine::Prefs, a store of ints, floats and strings kept in an SQLite file or in memory,
 * for round trips, flushing, damage and the sudden death of its writer. A typical test writes
 * through one Prefs, lets its destructor flush and close it, changes the file as raw bytes or
 * through RawDb, then opens the path again and compares. Typed carries a key with its expected
 * value from put to expectHolds. Order matters in the damage tests: the store is closed or its
 * writer dead before bytes are edited, and the damaged bytes are noted before the next open, which
 * moves them aside.
 */
#include "engine/prefs/Prefs.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

namespace {

namespace fs = std::filesystem;
using engine::Prefs;
using engine::PrefsError;
using Type = Prefs::Entry::Type;

// Each test gets a fresh folder, removed afterwards.
class PrefsTest : public ::testing::Test {
 protected:
  // The folder name joins the suite, the test and the process id, as in
  // prefs_PrefsFlush_WritesOnlyChangedKeys_4242, so test programs running side by side do not
  // share one. Leftovers from an earlier process with the same id are removed first.
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::path(::testing::TempDir()) / ("prefs_" + std::string(info->test_suite_name()) + "_" +
                                             info->name() + "_" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // The overload with an error code does not throw on a file system error, so a failed clean-up
    // cannot turn a passing test into a failing one.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string file(const std::string& name = "prefs.db") const { return (dir_ / name).string(); }

  fs::path dir_;
};

using PrefsRoundTrip = PrefsTest;
using PrefsMemory = PrefsTest;
using PrefsFlush = PrefsTest;
using PrefsCorrupt = PrefsTest;
using PrefsKill = PrefsTest;

// A plain second connection, for looking at and tampering with the file
// behind the store's back.
class RawDb {
 public:
  explicit RawDb(const std::string& path) {
    // SQLite normally hands out a handle even when the open fails, and the destructor closes it in
    // both cases. The failure is recorded and the test goes on.
    if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) ADD_FAILURE() << "cannot open " << path;
  }
  ~RawDb() { sqlite3_close(db_); }
  RawDb(const RawDb&) = delete;
  RawDb& operator=(const RawDb&) = delete;

  void exec(const std::string& sql) {
    char* err = nullptr;
    // A failing statement is recorded without stopping the test. SQLite leaves err null on
    // success, and sqlite3_free accepts null.
    EXPECT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << sql << ": " << (err ? err : "");
    sqlite3_free(err);
  }
  // The first column of the first row, or -1 when there is no row.
  std::int64_t scalar(const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sql;
    // If the statement could not be prepared, st is null, the step does not return a row and the
    // result is -1. A stored -1 therefore looks the same as no row, so tests that mark rows with
    // -1 count them instead.
    const std::int64_t v = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
    sqlite3_finalize(st);
    return v;
  }

 private:
  sqlite3* db_ = nullptr;
};

std::string readBytes(const std::string& path) {
  // A file that does not exist reads as an empty string, so callers that need content have to
  // check for it.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeBytes(const std::string& path, const std::string& bytes) {
  // The old content is cut off first, and the temporary stream closes at the end of the statement,
  // so the bytes can be read back as soon as this returns.
  std::ofstream(path, std::ios::binary) << bytes;
}

// Compares floats by their bits, because == calls 0.0 and -0.0 equal and a NaN unequal to itself.
std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

// A key with a value of any of the three types.
struct Typed {
  std::string key;
  std::variant<int, float, std::string> value;
};

// A variant holds one alternative at a time and get_if gives null for the others, so exactly one
// setter runs.
void put(Prefs& p, const Typed& t) {
  if (auto* i = std::get_if<int>(&t.value)) p.setInt(t.key, *i);
  if (auto* f = std::get_if<float>(&t.value)) p.setFloat(t.key, *f);
  if (auto* s = std::get_if<std::string>(&t.value)) p.setString(t.key, *s);
}

// The key reads back as exactly its value, and as the default through the
// getters of the other two types.
void expectHolds(const Prefs& p, const Typed& t) {
  SCOPED_TRACE("key '" + t.key + "'");
  EXPECT_TRUE(p.hasKey(t.key));
  if (auto* i = std::get_if<int>(&t.value)) {
    // The defaults 7, 7.5 and "def" are held by none of the values checked here, so a getter that
    // falls back to its default cannot pass for one that found the key.
    EXPECT_EQ(p.getInt(t.key, 7), *i);
  } else {
    EXPECT_EQ(p.getInt(t.key, 7), 7);
  }
  if (auto* f = std::get_if<float>(&t.value)) {
    // The table holds a NaN with its own payload and a negative zero, and both must come back bit
    // for bit.
    EXPECT_EQ(bits(p.getFloat(t.key, 7.5f)), bits(*f)) << *f;
  } else {
    EXPECT_EQ(p.getFloat(t.key, 7.5f), 7.5f);
  }
  if (auto* s = std::get_if<std::string>(&t.value)) {
    EXPECT_EQ(p.getString(t.key, "def"), *s);
  } else {
    EXPECT_EQ(p.getString(t.key, "def"), "def");
  }
}

const std::vector<Typed>& awkwardValues() {
  // Two strings need care when edited. The one with a NUL gives its length, 6 + 1 + 5 = 12, or it
  // would end at the NUL. The UTF-8 one is split before "fung", because the f would otherwise be
  // read as one more hex digit of \xbc.
  static const std::vector<Typed> values = {
      {"int.zero", 0},
      {"int.minus", -1},
      {"int.min", INT_MIN},
      {"int.max", INT_MAX},
      {"coins", 1234567},
      {"float.point17", 0.17f},
      {"float.tiny", FLT_MIN},
      {"float.denormal", FLT_TRUE_MIN},
      {"float.max", FLT_MAX},
      {"float.lowest", -FLT_MAX},
      {"float.negzero", -0.0f},
      {"float.large", 1e30f},
      {"float.inf", std::numeric_limits<float>::infinity()},
      {"float.nan", std::bit_cast<float>(0x7fc01234u)},
      {"str.empty", std::string()},
      {"str.quotes", std::string("say \"hi\" and 'bye'")},
      {"str.equals", std::string("a=b==c=")},
      {"str.newlines", std::string("line1\nline2\r\nline3\n")},
      {"str.escapes", std::string("tab\there \\ back\\slash \x01\x7f")},
      {"str.utf8", std::string("Fahrpr\xc3\xbc" "fung \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x9a\x97")},
      {"str.nul", std::string("before\0after", 12)},
      {"str.long", std::string(100000, 'x')},
      {"", std::string("empty key")},
      {"key with spaces = and \"quotes\"", 5},
      {"\xd0\xba\xd0\xbb\xd1\x8e\xd1\x87", 1.5f},
  };
  return values;
}

TEST_F(PrefsRoundTrip, AwkwardValuesSurviveReopen) {
  {
    // Neither folder exists yet, so the constructor has to create the whole path.
    Prefs p(file("nested/deeper/prefs.db"));
    EXPECT_EQ(p.path(), file("nested/deeper/prefs.db"));
    for (const Typed& t : awkwardValues()) put(p, t);
    EXPECT_TRUE(p.dirty());
    p.flush();
    EXPECT_FALSE(p.dirty());
  }
  const Prefs p(file("nested/deeper/prefs.db"));
  EXPECT_FALSE(p.dirty());
  for (const Typed& t : awkwardValues()) expectHolds(p, t);
  // The count catches stray or merged keys that the check of single keys would miss. The empty key
  // counts as a key too.
  EXPECT_EQ(p.entries().size(), awkwardValues().size());
}

TEST_F(PrefsRoundTrip, DestructorFlushes) {
  {
    Prefs p(file());
    p.setInt("coins", 42);
  }
  // The first store has left its scope, so the 42 can only have come from the file, put there
  // without an explicit flush.
  EXPECT_EQ(Prefs(file()).getInt("coins"), 42);
}

TEST_F(PrefsRoundTrip, SettingAnotherTypeReplacesTheValue) {
  // The pairs cover all six changes from one type to another. The new values include an empty
  // string, a 0 and a -0.0, which could be mistaken for no value.
  const std::vector<std::pair<Typed, Typed>> cases = {
      {{"k", 5}, {"k", 2.5f}},
      {{"k", 5}, {"k", std::string("five")}},
      {{"k", 2.5f}, {"k", -3}},
      {{"k", 2.5f}, {"k", std::string("")}},
      {{"k", std::string("five")}, {"k", 0}},
      {{"k", std::string("five")}, {"k", -0.0f}},
  };
  int n = 0;
  for (const auto& [first, second] : cases) {
    SCOPED_TRACE(n);
    // Replaced after the first value reached the file, and before.
    for (const bool flushBetween : {true, false}) {
      // The counter goes up in the inner loop, so the 6 pairs times 2 orders use 12 files,
      // replace0.db to replace11.db, and no run sees another's rows.
      const std::string path = file("replace" + std::to_string(n++) + ".db");
      {
        Prefs p(path);
        put(p, first);
        if (flushBetween) p.flush();
        put(p, second);
        expectHolds(p, second);
      }
      const Prefs p(path);
      expectHolds(p, second);
      // A single entry shows that the value of the old type was replaced and not left beside the
      // new one.
      EXPECT_EQ(p.entries().size(), 1u);
    }
  }
}

// The first store mixes deletes of saved keys, a missing key and a key that was never saved. The
// second checks the result after a reopen and then clears it, and the third checks that the
// clearing reached the file.
TEST_F(PrefsRoundTrip, DeletesArePersisted) {
  {
    Prefs p(file());
    p.setInt("a", 1);
    p.setFloat("b", 2.0f);
    p.setString("c", "three");
    p.setInt("d", 4);
    p.flush();
    p.deleteKey("b");
    p.deleteKey("d");
    p.setInt("d", 40);        // deleted then set again before the flush
    p.deleteKey("missing");   // no effect
    p.setInt("e", 5);
    p.deleteKey("e");         // never reached the file
    EXPECT_FALSE(p.hasKey("b"));
    EXPECT_EQ(p.getFloat("b", -1.0f), -1.0f);
  }
  {
    Prefs p(file());
    EXPECT_EQ(p.getInt("a"), 1);
    EXPECT_FALSE(p.hasKey("b"));
    EXPECT_EQ(p.getString("c"), "three");
    EXPECT_EQ(p.getInt("d"), 40);
    EXPECT_FALSE(p.hasKey("e"));
    // The three are a, c and d. b was deleted after it was saved, and e was set and deleted
    // between two flushes.
    EXPECT_EQ(p.entries().size(), 3u);

    p.deleteAll();
    EXPECT_FALSE(p.hasKey("a"));
    EXPECT_TRUE(p.dirty());
    p.setInt("after", 9);  // set after deleteAll in the same flush
  }
  const Prefs p(file());
  // Asserted rather than expected: deleteAll must clear the old rows without taking along the key
  // set after it, although both go out in the destructor's flush.
  ASSERT_EQ(p.entries().size(), 1u);
  EXPECT_EQ(p.getInt("after"), 9);
}

TEST_F(PrefsRoundTrip, MissingKeysAndOtherTypesReadAsDefault) {
  Prefs disk(file());
  Prefs memory;
  // The same expectations run against a store with a file and one without, so the two kinds must
  // agree on defaults and on types.
  for (Prefs* p : {&disk, &memory}) {
    p->setInt("int", 3);
    p->setFloat("float", 3.5f);
    p->setString("string", "s");
    p->flush();

    EXPECT_FALSE(p->hasKey("nope"));
    EXPECT_EQ(p->getInt("nope"), 0);
    EXPECT_EQ(p->getInt("nope", -9), -9);
    EXPECT_EQ(p->getFloat("nope"), 0.0f);
    EXPECT_EQ(p->getFloat("nope", 1.25f), 1.25f);
    EXPECT_EQ(p->getString("nope"), "");
    EXPECT_EQ(p->getString("nope", "dflt"), "dflt");

    expectHolds(*p, {"int", 3});
    expectHolds(*p, {"float", 3.5f});
    expectHolds(*p, {"string", std::string("s")});
  }
}

// Keys are set in the order c, b, a, d and expected as a, b, c, which shows that entries() sorts
// by key and leaves out the deleted d.
TEST_F(PrefsRoundTrip, EntriesAreSortedAndTyped) {
  Prefs p(file());
  p.setString("c", "x");
  p.setInt("b", 2);
  p.setFloat("a", 0.5f);
  p.setInt("d", 4);
  p.deleteKey("d");
  p.flush();
  const auto entries = p.entries();
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].key, "a");
  EXPECT_EQ(entries[0].type, Type::Float);
  EXPECT_EQ(entries[0].f, 0.5f);
  EXPECT_EQ(entries[1].key, "b");
  EXPECT_EQ(entries[1].type, Type::Int);
  EXPECT_EQ(entries[1].i, 2);
  EXPECT_EQ(entries[2].key, "c");
  EXPECT_EQ(entries[2].type, Type::String);
  EXPECT_EQ(entries[2].s, "x");
}

TEST_F(PrefsMemory, WorksWithoutAFile) {
  Prefs p;
  EXPECT_EQ(p.path(), "");
  p.setInt("coins", 10);
  p.deleteKey("coins");
  p.setString("name", "Ann");
  EXPECT_TRUE(p.dirty());
  // With no file to write to, flush still has to clear the dirty flag, or a caller that waits for
  // a saved store would wait for good.
  p.flush();
  EXPECT_FALSE(p.dirty());
  EXPECT_FALSE(p.hasKey("coins"));
  EXPECT_EQ(p.getString("name"), "Ann");
  p.deleteAll();
  EXPECT_TRUE(p.entries().empty());
  // The test's own folder must still be empty, so a store without a path leaves nothing there.
  EXPECT_TRUE(fs::is_empty(dir_));
}

TEST(PrefsFormat, FormatsEachType) {
  // Builds an Entry by hand, so the formatting is tested without a store. The fields of the other
  // two types keep their defaults.
  const auto entry = [](Typed t) {
    Prefs::Entry e;
    e.key = t.key;
    if (auto* i = std::get_if<int>(&t.value)) {
      e.type = Type::Int;
      e.i = *i;
    } else if (auto* f = std::get_if<float>(&t.value)) {
      e.type = Type::Float;
      e.f = *f;
    } else {
      e.type = Type::String;
      e.s = std::get<std::string>(t.value);
    }
    return e;
  };
  // Whole floats keep a ".0", so 1.0 can be told from the int 1. Strings are quoted, with control
  // bytes and NUL as \x and two digits, while UTF-8 bytes pass through unchanged.
  const std::vector<std::pair<Typed, std::string>> cases = {
      {{"", 0}, "0"},
      {{"", -42}, "-42"},
      {{"", INT_MIN}, "-2147483648"},
      {{"", 0.17f}, "0.17"},
      {{"", 1.0f}, "1.0"},
      {{"", -0.0f}, "-0.0"},
      {{"", 1e30f}, "1e+30"},
      {{"", FLT_TRUE_MIN}, "1e-45"},
      {{"", std::numeric_limits<float>::infinity()}, "inf"},
      {{"", std::string("")}, "\"\""},
      {{"", std::string("a=\"b\"")}, "\"a=\\\"b\\\"\""},
      {{"", std::string("x\ny\r\tz\\")}, "\"x\\ny\\r\\tz\\\\\""},
      {{"", std::string("\x01\x7f", 2)}, "\"\\x01\\x7f\""},
      {{"", std::string("nul\0", 4)}, "\"nul\\x00\""},
      {{"", std::string("\xc3\xbc")}, "\"\xc3\xbc\""},
  };
  for (const auto& [value, expected] : cases) EXPECT_EQ(Prefs::formatValue(entry(value)), expected);
}

TEST(PrefsFormat, FloatsReadBackExactly) {
  // 16777217 is 2^24 + 1, which a float cannot hold, so the literal itself becomes 16777216. The
  // others sit at the ends of the range or have no exact decimal form.
  std::vector<float> floats = {0.17f, 0.1f, 1.0f / 3.0f, FLT_MIN, FLT_TRUE_MIN, FLT_MAX, -0.0f, 16777217.0f, 1e-7f};
  std::mt19937 rng(7);
  for (int n = 0; n < 2000; ++n) {
    // The fixed seed gives the same 2000 bit patterns on each run. Random bits spread over all
    // exponents, unlike random numbers from a range, and patterns that are infinite or NaN are
    // dropped.
    const float f = std::bit_cast<float>(static_cast<std::uint32_t>(rng()));
    if (std::isfinite(f)) floats.push_back(f);
  }
  for (const float f : floats) {
    Prefs::Entry e;
    e.type = Type::Float;
    e.f = f;
    const std::string text = Prefs::formatValue(e);
    // Parsing the text must give the same bits, which also keeps the sign of -0.0.
    EXPECT_EQ(bits(std::strtof(text.c_str(), nullptr)), bits(f)) << text;
  }
}

TEST_F(PrefsFlush, WritesOnlyChangedKeys) {
  constexpr int kKeys = 300;
  const auto key = [](int i) { return "k" + std::to_string(i); };
  Prefs p(file());
  for (int i = 0; i < kKeys; ++i) p.setInt(key(i), i);
  p.flush();

  // Marks on two keys the store will not touch: rewriting them would undo this.
  RawDb raw(file());
  // The open store still holds 5 and 250 for these keys in memory. A flush that wrote out all it
  // holds would put those numbers back over the -1.
  raw.exec("UPDATE prefs SET ival = -1 WHERE key IN ('k5', 'k250')");

  // Touches k1, k31, k61 and so on up to k271 with the values 1000 to 1009. None of them is a
  // marked key or the deleted k299.
  for (int n = 0; n < 10; ++n) p.setInt(key(n * 30 + 1), 1000 + n);
  p.deleteKey("k299");
  p.flush();

  EXPECT_EQ(raw.scalar("SELECT count(*) FROM prefs"), kKeys - 1);
  EXPECT_EQ(raw.scalar("SELECT count(*) FROM prefs WHERE ival = -1"), 2);
  EXPECT_EQ(raw.scalar("SELECT count(*) FROM prefs WHERE key = 'k299'"), 0);
  for (int n = 0; n < 10; ++n) {
    EXPECT_EQ(raw.scalar("SELECT ival FROM prefs WHERE key = '" + key(n * 30 + 1) + "'"), 1000 + n);
  }
  // Everything else still holds its first value.
  EXPECT_EQ(raw.scalar("SELECT count(*) FROM prefs WHERE ival = CAST(substr(key, 2) AS INTEGER)"), kKeys - 1 - 2 - 10);

  const Prefs reopened(file());
  // The -1 written behind the first store's back shows up here, so a new store takes its values
  // from the file.
  EXPECT_EQ(reopened.getInt("k5"), -1);
  EXPECT_EQ(reopened.getInt("k31"), 1001);
  EXPECT_EQ(reopened.getInt("k7"), 7);
}

TEST_F(PrefsFlush, NothingChangedWritesNothing) {
  Prefs p(file());
  p.setInt("coins", 1);
  p.setFloat("volume", 0.5f);
  p.setString("name", "Ann");
  p.flush();

  RawDb raw(file());
  // SQLite changes this number on one connection when another connection commits, so raw sees any
  // commit made by the store, even one that leaves the values as they were.
  const std::int64_t version = raw.scalar("PRAGMA data_version");
  // A commit may land in the -wal and leave the main file alone, so both files are compared.
  const std::string wal = readBytes(file() + "-wal");
  const std::string db = readBytes(file());

  // No change, and sets of the values already held, are no change either.
  p.flush();
  p.setInt("coins", 1);
  p.setFloat("volume", 0.5f);
  p.setString("name", "Ann");
  // Setting a value that is already held must not mark the store dirty. The flush after it would
  // otherwise write rows that did not change.
  EXPECT_FALSE(p.dirty());
  p.flush();

  EXPECT_EQ(raw.scalar("PRAGMA data_version"), version);
  EXPECT_EQ(readBytes(file() + "-wal"), wal);
  EXPECT_EQ(readBytes(file()), db);

  // The probe does see a real write.
  p.setInt("coins", 2);
  p.flush();
  EXPECT_NE(raw.scalar("PRAGMA data_version"), version);
}

TEST_F(PrefsFlush, OnlyRealChangesMakeTheStoreDirty) {
  struct Case {
    Typed before, after;
    bool dirty;
  };
  // The comparison looks at type and bits: 5 and 5.0 differ in type, 0.0 and -0.0 in their sign
  // bit. Two NaNs with the same bits count as equal, although == would say otherwise, and NaNs
  // with different payloads count as a change.
  const std::vector<Case> cases = {
      {{"k", 5}, {"k", 5}, false},
      {{"k", 5}, {"k", 6}, true},
      {{"k", 5}, {"k", 5.0f}, true},
      {{"k", 0.0f}, {"k", -0.0f}, true},
      {{"k", 0.25f}, {"k", 0.25f}, false},
      {{"k", std::bit_cast<float>(0x7fc00001u)}, {"k", std::bit_cast<float>(0x7fc00001u)}, false},
      {{"k", std::bit_cast<float>(0x7fc00001u)}, {"k", std::bit_cast<float>(0x7fc00002u)}, true},
      {{"k", std::string("a")}, {"k", std::string("a")}, false},
      {{"k", std::string("a")}, {"k", std::string("a ")}, true},
      {{"k", std::string("")}, {"k", 0}, true},
  };
  for (const auto& c : cases) {
    // A store without a file is enough here, since its flush clears the dirty flag just as well.
    Prefs p;
    put(p, c.before);
    p.flush();
    put(p, c.after);
    EXPECT_EQ(p.dirty(), c.dirty) << Prefs::formatValue(p.entries().at(0));
  }
}

// A second connection holding the write lock makes every flush fail.
TEST_F(PrefsFlush, FailedFlushKeepsChangesForTheNextOne) {
  // `change` runs while the lock is held. `check` runs after each failed flush and once more on a
  // reopened store, so memory and file must end up the same.
  struct Case {
    const char* name;
    std::function<void(Prefs&)> change;
    std::function<void(const Prefs&)> check;
  };
  const std::vector<Case> cases = {
      {"set and delete",
       [](Prefs& p) {
         p.setInt("coins", 500);
         p.setString("name", "Ann");
         p.deleteKey("gone");
       },
       [](const Prefs& p) {
         EXPECT_EQ(p.getInt("coins"), 500);
         EXPECT_EQ(p.getString("name"), "Ann");
         EXPECT_FALSE(p.hasKey("gone"));
         EXPECT_EQ(p.getInt("keep"), 1);
       }},
      {"delete all",
       [](Prefs& p) {
         p.deleteAll();
         p.setFloat("fresh", 0.75f);
       },
       [](const Prefs& p) {
         EXPECT_EQ(p.getFloat("fresh"), 0.75f);
         EXPECT_EQ(p.entries().size(), 1u);
       }},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = file("locked" + std::to_string(n++) + ".db");
    {
      Prefs p(path);
      p.setInt("keep", 1);
      p.setInt("gone", 2);
      p.flush();

      RawDb lock(path);
      // The lock is taken after the store has opened and flushed, so what fails is the flush and
      // not the open.
      lock.exec("BEGIN EXCLUSIVE");
      c.change(p);
      // The second round shows that a failed flush leaves nothing half done, such as an open
      // transaction, that would change how the next one fails.
      for (int attempt = 0; attempt < 2; ++attempt) {
        try {
          p.flush();
          ADD_FAILURE() << "flush succeeded under a lock";
        } catch (const PrefsError& e) {
          EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
        }
        EXPECT_TRUE(p.dirty());
        c.check(p);
      }
      // With the lock gone the same store object must save everything still pending. No setter is
      // called again.
      lock.exec("ROLLBACK");

      p.flush();
      EXPECT_FALSE(p.dirty());
    }
    c.check(Prefs(path));
  }
}

// A row the file refuses partway through a flush: none of that flush may land.
TEST_F(PrefsFlush, FlushFailingMidwayWritesNothing) {
  Prefs p(file());
  p.setInt("coins", 1);
  p.flush();

  RawDb raw(file());
  // By name, "poison" lies between "coins" and "zzz", so there are keys on both sides of the
  // refused row. RAISE(ABORT) undoes just the statement it stops, so the new coins value stays out
  // of the file only if the store rolls back its whole transaction.
  raw.exec("CREATE TRIGGER refuse BEFORE INSERT ON prefs WHEN NEW.key = 'poison' "
           "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  p.setInt("coins", 2);
  p.setInt("poison", 3);
  p.setInt("zzz", 4);
  EXPECT_THROW(p.flush(), PrefsError);
  EXPECT_TRUE(p.dirty());
  EXPECT_EQ(raw.scalar("SELECT ival FROM prefs WHERE key = 'coins'"), 1);
  EXPECT_EQ(raw.scalar("SELECT count(*) FROM prefs"), 1);

  raw.exec("DROP TRIGGER refuse");
  // The changes were kept through the failure, so the same flush now lands all three: coins
  // becomes 2, and poison and zzz are added.
  p.flush();
  EXPECT_EQ(raw.scalar("SELECT ival FROM prefs WHERE key = 'coins'"), 2);
  EXPECT_EQ(raw.scalar("SELECT count(*) FROM prefs"), 3);
}

TEST_F(PrefsFlush, DestructorLogsAFailedFlushInsteadOfThrowing) {
  {
    Prefs p(file());
    p.setInt("coins", 1);
  }
  ::testing::internal::CaptureStderr();
  // Locals are destroyed in reverse order. The lock is declared before the store and taken after
  // it has opened, so it is still held when the store's destructor flushes. An exception leaving
  // that destructor would end the program.
  EXPECT_NO_THROW({
    std::optional<RawDb> lock;  // outlives the store
    Prefs p(file());
    lock.emplace(file());
    lock->exec("BEGIN EXCLUSIVE");
    p.setInt("coins", 2);
  });
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find(file()), std::string::npos) << log;
  // The lock left the file with the 1 saved earlier. The 2 is lost, and the log line checked above
  // is the only sign of it.
  EXPECT_EQ(Prefs(file()).getInt("coins"), 1);
}

// The keys of a store every damage case starts from.
const std::vector<Typed>& storedKeys() {
  static const std::vector<Typed> keys = {{"coins", 10}, {"volume", 0.5f}, {"name", std::string("Ann")}};
  return keys;
}

// The store is closed on return, which leaves one complete file for a damage case to change.
void writeStoredKeys(const std::string& path) {
  Prefs p(path);
  for (const Typed& t : storedKeys()) put(p, t);
}

// Every key of a store of `n` keys spread over many pages.
void writeManyKeys(const std::string& path, int n) {
  Prefs p(path);
  // Starting at 100000 keeps all keys the same length, so their sorted order is also their numeric
  // order. The value follows from the key: key100030 holds 200 times "e", since 30 % 26 is 4.
  // Readers use this to check a key they get back.
  for (int i = 0; i < n; ++i) p.setString("key" + std::to_string(100000 + i), std::string(200, 'a' + i % 26));
}

std::vector<std::string> filesIn(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& f : fs::directory_iterator(dir)) names.push_back(f.path().filename().string());
  // A directory is listed in no fixed order, and callers compare names by position.
  std::sort(names.begin(), names.end());
  return names;
}

// A damaged store is moved aside byte for byte, never deleted; what still reads
// goes into a fresh store at the same path, which then works as any other.
TEST_F(PrefsCorrupt, DamagedStoreIsMovedAsideAndEveryReadableKeyIsKept) {
  const auto randomBytes = [](const std::string& path) {
    std::mt19937 rng(99);
    std::string bytes(8192, '\0');
    for (char& c : bytes) c = static_cast<char>(rng());
    writeBytes(path, bytes);
  };
  const auto headerThenGarbage = [](const std::string& path) {
    // The 16 bytes of the magic string, its NUL included, and 4080 bytes of filling make 4096. The
    // file looks like a database at its start and nowhere else.
    writeBytes(path, std::string("SQLite format 3\0", 16) + std::string(4080, '\xa5'));
  };
  const auto rawSql = [](std::string sql) {
    // The temporary connection closes at the end of the statement, so the finished file is on disk
    // when the case reads it.
    return [sql](const std::string& path) { RawDb(path).exec(sql); };
  };
  // A good store with one row changed behind its back.
  const auto tampered = [](std::string sql) {
    return [sql](const std::string& path) {
      writeStoredKeys(path);
      RawDb(path).exec(sql);
    };
  };
  // A good store with one byte of its header changed (or two, to one value).
  const auto headerByte = [](int at, char value, int also = -1) {
    // A second position, if given, gets the same value: headerByte(103, 0, 104) clears bytes 103
    // and 104, while the default of -1 changes one byte only.
    return [at, value, also](const std::string& path) {
      writeStoredKeys(path);
      std::string bytes = readBytes(path);
      bytes[static_cast<std::size_t>(at)] = value;
      if (also >= 0) bytes[static_cast<std::size_t>(also)] = value;
      writeBytes(path, bytes);
    };
  };
  const auto cutBy = [](std::size_t n) {
    return [n](const std::string& path) {
      writeStoredKeys(path);
      std::string bytes = readBytes(path);
      bytes.resize(bytes.size() - n);
      writeBytes(path, bytes);
    };
  };
  // A good store with some bytes of a row changed behind its back.
  const auto replaced = [](std::string from, std::string to) {
    return [from, to](const std::string& path) {
      writeStoredKeys(path);
      std::string bytes = readBytes(path);
      // The first match is replaced. Old and new text must have the same length, as "Ann" and
      // "Anm" have, or the bytes after them would shift and the damage would be a different one.
      const auto at = bytes.find(from);
      ASSERT_NE(at, std::string::npos);
      bytes.replace(at, from.size(), to);
      writeBytes(path, bytes);
    };
  };
  // "coinz" is as long as "coins", so changing its last letter in the file gives a second row for
  // coins, with 20, without moving a byte. The table expects the first value, 10, to be kept.
  const auto twoRowsForCoins = [](const std::string& path) {
    writeStoredKeys(path);
    Prefs(path).setInt("coinz", 20);
    std::string bytes = readBytes(path);
    const auto at = bytes.find("coinz");
    ASSERT_NE(at, std::string::npos);
    bytes[at + 4] = 's';
    writeBytes(path, bytes);
  };
  const auto all = storedKeys();
  const std::vector<Typed> allButCoins(all.begin() + 1, all.end());
  const std::vector<Typed> allButVolume = {all[0], all[2]};
  const std::vector<Typed> allButName(all.begin(), all.begin() + 2);
  struct Case {
    const char* name;
    std::function<void(const std::string&)> make;
    std::vector<Typed> kept;  // keys back with their values
    int salvaged = -1;        // keys back in all, when some cannot be told right (-1: the kept ones)
  };
  // `kept` says what must survive. Damage to a header loses no key, and a bad row costs just its
  // own key. In the changed-value case the altered name still counts as salvaged, 3 in all, but
  // its value is not checked.
  const std::vector<Case> cases = {
      {"random bytes", randomBytes, {}},
      {"sqlite header then garbage", headerThenGarbage, {}},
      {"another schema", rawSql("CREATE TABLE scores(name TEXT, points INTEGER); INSERT INTO scores VALUES('a', 1)"), {}},
      {"prefs table with other columns", rawSql("CREATE TABLE prefs(k TEXT, v TEXT)"), {}},
      {"unknown type", tampered("UPDATE prefs SET type = 9 WHERE key = 'coins'"), allButCoins},
      {"type not an integer", tampered("UPDATE prefs SET type = 'int' WHERE key = 'coins'"), allButCoins},
      {"int stored as text", tampered("UPDATE prefs SET ival = 'lots' WHERE key = 'coins'"), allButCoins},
      {"int out of range", tampered("UPDATE prefs SET ival = 1 << 40 WHERE key = 'coins'"), allButCoins},
      {"int missing", tampered("UPDATE prefs SET ival = NULL WHERE key = 'coins'"), allButCoins},
      {"float bits out of range", tampered("UPDATE prefs SET ival = -1 WHERE key = 'volume'"), allButVolume},
      {"string missing", tampered("UPDATE prefs SET sval = NULL WHERE key = 'name'"), allButName},
      {"header says read-only", headerByte(18, 3), all},
      {"header says unreadable", headerByte(19, 3), all},
      {"first page lists no table", headerByte(103, 0, 104), all},
      {"cut by one byte", cutBy(1), all},
      {"schema format above 4", headerByte(47, 5), all},
      {"magic string", headerByte(0, 'X'), all},
      {"page size doubled", headerByte(16, 0x20), all},
      {"page size zero", headerByte(16, 0, 17), all},
      {"text encoding UTF-16", headerByte(59, 2), all},
      {"reserved page space", headerByte(20, 8), all},
      {"free list outside the file", headerByte(35, 0x7f), all},
      {"a value changed behind the store's back", replaced("Ann", "Anm"), allButName, 3},
      {"two rows for one key", twoRowsForCoins, all},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = dir_ / ("case" + std::to_string(n++));
    fs::create_directories(folder);
    const std::string path = (folder / "prefs.db").string();
    c.make(path);
    const std::string before = readBytes(path);
    // A case that failed to make its file would leave nothing to recover, so the test stops here
    // with a clear cause.
    ASSERT_FALSE(before.empty());
    {
      Prefs p(path);
      // An assert and not an expect, because the lines below dereference the recovery.
      ASSERT_TRUE(p.recovery().has_value());
      EXPECT_FALSE(p.recovery()->damage.empty());
      const int salvaged = c.salvaged >= 0 ? c.salvaged : static_cast<int>(c.kept.size());
      EXPECT_EQ(p.recovery()->salvaged, salvaged);
      EXPECT_EQ(readBytes(p.recovery()->movedTo), before) << "the damaged file is kept as it was";
      EXPECT_EQ(fs::path(p.recovery()->movedTo).parent_path(), folder);
      EXPECT_NE(p.recovery()->movedTo.find("prefs-damaged-"), std::string::npos) << p.recovery()->movedTo;
      // Counted before "after" is added, so the fresh store must hold the salvaged keys and
      // nothing else.
      EXPECT_EQ(static_cast<int>(p.entries().size()), salvaged);
      for (const Typed& t : c.kept) expectHolds(p, t);
      p.setInt("after", 1);
    }
    std::string aside;
    {
      // The second open reads what the first one wrote at the same path. Reporting a recovery
      // again would mean the fresh store was damaged too or the old file was still in place.
      Prefs again(path);
      EXPECT_FALSE(again.recovery().has_value()) << "the fresh store is a sound one";
      for (const Typed& t : c.kept) expectHolds(again, t);
      EXPECT_EQ(again.getInt("after"), 1);
    }
    const auto names = filesIn(folder);
    ASSERT_EQ(names.size(), 2u) << "the store and the damaged file, no copies left behind";
    // The names are sorted, and "-" comes before "." in ASCII, so "prefs-damaged-..." is first and
    // "prefs.db" second.
    EXPECT_EQ(names[1], "prefs.db");
    EXPECT_EQ(names[0].rfind("prefs-damaged-", 0), 0u) << names[0];
  }
}

// A store cut short: every key that still reads comes back with its own value.
TEST_F(PrefsCorrupt, TruncatedStoreKeepsWhatStillReads) {
  constexpr int kKeys = 400;
  for (const double keep : {0.9, 0.5, 0.2}) {
    SCOPED_TRACE("kept " + std::to_string(keep));
    const fs::path folder = dir_ / ("cut" + std::to_string(static_cast<int>(keep * 10)));
    fs::create_directories(folder);
    const std::string path = (folder / "prefs.db").string();
    writeManyKeys(path, kKeys);
    std::string bytes = readBytes(path);
    bytes.resize(static_cast<std::size_t>(static_cast<double>(bytes.size()) * keep));
    writeBytes(path, bytes);

    // What a plain reader gets out of the cut file before it stops.
    int plain = 0;
    {
      // The reader works on a copy, so it cannot touch the file under test, and the copy is
      // removed again. If even the prepare fails, the count stays 0 and the comparison below holds
      // for any result.
      const std::string copy = (folder / "copy.db").string();
      writeBytes(copy, bytes);
      sqlite3* db = nullptr;
      sqlite3_open(copy.c_str(), &db);
      sqlite3_stmt* st = nullptr;
      if (sqlite3_prepare_v2(db, "SELECT key FROM prefs", -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW) ++plain;
      sqlite3_finalize(st);
      sqlite3_close(db);
      fs::remove(copy);
    }

    Prefs p(path);
    ASSERT_TRUE(p.recovery().has_value());
    EXPECT_EQ(readBytes(p.recovery()->movedTo), bytes);
    const auto entries = p.entries();
    // The recovery must find at least as much as a plain SELECT did before its first error. It
    // must also find fewer than all 400 keys, since the cut took some of them away.
    EXPECT_GE(static_cast<int>(entries.size()), plain);
    EXPECT_LT(static_cast<int>(entries.size()), kKeys);
    // True for the 0.9 cut only, as 0.5 is not above itself. The deeper cuts may leave no readable
    // key at all.
    if (keep > 0.5) {
      EXPECT_GT(entries.size(), 0u);
    }
    for (const auto& e : entries) {
      // Turns the key back into its number: key100007 gives 100007, then 7, whose value is 200
      // times "h". A value that ended up under another key would fail here.
      const int i = std::stoi(e.key.substr(3)) - 100000;
      EXPECT_EQ(e.s, std::string(200, 'a' + i % 26)) << e.key;
    }
  }
}

// Two damaged stores in the same second are both kept.
TEST_F(PrefsCorrupt, EachDamagedStoreGetsItsOwnName) {
  std::vector<std::string> aside;
  for (int i = 0; i < 3; ++i) {
    writeBytes(file(), "not a store " + std::to_string(i));
    // The store is a temporary, closed before the next round writes over the same path. value()
    // throws if the open reported no recovery, which fails the test.
    aside.push_back(Prefs(file()).recovery().value().movedTo);
  }
  // Read after all three rounds, so a later recovery that reused a name would show up as the wrong
  // number in an earlier file.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(readBytes(aside[static_cast<std::size_t>(i)]), "not a store " + std::to_string(i));
}

// Rows stand on the inner pages of the key table as well as on its leaves, and
// the page size can be found from the pages: a store whose header or whole
// first page is lost still gives back every key.
TEST_F(PrefsCorrupt, EveryKeyComesBackFromThePagesWhenTheHeaderOrFirstPageIsLost) {
  constexpr int kKeys = 480;
  // The damage grows from one byte to the whole first page, the first 4096 bytes. Clearing bytes
  // 16 and 17 removes the page size, which then has to be worked out from the rest of the file.
  const std::vector<std::pair<const char*, std::function<void(std::string&)>>> cases = {
      {"magic string", [](std::string& b) { b[3] = 'x'; }},
      {"page size", [](std::string& b) { b[16] = b[17] = 0; }},
      {"first 18 bytes", [](std::string& b) { std::fill(b.begin(), b.begin() + 18, '\x55'); }},
      {"first page", [](std::string& b) { std::fill(b.begin(), b.begin() + 4096, '\0'); }},
  };
  int n = 0;
  for (const auto& [name, damage] : cases) {
    SCOPED_TRACE(name);
    const fs::path folder = dir_ / ("case" + std::to_string(n++));
    fs::create_directories(folder);
    const std::string path = (folder / "prefs.db").string();
    writeManyKeys(path, kKeys);
    std::string bytes = readBytes(path);
    damage(bytes);
    writeBytes(path, bytes);
    Prefs p(path);
    ASSERT_TRUE(p.recovery().has_value());
    EXPECT_EQ(readBytes(p.recovery()->movedTo), bytes);
    const auto entries = p.entries();
    // Nothing may be lost here, unlike in a file cut short, because all the pages after the first
    // are whole.
    EXPECT_EQ(static_cast<int>(entries.size()), kKeys);
    for (const auto& e : entries) {
      const int i = std::stoi(e.key.substr(3)) - 100000;
      EXPECT_EQ(e.s, std::string(200, 'a' + i % 26)) << e.key;
    }
  }
}

// Runs `write` on a store in a child that then dies without closing it, so
// what it saved lives in the -wal.
void writeThenDie(const std::string& path, const std::function<void(Prefs&)>& write) {
  // The child gets a copy of this process. It must leave through _exit, or it would go on running
  // the tests that follow in the parent.
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    try {
      Prefs p(path);
      write(p);
      p.flush();
      // _exit runs no destructors, so the store is not closed and SQLite does not move the -wal
      // into the main file, as it would at the last close.
      _exit(0);  // before the store closes
    } catch (...) {
    }
    // Reached when something threw. The parent sees the exit code 1 and fails, as the child's own
    // error would otherwise go unseen.
    _exit(1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_TRUE(fs::exists(path + "-wal") && fs::file_size(path + "-wal") > 0) << "the -wal holds the writes";
}

// A damaged -wal header hides no frame: the header is made again from the store
// and the frames, and every key comes back.
TEST_F(PrefsCorrupt, ADamagedWalHeaderIsToldAndEveryKeyComesBack) {
  // The offsets fall on different fields of the 32-byte header: the magic number (0 and 3), the
  // page size (9), the two salts (17 and 21) and the checksum (26).
  for (const int at : {0, 3, 9, 17, 21, 26}) {
    SCOPED_TRACE("-wal header byte " + std::to_string(at));
    const fs::path folder = dir_ / ("header" + std::to_string(at));
    fs::create_directories(folder);
    const std::string path = (folder / "prefs.db").string();
    writeThenDie(path, [](Prefs& p) {
      for (int i = 0; i < 60; ++i) {
        p.setInt("key" + std::to_string(i), i);
        // Flushes after keys 19, 39 and 59, so the log holds three commits, and the recovery has
        // to find frames from all of them.
        if (i % 20 == 19) p.flush();
      }
    });
    std::string wal = readBytes(path + "-wal");
    // Flipping one bit always changes the byte, whatever it held, which writing a fixed value
    // would not.
    wal[static_cast<std::size_t>(at)] ^= 0x04;
    writeBytes(path + "-wal", wal);
    Prefs p(path);
    ASSERT_TRUE(p.recovery().has_value());
    // The log is kept under the damaged store's new name with "-wal" added, so the two still
    // belong together for SQLite.
    EXPECT_EQ(readBytes(p.recovery()->movedTo + "-wal"), wal);
    EXPECT_EQ(p.entries().size(), 60u);
    for (int i = 0; i < 60; ++i) EXPECT_EQ(p.getInt("key" + std::to_string(i), -1), i);
  }
}

// A damaged store with a -wal: both are kept as they were (the failed open
// neither checkpoints the -wal into the store nor deletes it).
TEST_F(PrefsCorrupt, TheDamagedStoreAndItsWalAreKeptByteForByte) {
  const std::string path = file();
  writeThenDie(path, [](Prefs& p) {
    for (const Typed& t : storedKeys()) put(p, t);
    // The rows have to be committed first, or the UPDATE below would find no coins row to change.
    p.flush();
    // A row changed by another program, which dies as well.
    sqlite3* db = nullptr;
    sqlite3_open(p.path().c_str(), &db);
    // The store is still open in this process, so the change goes to the shared -wal, and the
    // process then dies with both connections open.
    sqlite3_exec(db, "UPDATE prefs SET type = 9 WHERE key = 'coins'", nullptr, nullptr, nullptr);
  });
  // Both files are read before the open, which will move them. The checks after it compare with
  // these copies.
  const std::string store = readBytes(path), wal = readBytes(path + "-wal");
  Prefs p(path);
  ASSERT_TRUE(p.recovery().has_value());
  EXPECT_EQ(readBytes(p.recovery()->movedTo), store);
  EXPECT_EQ(readBytes(p.recovery()->movedTo + "-wal"), wal);
  // The coins row has an unknown type and is dropped, which leaves volume and name.
  EXPECT_EQ(p.entries().size(), 2u);
  for (const Typed& t : {storedKeys()[1], storedKeys()[2]}) expectHolds(p, t);
}

// One flipped byte in the -wal is damage, not the end of the log: the player is
// told, and what the frames around it hold comes back, each key with a value
// it was given.
TEST_F(PrefsCorrupt, AFlippedByteInTheWalIsDamageAndItsOtherFramesAreRead) {
  constexpr int kKeys = 100, kLate = 8;
  // Each value runs to over 100 bytes and names its own number, so 100 keys fill several pages and
  // a value under the wrong key is noticed.
  const auto value = [](int i) { return "value " + std::to_string(i) + std::string(100, 'v'); };
  for (const int flipped : {0, 1, 2}) {  // the frame damaged, counted from the end
    SCOPED_TRACE("frame " + std::to_string(flipped) + " from the end");
    const fs::path folder = dir_ / ("flip" + std::to_string(flipped));
    fs::create_directories(folder);
    const std::string path = (folder / "prefs.db").string();
    writeThenDie(path, [&](Prefs& p) {
      for (int i = 0; i < kKeys; ++i) p.setString("key" + std::to_string(100 + i), value(i));
      p.flush();
      // Each late key is a commit of its own, so the last frames of the log come from several
      // small flushes and the damaged frame has others around it.
      for (int i = 0; i < kLate; ++i) {
        p.setInt("late" + std::to_string(i), i);
        p.flush();
      }
    });
    std::string wal = readBytes(path + "-wal");
    // The log is a 32-byte header followed by frames, each with a 24-byte header and a page of
    // 4096 bytes, 4120 in all.
    const std::size_t frameSize = 24 + 4096, frames = (wal.size() - 32) / frameSize;
    ASSERT_GT(frames, 3u);
    // Picks the frame from the end and flips a bit at byte 2000 of its page. With 20 frames and
    // flipped at 1 that is frame 18, at 32 + 18 * 4120 + 24 + 2000 = 76216. More than 3 frames are
    // asserted above, so the unsigned index cannot go below zero.
    wal[32 + (frames - 1 - static_cast<std::size_t>(flipped)) * frameSize + 24 + 2000] ^= 0x10;
    writeBytes(path + "-wal", wal);
    const std::string store = readBytes(path);

    Prefs p(path);
    ASSERT_TRUE(p.recovery().has_value()) << "the damage is told";
    EXPECT_NE(p.recovery()->damage.find("-wal"), std::string::npos) << p.recovery()->damage;
    EXPECT_EQ(readBytes(p.recovery()->movedTo), store);
    EXPECT_EQ(readBytes(p.recovery()->movedTo + "-wal"), wal);
    EXPECT_GT(p.entries().size(), 0u);
    // How many keys come back depends on which page was hit, so no count is fixed. What does come
    // back must be right: late3 holds 3, and key107 holds value(7).
    for (const auto& e : p.entries()) {
      if (e.key.rfind("late", 0) == 0) {
        EXPECT_EQ(e.i, std::stoi(e.key.substr(4))) << e.key;
      } else {
        EXPECT_EQ(e.s, value(std::stoi(e.key.substr(3)) - 100)) << e.key;
      }
    }
  }
}

// The -wal does not grow without bound, and a checkpoint asked for empties it
// at the next flush, as does a flush that writes a key marked for it.
TEST_F(PrefsFlush, TheWalStaysSmallAndIsEmptiedWhenAsked) {
  const std::string path = file();
  Prefs p(path);
  std::uintmax_t largest = 0;
  for (int i = 0; i < 3000; ++i) {
    // The loop number is part of the value, so each of the 3000 flushes has a real change to
    // write. With just 40 keys the data itself stays small, and growth of the log would come from
    // the commits.
    p.setString("key" + std::to_string(i % 40), std::to_string(i) + std::string(1000, 'x'));
    p.flush();
    largest = std::max(largest, fs::file_size(path + "-wal"));
  }
  // The bound is 1 MiB. 3000 commits of at least one 4 KiB page each would come to over 12 MB if
  // the log were never started over.
  EXPECT_LT(largest, 1u << 20) << "the -wal grew to " << largest << " bytes";
  p.setInt("coins", 1);
  p.flush();
  // The log must hold something before the checkpoint is asked for, or the zero after it would
  // prove nothing.
  ASSERT_GT(fs::file_size(path + "-wal"), 0u);
  p.checkpointSoon();
  p.flush();
  EXPECT_EQ(fs::file_size(path + "-wal"), 0u) << "asked for";
  p.checkpointWith("Money");
  p.setInt("coins", 2);
  p.flush();
  // coins is not the marked key, so its flush leaves the log in place. This shows that marking a
  // key does not make all later flushes checkpoint.
  EXPECT_GT(fs::file_size(path + "-wal"), 0u);
  p.setInt("Money", 100);
  p.flush();
  EXPECT_EQ(fs::file_size(path + "-wal"), 0u) << "a write of the key marked for it";
  p.checkpointSoon();
  p.flush();
  EXPECT_EQ(fs::file_size(path + "-wal"), 0u) << "with nothing changed";
}

TEST_F(PrefsCorrupt, UnopenablePathThrows) {
  writeBytes(file("plain-file"), "x");
  fs::create_directories(file("a-folder"));
  // One path is a folder, the other goes through a plain file as if it were a folder. Neither is a
  // damaged store, so the open must throw and not start a recovery.
  for (const std::string& path : {file("a-folder"), file("plain-file") + "/prefs.db"}) {
    try {
      Prefs p(path);
      ADD_FAILURE() << "opened " << path;
    } catch (const PrefsError& e) {
      EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
  }
  // The file that stood in the way must not be moved aside or written to.
  EXPECT_EQ(readBytes(file("plain-file")), "x");
}

// ---- killed mid-write --------------------------------------------------------

constexpr int kKillKeys = 300;

std::string killKey(int i) { return "key" + std::to_string(i); }

// Generation g sets every key to a value derived from g, mixing the types.
void writeGeneration(Prefs& p, int g) {
  // The number picks the type, so each generation writes 100 keys of each. In generation 2, key3
  // is the int 2003, key4 the float 2 + 4 * 0.25 = 3.0 and key5 the string "2/5".
  for (int i = 0; i < kKillKeys; ++i) {
    switch (i % 3) {
      case 0: p.setInt(killKey(i), g * 1000 + i); break;
      case 1: p.setFloat(killKey(i), static_cast<float>(g) + static_cast<float>(i) * 0.25f); break;
      default: p.setString(killKey(i), std::to_string(g) + "/" + std::to_string(i)); break;
    }
  }
  // The number is stored in the same flush as the keys, so a reader learns from it which values
  // all the others should have.
  p.setInt("generation", g);
}

// How many keys do not hold generation g.
int keysNotFrom(const Prefs& p, int g) {
  // Each comparison adds 0 or 1. A missing key reads as -1 or as an empty string, which no
  // generation writes, so it counts as wrong. The floats are quarters small enough to be exact, so
  // != is a fair test.
  int wrong = 0;
  for (int i = 0; i < kKillKeys; ++i) {
    const std::string key = killKey(i);
    switch (i % 3) {
      case 0: wrong += p.getInt(key, -1) != g * 1000 + i; break;
      case 1: wrong += p.getFloat(key, -1.0f) != static_cast<float>(g) + static_cast<float>(i) * 0.25f; break;
      default: wrong += p.getString(key) != std::to_string(g) + "/" + std::to_string(i); break;
    }
  }
  return wrong;
}

// A read may return fewer bytes than asked for, so it loops until the int is complete. End of file
// and errors both give false, and `out` may then be partly written.
bool readInt(int fd, int& out) {
  char* at = reinterpret_cast<char*>(&out);
  std::size_t left = sizeof out;
  while (left > 0) {
    const ssize_t n = read(fd, at, left);
    if (n <= 0) return false;
    at += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

// A writer killed at a random moment leaves the last generation it finished,
// or a later one, and never a mix.
TEST_F(PrefsKill, KilledWriterLeavesOneWholeGeneration) {
  for (int seed = 1; seed <= 50; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const std::string path = file("kill" + std::to_string(seed) + ".db");
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // The child only writes to the pipe. With the read end closed here, the parent holds the
      // only one.
      close(fds[0]);
      try {
        Prefs p(path);
        // The limit keeps the values inside an int: the largest is 999999 * 1000 + 299, below
        // 2^31.
        for (int g = 1; g < 1000000; ++g) {
          writeGeneration(p, g);
          p.flush();
          // Sent after the flush has returned, so a number in the pipe stands for a generation
          // that is already saved.
          if (write(fds[1], &g, sizeof g) != sizeof g) break;
        }
      } catch (...) {
      }
      _exit(1);
    }
    // The parent must give up its copy of the write end. Otherwise the pipe would never report its
    // end after the child's death, and the loop that drains it would hang.
    close(fds[1]);

    int reported = 0;
    // Waits for the first finished flush, so the kill cannot come before the store holds a whole
    // generation.
    const bool started = readInt(fds[0], reported);
    std::mt19937 rng(seed);
    // Waits 0 to 8 ms more, so the kills land at different points of a flush. The seed fixes the
    // delay, though not where the child is by then.
    usleep(std::uniform_int_distribution<useconds_t>(0, 8000)(rng));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    // Everything reported before the kill is still in the pipe.
    for (int g; readInt(fds[0], g);) reported = g;
    close(fds[0]);
    ASSERT_TRUE(started) << "the writer never finished a flush";
    // Death by any other cause would mean that the child hit an error or left its loop, and the
    // run would say nothing about being killed.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer stopped by itself";

    Prefs p(path);  // throws, failing the test, if the file was left unreadable
    const int generation = p.getInt("generation");
    // The kill can fall between a flush and its report, so the file may be ahead of the last
    // number read but never behind it.
    EXPECT_GE(generation, reported);
    EXPECT_EQ(keysNotFrom(p, generation), 0) << "generation " << generation;
    // The 300 keys and "generation" itself make 301.
    EXPECT_EQ(p.entries().size(), static_cast<std::size_t>(kKillKeys + 1));
  }
}

// A start killed while it recovers a damaged store leaves the damaged store in
// place or a recovery the next start finishes: every key comes back, the
// damaged file is kept once and byte for byte, and nothing half-made stays.
TEST_F(PrefsKill, ARecoveryCutShortIsFinishedAtTheNextStart) {
  constexpr int kKeys = 1500;
  const std::string master = file("master.db");
  writeManyKeys(master, kKeys);
  std::string damaged = readBytes(master);
  damaged[19] = 3;  // the header makes it unreadable; every row is whole
  // Times one undisturbed recovery of the same bytes in a folder of its own. The result sets the
  // range of the kill delays, so they suit the speed of the machine.
  const auto timed = [&] {
    const fs::path folder = dir_ / "timed";
    fs::create_directories(folder);
    writeBytes((folder / "prefs.db").string(), damaged);
    const auto start = std::chrono::steady_clock::now();
    Prefs p((folder / "prefs.db").string());
    EXPECT_EQ(static_cast<int>(p.entries().size()), kKeys);
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
  };
  const auto took = static_cast<useconds_t>(timed());
  for (int seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const fs::path folder = dir_ / ("kill" + std::to_string(seed));
    fs::create_directories(folder);
    const std::string path = (folder / "prefs.db").string();
    writeBytes(path, damaged);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      try {
        Prefs p(path);
      } catch (...) {
      }
      // Leaves without running the parent's remaining code. The store itself is closed by then, at
      // the end of the try block.
      _exit(0);
    }
    std::mt19937 rng(seed);
    // Delays run up to one and a half times the measured time, so kills fall before, during and
    // after the recovery. For a recovery of 20000 microseconds the longest wait is 30000.
    usleep(std::uniform_int_distribution<useconds_t>(0, took + took / 2)(rng));
    // The child may have finished already. Until waitpid collects it, its process id is not given
    // to another process, so the signal cannot reach a stranger.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);

    {
      // Whether this start reports a recovery is not checked, because the child may have finished
      // one itself. The keys must all be there either way.
      Prefs p(path);
      const auto entries = p.entries();
      EXPECT_EQ(static_cast<int>(entries.size()), kKeys);
      for (const auto& e : entries) {
        const int i = std::stoi(e.key.substr(3)) - 100000;
        EXPECT_EQ(e.s, std::string(200, 'a' + i % 26)) << e.key;
      }
    }
    int kept = 0;
    for (const std::string& name : filesIn(folder)) {
      if (name == "prefs.db") continue;
      EXPECT_EQ(name.rfind("prefs-damaged-", 0), 0u) << name << ": left behind";
      // Counts the kept stores by their ".db" ending, so any side file with a longer ending passes
      // the name check without being compared.
      if (name.size() > 3 && name.substr(name.size() - 3) == ".db") {
        ++kept;
        EXPECT_EQ(readBytes((folder / name).string()), damaged) << name;
      }
    }
    // Two would mean that the second start kept the damaged store again, and none that the child
    // or this start lost it.
    EXPECT_EQ(kept, 1) << "the damaged store is kept once";
  }
}

}  // namespace
