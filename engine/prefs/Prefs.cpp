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
#include <map>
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
// A flush that leaves the -wal this many pages long or more checkpoints it.
constexpr int kWalPagesBound = 64;
// The header's application id of a store that keeps a check row (below);
// a store written before had 0 there.
constexpr int kStoreId = 0x44535031;
// Besides the keys a store keeps one check row: how many rows it holds and the
// sum of their hashes. A row changed, lost or doubled behind the store's back
// makes them disagree, which the database library cannot see by itself.
constexpr const char* kCreateTables =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, ival INTEGER, fval REAL, sval TEXT) "
    "WITHOUT ROWID;"
    "CREATE TABLE prefs_check(rows INTEGER NOT NULL, sum INTEGER NOT NULL);";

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

// The hash of one row as stored, never 0.
std::uint64_t rowHash(const std::string& key, Type type, std::int64_t ival, const std::string& sval) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  const auto mix = [&h](const void* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
      h ^= static_cast<const unsigned char*>(p)[i];
      h *= 0x100000001b3ull;
    }
  };
  const std::uint64_t keySize = key.size();
  const auto kind = static_cast<unsigned char>(type);
  mix(&keySize, sizeof keySize);
  mix(key.data(), key.size());
  mix(&kind, 1);
  if (type == Type::String) {
    mix(sval.data(), sval.size());
  } else {
    mix(&ival, sizeof ival);
  }
  h ^= h >> 31;
  h *= 0x7fb5d329728ea185ull;
  h ^= h >> 27;
  return h | 1;
}

std::uint64_t hashOf(const Prefs::Entry& e) {
  return rowHash(e.key, e.type, e.type == Type::Int ? e.i : std::bit_cast<std::uint32_t>(e.f), e.s);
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

// ---- the files as bytes -----------------------------------------------------

// The whole file, or false when there is none (or it does not read).
bool readFile(const std::string& path, std::string& out) {
  out.clear();
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), {});
  return !in.bad();
}

const unsigned char* bytesOf(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); }

std::uint32_t be16(const unsigned char* p) { return static_cast<std::uint32_t>(p[0]) << 8 | p[1]; }
std::uint32_t be32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
         static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}
std::uint32_t le32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[3]) << 24 | static_cast<std::uint32_t>(p[2]) << 16 |
         static_cast<std::uint32_t>(p[1]) << 8 | p[0];
}
void putBe32(unsigned char* p, std::uint32_t v) {
  p[0] = static_cast<unsigned char>(v >> 24);
  p[1] = static_cast<unsigned char>(v >> 16);
  p[2] = static_cast<unsigned char>(v >> 8);
  p[3] = static_cast<unsigned char>(v);
}

bool validPageSize(std::size_t size) { return size >= 512 && size <= 65536 && (size & (size - 1)) == 0; }

// The page size a file header gives (bytes 16 and 17), or 0 when it is not one.
std::size_t headerPageSize(const unsigned char* h) {
  const std::size_t size = be16(h + 16) == 1 ? 65536 : be16(h + 16);
  return validPageSize(size) ? size : 0;
}

// What is wrong with the first 100 bytes of a store, or "" when nothing is.
// Beyond what the database library checks itself, a store of this game never
// reserves page space, never vacuums itself and holds UTF-8 text: any other
// value in those bytes would make rows read wrongly without an error.
std::string headerDamage(const unsigned char* h) {
  if (std::memcmp(h, "SQLite format 3", 16) != 0) return "the file is not a store";
  if (!headerPageSize(h)) return "the header's page size is not one";
  if ((h[18] != 1 && h[18] != 2) || (h[19] != 1 && h[19] != 2))
    return "the header's version bytes make the store unreadable or read-only";
  if (h[20] != 0 || h[21] != 64 || h[22] != 32 || h[23] != 32) return "the header's page layout bytes are wrong";
  const std::uint32_t format = be32(h + 44);
  if (format < 1 || format > 4) return "the header's schema format " + std::to_string(format) + " is unknown";
  if (be32(h + 52) != 0 || be32(h + 64) != 0) return "the header asks for a vacuum mode the store never uses";
  if (be32(h + 56) != 1) return "the header's text encoding is not UTF-8";
  return "";
}

// What is wrong with the free list a header gives for a store of `pages`.
std::string freeListDamage(const unsigned char* h, std::size_t pages) {
  if (be32(h + 32) > pages || be32(h + 36) >= pages) return "the header's free list lies outside the file";
  return "";
}

// ---- the write-ahead log (the "-wal" file) ----------------------------------
//
// A 32-byte header, then frames of a 24-byte header and one page. Each frame's
// checksum runs on from the one before it; a frame that ends a transaction
// gives the store's size in pages. The store checkpoints by truncating the log
// to nothing, so the log only ever grows at its end: a kill can leave its last
// frame short, never a whole frame that fails its checksum. A whole frame that
// fails is damage, which the database library would pass over without a word,
// dropping it and everything after it.

struct WalFrame {
  std::uint32_t page = 0;
  std::uint32_t commitSize = 0;  // pages in the store after this frame's transaction; 0 inside one
  std::size_t data = 0;          // where the page starts in the log
};

struct Wal {
  std::size_t pageSize = 0;              // 0 when the log has no header that reads
  std::vector<WalFrame> committed;       // frames up to the last transaction that verifies
  std::string damage;                    // why the log is damaged, or ""
  std::vector<WalFrame> beyond;          // after the damage: frames that verify on their own, up to their last commit
};

void walChecksum(const unsigned char* p, std::size_t n, bool bigEndian, std::uint32_t& s1, std::uint32_t& s2) {
  for (std::size_t i = 0; i + 8 <= n; i += 8) {
    s1 += (bigEndian ? be32(p + i) : le32(p + i)) + s2;
    s2 += (bigEndian ? be32(p + i + 4) : le32(p + i + 4)) + s1;
  }
}

Wal readWal(const std::string& bytes);

// A log whose header is damaged, read with a header made again: the page size
// of the store, the salts of the first frame, and each way the checksums may
// run; the way that verifies the most frames.
Wal readWalBehindADamagedHeader(const std::string& bytes, std::size_t pageSize) {
  Wal best;
  if (bytes.size() < 32 + 24 + pageSize) return best;
  for (const std::uint32_t magic : {0x377f0682u, 0x377f0683u}) {
    for (const bool storedSums : {true, false}) {
      std::string fixed = bytes;
      auto* h = reinterpret_cast<unsigned char*>(fixed.data());
      putBe32(h, magic);
      putBe32(h + 4, 3007000);
      putBe32(h + 8, static_cast<std::uint32_t>(pageSize));
      std::memcpy(h + 16, h + 32 + 8, 8);  // the salts, as the first frame has them
      if (!storedSums) {
        std::uint32_t s1 = 0, s2 = 0;
        walChecksum(h, 24, magic & 1, s1, s2);
        putBe32(h + 24, s1);
        putBe32(h + 28, s2);
      }
      Wal w = readWal(fixed);
      if (w.pageSize && w.committed.size() + w.beyond.size() > best.committed.size() + best.beyond.size())
        best = std::move(w);
    }
  }
  return best;
}

Wal readWal(const std::string& bytes) {
  Wal w;
  const unsigned char* d = bytesOf(bytes);
  constexpr std::size_t kHeader = 32, kFrameHeader = 24;
  if (bytes.size() < kHeader) return w;  // nothing, or cut while it was started: nothing committed
  const std::uint32_t magic = be32(d);
  const bool bigEndian = magic & 1;
  std::uint32_t s1 = 0, s2 = 0;
  walChecksum(d, 24, bigEndian, s1, s2);
  const std::size_t pageSize = be32(d + 8);
  if ((magic & ~1u) != 0x377f0682 || be32(d + 4) != 3007000 || !validPageSize(pageSize) || s1 != be32(d + 24) ||
      s2 != be32(d + 28)) {
    // A log holding at least a frame's worth of bytes behind a broken header.
    if (bytes.size() >= kHeader + kFrameHeader + 512) w.damage = "the -wal's header is damaged";
    return w;
  }
  w.pageSize = pageSize;
  const std::size_t frameSize = kFrameHeader + pageSize;
  const std::size_t frames = (bytes.size() - kHeader) / frameSize;
  const auto frameAt = [&](std::size_t i) {
    const unsigned char* f = d + kHeader + i * frameSize;
    return WalFrame{be32(f), be32(f + 4), kHeader + i * frameSize + kFrameHeader};
  };
  // Whether frame i verifies when its checksum runs on from (a, b).
  const auto verifies = [&](std::size_t i, std::uint32_t a, std::uint32_t b) {
    const unsigned char* f = d + kHeader + i * frameSize;
    if (be32(f) == 0 || be32(f + 8) != be32(d + 16) || be32(f + 12) != be32(d + 20)) return false;
    walChecksum(f, 8, bigEndian, a, b);
    walChecksum(f + kFrameHeader, pageSize, bigEndian, a, b);
    return a == be32(f + 16) && b == be32(f + 20);
  };
  std::size_t i = 0, committed = 0;
  for (; i < frames && verifies(i, s1, s2); ++i) {
    const unsigned char* f = d + kHeader + i * frameSize;
    s1 = be32(f + 16);
    s2 = be32(f + 20);
    if (be32(f + 4)) committed = i + 1;
  }
  for (std::size_t k = 0; k < committed; ++k) w.committed.push_back(frameAt(k));
  if (i == frames) return w;
  w.damage = "frame " + std::to_string(i + 1) + " of " + std::to_string(frames) + " in the -wal is damaged";
  std::vector<WalFrame> beyond;
  for (std::size_t k = i + 1; k < frames; ++k) {
    const unsigned char* before = d + kHeader + (k - 1) * frameSize;
    if (!verifies(k, be32(before + 16), be32(before + 20))) continue;
    beyond.push_back(frameAt(k));
    if (beyond.back().commitSize) w.beyond = beyond;
  }
  return w;
}

// What is wrong with a store and its log before the database library reads
// them, or "".
std::string storeDamage(const std::string& db, const Wal& wal, const std::string& walBytes) {
  if (!wal.damage.empty()) return wal.damage;
  if (!db.empty()) {
    if (db.size() < 100) return "the file is cut short";
    if (std::string damage = headerDamage(bytesOf(db)); !damage.empty()) return damage;
    const std::size_t pageSize = headerPageSize(bytesOf(db));
    if (db.size() % pageSize) return "the file is cut short: its size is not a whole number of pages";
    if (wal.committed.empty())
      if (std::string damage = freeListDamage(bytesOf(db), db.size() / pageSize); !damage.empty()) return damage;
    if (!wal.committed.empty() && wal.pageSize != pageSize) return "the -wal's page size is not the store's";
  }
  for (auto f = wal.committed.rbegin(); f != wal.committed.rend(); ++f) {
    if (f->page != 1) continue;
    if (std::string damage = headerDamage(bytesOf(walBytes) + f->data); !damage.empty()) return damage + " (in the -wal)";
    break;
  }
  return "";
}

// ---- rows as stored on a page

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

// ---- reading a damaged store ------------------------------------------------

// Whether a page reads as a page of a tree at this page size: its kind, its
// cell count and every cell's place fit in the page.
bool plausiblePage(const unsigned char* pg, std::size_t headerAt, std::size_t pageSize) {
  const unsigned char* h = pg + headerAt;
  const unsigned char kind = h[0];
  if (kind != 2 && kind != 5 && kind != 10 && kind != 13) return false;
  const std::size_t headerSize = kind == 2 || kind == 5 ? 12 : 8;
  const std::size_t cells = be16(h + 3);
  const std::size_t content = be16(h + 5) == 0 ? 65536 : be16(h + 5);
  const std::size_t pointers = headerAt + headerSize;
  if (pointers + 2 * cells > pageSize || content > pageSize || (cells > 0 && content < pointers + 2 * cells)) return false;
  for (std::size_t c = 0; c < cells; ++c) {
    const std::size_t at = be16(h + headerSize + 2 * c);
    if (at < content || at >= pageSize) return false;
  }
  return true;
}

// The page size of a store whose header may be damaged, found from its pages:
// the size at which the most pages read as pages; the header's own, then the
// log's, when they are as good.
std::size_t findPageSize(const std::string& db, std::size_t walPageSize) {
  const std::size_t stated = db.size() >= 100 ? headerPageSize(bytesOf(db)) : 0;
  std::size_t best = 0;
  int bestScore = 0;
  for (std::size_t size = 512; size <= 65536; size *= 2) {
    const std::size_t pages = db.size() / size;
    int score = 0;
    for (std::size_t p = 1; p <= pages && p <= 256; ++p)
      score += plausiblePage(bytesOf(db) + (p - 1) * size, p == 1 ? 100 : 0, size);
    const bool preferred = size == stated || (size == walPageSize && best != stated);
    if (score > bestScore || (score == bestScore && score > 0 && preferred)) {
      best = size;
      bestScore = score;
    }
  }
  if (best) return best;
  if (stated) return stated;
  return walPageSize ? walPageSize : 4096;
}

// Rows found on the pages of the key table: its leaves and its inner pages,
// which in a table keyed by its first column hold rows as well. A row too long
// for its page (spilled to overflow pages) is not read. `skip` marks pages
// (by number, from 1) to leave out.
void readPageRows(const unsigned char* pg, std::size_t pageSize, std::vector<Prefs::Entry>& out) {
  const unsigned char kind = pg[0];
  if (kind != 0x0a && kind != 0x02) return;
  if (!plausiblePage(pg, 0, pageSize)) return;
  const std::size_t headerSize = kind == 0x02 ? 12 : 8;
  const std::size_t maxLocal = (pageSize - 12) * 64 / 255 - 23;
  const std::size_t cells = be16(pg + 3);
  for (std::size_t c = 0; c < cells; ++c) {
    // An inner cell starts with its child's page number.
    const std::size_t offset = be16(pg + headerSize + 2 * c) + (kind == 0x02 ? 4 : 0);
    if (offset >= pageSize) continue;
    const unsigned char* at = pg + offset;
    const unsigned char* end = pg + pageSize;
    std::uint64_t payload = 0;
    if (!readVarint(at, end, payload) || payload > maxLocal || payload > static_cast<std::uint64_t>(end - at)) continue;
    RawRow row;
    Prefs::Entry e;
    if (decodeRecord(at, at + payload, row) && toEntry(row, e).empty()) out.push_back(std::move(e));
  }
}

// Rows on the pages of an image of the store that are not on its free list,
// for a store whose tree can no longer be walked.
std::vector<Prefs::Entry> readPages(const std::string& image, std::size_t pageSize) {
  std::vector<Prefs::Entry> out;
  const unsigned char* data = bytesOf(image);
  const std::size_t pages = image.size() / pageSize;
  // Pages on the free list hold old rows: leave them out.
  std::vector<bool> free(pages + 1, false);
  for (std::uint32_t trunk = be32(data + 32), hops = 0; trunk > 0 && trunk <= pages && hops < pages; ++hops) {
    free[trunk] = true;
    const unsigned char* base = data + (trunk - 1) * pageSize;
    const std::uint32_t leaves = be32(base + 4);
    for (std::uint32_t i = 0; i < leaves && 8 + 4 * (i + 1) <= pageSize; ++i) {
      const std::uint32_t leaf = be32(base + 8 + 4 * i);
      if (leaf > 0 && leaf <= pages) free[leaf] = true;
    }
    trunk = be32(base);
  }
  for (std::size_t page = 2; page <= pages; ++page)
    if (!free[page]) readPageRows(data + (page - 1) * pageSize, pageSize, out);
  return out;
}

// A connection to a store held in memory, read only; null when it does not open.
sqlite3* openImage(const std::string& image) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
    sqlite3_close_v2(db);
    return nullptr;
  }
  auto* copy = static_cast<unsigned char*>(sqlite3_malloc64(image.size()));
  if (!copy) {
    sqlite3_close_v2(db);
    return nullptr;
  }
  std::memcpy(copy, image.data(), image.size());
  if (sqlite3_deserialize(db, "main", copy, static_cast<sqlite3_int64>(image.size()),
                          static_cast<sqlite3_int64>(image.size()),
                          SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY) != SQLITE_OK) {
    sqlite3_close_v2(db);
    return nullptr;
  }
  return db;
}

// Every key that still reads from a damaged store, given the bytes of the
// store and of its log; nothing on disk is touched. The store is rebuilt in
// memory: the page size found from its pages, the transactions of the log that
// verify laid over it, its header set right. Its keys are read through the
// database in key order up to the first broken page, then backwards from the
// end down to it; keys still missing are looked for on its pages. Frames of the
// log past a damaged one that verify on their own are newer than all that, and
// their rows take the place of what was read.
std::vector<Prefs::Entry> readWhatRemains(const std::string& db, const std::string& walBytes) {
  Wal wal = readWal(walBytes);
  const std::size_t pageSize = findPageSize(db, wal.pageSize);
  if (!wal.pageSize && !wal.damage.empty()) wal = readWalBehindADamagedHeader(walBytes, pageSize);
  // A page cut short is left out: what it still holds could read as rows with
  // their ends missing.
  std::string image = db.substr(0, db.size() / pageSize * pageSize);
  if (!wal.committed.empty() && wal.pageSize == pageSize) {
    for (const WalFrame& f : wal.committed) {
      const std::size_t at = (static_cast<std::size_t>(f.page) - 1) * pageSize;
      if (image.size() < at + pageSize) image.resize(at + pageSize, '\0');
      image.replace(at, pageSize, walBytes, f.data, pageSize);
    }
    image.resize(static_cast<std::size_t>(wal.committed.back().commitSize) * pageSize, '\0');
  }
  std::map<std::string, Prefs::Entry> found;
  if (image.size() >= pageSize) {
    auto* h = reinterpret_cast<unsigned char*>(image.data());
    std::memcpy(h, "SQLite format 3", 16);
    h[16] = static_cast<unsigned char>(pageSize == 65536 ? 0 : pageSize >> 8);
    h[17] = static_cast<unsigned char>(pageSize == 65536 ? 1 : 0);
    h[18] = h[19] = 1;
    h[20] = 0;
    h[21] = 64;
    h[22] = h[23] = 32;
    putBe32(h + 28, static_cast<std::uint32_t>(image.size() / pageSize));
    putBe32(h + 92, be32(h + 24));
    if (be32(h + 44) < 1 || be32(h + 44) > 4) putBe32(h + 44, 4);
    putBe32(h + 52, 0);
    putBe32(h + 56, 1);
    putBe32(h + 64, 0);

    if (sqlite3* conn = openImage(image)) {
      sqlite3_exec(conn, "PRAGMA writable_schema=ON", nullptr, nullptr, nullptr);
      // Returns false when the scan stopped on an error.
      const auto scan = [&](const char* sql, const std::string* after) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(conn, sql, -1, &st, nullptr) != SQLITE_OK) {
          sqlite3_finalize(st);
          return false;
        }
        if (after) sqlite3_bind_text64(st, 1, after->data(), after->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
          Prefs::Entry e;
          if (readRow(st, e).empty()) found.try_emplace(e.key, e);
        }
        sqlite3_finalize(st);
        return rc == SQLITE_DONE;
      };
      if (!scan("SELECT key, type, ival, sval FROM prefs ORDER BY key", nullptr)) {
        if (found.empty()) {
          scan("SELECT key, type, ival, sval FROM prefs ORDER BY key DESC", nullptr);
        } else {
          const std::string last = found.rbegin()->first;
          scan("SELECT key, type, ival, sval FROM prefs WHERE key > ?1 ORDER BY key DESC", &last);
        }
      }
      sqlite3_close_v2(conn);
    }
    for (Prefs::Entry& e : readPages(image, pageSize)) found.try_emplace(e.key, std::move(e));
  }
  for (const WalFrame& f : wal.beyond) {
    std::vector<Prefs::Entry> rows;
    if (f.page != 1) readPageRows(bytesOf(walBytes) + f.data, wal.pageSize, rows);
    for (Prefs::Entry& e : rows) found.insert_or_assign(e.key, std::move(e));
  }
  std::vector<Prefs::Entry> out;
  out.reserve(found.size());
  for (auto& [key, e] : found) out.push_back(std::move(e));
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

bool syncFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR);
  if (fd < 0) return false;
  const bool ok = fsync(fd) == 0;
  ::close(fd);
  return ok;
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
    start();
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
  closeClean();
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

namespace {

// Why the last call on `db` failed, in the player's terms.
std::string causeOf(sqlite3* db, const std::string& path) {
  if (!db) return "out of memory";
  const int code = sqlite3_errcode(db) & 0xff;
  const int sys = sqlite3_system_errno(db);
  const bool os = code == SQLITE_IOERR || code == SQLITE_CANTOPEN || code == SQLITE_FULL || code == SQLITE_READONLY;
  if (code == SQLITE_FULL || (os && sys == ENOSPC)) return "the disk is full";
  if (os && sys == EDQUOT) return "the disk quota is used up";
  if (os || code == SQLITE_PERM) {
    if (const std::string problem = writeProblem(path); !problem.empty()) return problem;
  }
  if (code == SQLITE_READONLY) return "the store's header marks it read-only";
  if (code == SQLITE_BUSY || code == SQLITE_LOCKED) return "another program is using the store";
  if (code == SQLITE_CORRUPT) return "the file is damaged";
  if (code == SQLITE_NOTADB) return "the file is not a store";
  if (os && sys == EIO) return "the disk reported a read or write error";
  std::string message = sqlite3_errmsg(db);
  if (os && sys != 0) message += std::string(" (") + std::strerror(sys) + ")";
  return message;
}

// Finalizes a statement used only while opening.
struct Statement {
  sqlite3_stmt* p = nullptr;
  ~Statement() { sqlite3_finalize(p); }
};

// Writes a complete store holding `keys` at `path` (replacing any file there),
// flushed to the disk; with a recovery record when it replaces a damaged
// store. Returns why it could not, or "" (and then nothing is left at `path`).
std::string buildStore(const std::string& path, const std::vector<Prefs::Entry>& keys,
                       const Prefs::Recovery* recovery) {
  std::error_code ec;
  for (const char* suffix : {"", "-journal", "-wal", "-shm"}) std::filesystem::remove(path + suffix, ec);
  sqlite3* db = nullptr;
  std::string why;
  const auto run = [&](const std::string& sql) {
    if (!why.empty()) return;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) why = causeOf(db, path);
  };
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) !=
      SQLITE_OK)
    why = causeOf(db, path);
  // The file is only taken for a store once it is complete: no journal needed.
  run("PRAGMA journal_mode=OFF");
  run("PRAGMA application_id=" + std::to_string(kStoreId));
  run("BEGIN");
  run(kCreateTables);
  if (recovery) run("CREATE TABLE prefs_recovery(damage TEXT NOT NULL, moved_to TEXT NOT NULL, salvaged INTEGER NOT NULL)");
  std::uint64_t sum = 0;
  {
    Statement put, check, record;
    const auto prepare = [&](const char* sql, Statement& st) {
      if (why.empty() && sqlite3_prepare_v2(db, sql, -1, &st.p, nullptr) != SQLITE_OK) why = causeOf(db, path);
    };
    prepare("INSERT INTO prefs(key, type, ival, fval, sval) VALUES(?1, ?2, ?3, ?4, ?5)", put);
    prepare("INSERT INTO prefs_check(rows, sum) VALUES(?1, ?2)", check);
    if (recovery) prepare("INSERT INTO prefs_recovery VALUES(?1, ?2, ?3)", record);
    for (std::size_t i = 0; i < keys.size() && why.empty(); ++i) {
      const Prefs::Entry& e = keys[i];
      sqlite3_bind_text64(put.p, 1, e.key.data(), e.key.size(), SQLITE_STATIC, SQLITE_UTF8);
      sqlite3_bind_int(put.p, 2, static_cast<int>(e.type));
      for (int c = 3; c <= 5; ++c) sqlite3_bind_null(put.p, c);
      switch (e.type) {
        case Type::Int: sqlite3_bind_int(put.p, 3, e.i); break;
        case Type::Float:
          sqlite3_bind_int64(put.p, 3, std::bit_cast<std::uint32_t>(e.f));
          sqlite3_bind_double(put.p, 4, e.f);
          break;
        case Type::String: sqlite3_bind_text64(put.p, 5, e.s.data(), e.s.size(), SQLITE_STATIC, SQLITE_UTF8); break;
      }
      if (sqlite3_step(put.p) != SQLITE_DONE) why = causeOf(db, path);
      sqlite3_reset(put.p);
      sum += hashOf(e);
    }
    if (why.empty()) {
      sqlite3_bind_int64(check.p, 1, static_cast<sqlite3_int64>(keys.size()));
      sqlite3_bind_int64(check.p, 2, std::bit_cast<std::int64_t>(sum));
      if (sqlite3_step(check.p) != SQLITE_DONE) why = causeOf(db, path);
    }
    if (why.empty() && recovery) {
      sqlite3_bind_text64(record.p, 1, recovery->damage.data(), recovery->damage.size(), SQLITE_STATIC, SQLITE_UTF8);
      sqlite3_bind_text64(record.p, 2, recovery->movedTo.data(), recovery->movedTo.size(), SQLITE_STATIC, SQLITE_UTF8);
      sqlite3_bind_int(record.p, 3, recovery->salvaged);
      if (sqlite3_step(record.p) != SQLITE_DONE) why = causeOf(db, path);
    }
  }
  run("COMMIT");
  // In WAL mode already, the store needs no rewrite of its header when opened;
  // if this fails, opening switches it.
  if (why.empty()) sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
  if (sqlite3_close(db) != SQLITE_OK && why.empty()) why = "cannot close the new store";
  if (why.empty() && !syncFile(path)) why = std::string("cannot flush it to the disk: ") + std::strerror(errno);
  if (!why.empty())
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) std::filesystem::remove(path + suffix, ec);
  return why;
}

// The recovery record of a store built to replace a damaged one.
bool readRecovery(const std::string& path, Prefs::Recovery& out) {
  std::string bytes;
  if (!readFile(path, bytes) || bytes.size() < 100) return false;
  bytes[18] = bytes[19] = 1;  // read in memory, where there is no log
  sqlite3* db = openImage(bytes);
  if (!db) return false;
  bool found = false;
  {
    Statement st;
    if (sqlite3_prepare_v2(db, "SELECT damage, moved_to, salvaged FROM prefs_recovery", -1, &st.p, nullptr) ==
            SQLITE_OK &&
        sqlite3_step(st.p) == SQLITE_ROW) {
      const auto text = [&st](int column) {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st.p, column));
        return std::string(t ? t : "");
      };
      out.damage = text(0);
      out.movedTo = text(1);
      out.salvaged = sqlite3_column_int(st.p, 2);
      found = !out.movedTo.empty();
    }
  }
  sqlite3_close_v2(db);
  return found;
}

}  // namespace

void Prefs::fail(const std::string& what) const {
  throw PrefsError("prefs '" + path_ + "': " + what);
}

std::string Prefs::cause() const { return causeOf(db_, path_); }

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

// Opens the store at the path: a recovery cut short is finished first; a
// missing store is made; a damaged one is salvaged.
void Prefs::start() {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (fs::exists(path_, ec) && !fs::is_regular_file(path_, ec)) fail("cannot open: it is not a file");
  finishRecovery();
  std::string db, walBytes;
  const bool exists = readFile(path_, db);
  const bool hadWal = fs::exists(path_ + "-wal", ec), hadShm = fs::exists(path_ + "-shm", ec);
  readFile(path_ + "-wal", walBytes);
  const Wal wal = readWal(walBytes);
  if (!exists || (db.empty() && wal.committed.empty() && wal.damage.empty())) {
    // No store yet (or an empty file that never held one): one is made whole
    // beside it and then put in its place, so the path never holds half a store.
    if (const std::string why = buildStore(path_ + ".part", {}, nullptr); !why.empty())
      fail("cannot create the store: " + why);
    for (const char* suffix : {"-wal", "-shm"}) fs::remove(path_ + suffix, ec);
    fs::rename(path_ + ".part", path_, ec);
    if (ec) fail("cannot create the store: " + ec.message());
    syncFolder(folderOf(path_));
  } else if (const std::string damage = storeDamage(db, wal, walBytes); !damage.empty()) {
    salvage(damage, db, walBytes);
    return;
  }
  try {
    open();
  } catch (const Damaged& damaged) {
    close();
    // The files the reading made beside the damaged store go (they hold nothing).
    if (!hadWal) fs::remove(path_ + "-wal", ec);
    if (!hadShm) fs::remove(path_ + "-shm", ec);
    salvage(damaged.reason, db, walBytes);
  }
}

void Prefs::open() {
  if (sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                      nullptr) != SQLITE_OK) {
    failSql("cannot open");
  }
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  // Closing must not write a store found damaged: the clean close (close())
  // checkpoints by itself.
  sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  // The log is checkpointed by this store alone, always truncated (see readWal).
  sqlite3_wal_hook(
      db_,
      [](void* self, sqlite3*, const char*, int pages) {
        static_cast<Prefs*>(self)->walPages_ = pages;
        return SQLITE_OK;
      },
      this);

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
  if (columns.empty()) {
    Statement any{prepare("SELECT 1 FROM sqlite_master LIMIT 1")};
    const int rc = sqlite3_step(any.p);
    if (rc == SQLITE_ROW) throw Damaged(path_, "not a prefs store: the file holds other tables");
    if (rc != SQLITE_DONE) failSql("cannot read");
    throw Damaged(path_, "the store lists no table");
  }
  if (!std::equal(columns.begin(), columns.end(), std::begin(kColumns), std::end(kColumns))) {
    throw Damaged(path_, "not a prefs store: unexpected columns in table prefs");
  }
  int id = 0;
  {
    Statement read{prepare("PRAGMA application_id")};
    if (sqlite3_step(read.p) == SQLITE_ROW) id = sqlite3_column_int(read.p, 0);
  }
  if (id != 0 && id != kStoreId) throw Damaged(path_, "the header's application id is not this store's");
  const bool checked = id == kStoreId;
  load(checked);
  // The tree and the free list as a whole: a later write into a broken free
  // list could overwrite a page that holds rows.
  {
    Statement quick{prepare("PRAGMA quick_check(1)")};
    const int rc = sqlite3_step(quick.p);
    if (rc != SQLITE_ROW) failSql("cannot read");
    const std::string result = reinterpret_cast<const char*>(sqlite3_column_text(quick.p, 0));
    if (result != "ok") throw Damaged(path_, "the store's structure is damaged: " + result);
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
  // A store put in place by a recovery holds its record until the record has
  // been read here once.
  bool recorded = false;
  {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT damage, moved_to, salvaged FROM prefs_recovery", -1, &st, nullptr) ==
            SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW) {
      const auto text = [st](int column) {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, column));
        return std::string(t ? t : "");
      };
      recovery_ = Recovery{text(0), text(1), sqlite3_column_int(st, 2)};
      recorded = true;
    }
    sqlite3_finalize(st);
  }
  // A store written before it kept a check row gets one.
  std::string upgrade;
  if (!checked) {
    upgrade += "CREATE TABLE prefs_check(rows INTEGER NOT NULL, sum INTEGER NOT NULL);"
               "INSERT INTO prefs_check VALUES(" +
               std::to_string(rows_) + ", " + std::to_string(std::bit_cast<std::int64_t>(sum_)) +
               ");PRAGMA application_id=" + std::to_string(kStoreId) + ";";
  }
  if (recorded) upgrade += "DROP TABLE prefs_recovery;";
  if (!upgrade.empty() && sqlite3_exec(db_, ("BEGIN IMMEDIATE;" + upgrade + "COMMIT").c_str(), nullptr, nullptr,
                                       nullptr) != SQLITE_OK) {
    const std::string failed = cause();
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    if (!checked) fail("cannot write: " + failed);
  }

  begin_ = prepare("BEGIN IMMEDIATE");
  commit_ = prepare("COMMIT");
  rollback_ = prepare("ROLLBACK");
  put_ = prepare("REPLACE INTO prefs(key, type, ival, fval, sval) VALUES(?1, ?2, ?3, ?4, ?5)");
  erase_ = prepare("DELETE FROM prefs WHERE key = ?1");
  clear_ = prepare("DELETE FROM prefs");
  check_ = prepare("UPDATE prefs_check SET rows = ?1, sum = ?2");
}

void Prefs::load(bool checked) {
  rows_ = 0;
  sum_ = 0;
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
    slot.stored = hashOf(e);
    slot.s = std::move(e.s);
    ++rows_;
    sum_ += slot.stored;
    if (!slots_.emplace(e.key, std::move(slot)).second) throw Damaged(path_, "two rows for key '" + e.key + "'");
  }
  if (rc != SQLITE_DONE) failSql("cannot read");
  if (!checked) return;
  Statement check;
  if (sqlite3_prepare_v2(db_, "SELECT rows, sum FROM prefs_check", -1, &check.p, nullptr) != SQLITE_OK) {
    if ((sqlite3_errcode(db_) & 0xff) != SQLITE_ERROR) failSql("cannot read");
    throw Damaged(path_, "the store's check row is missing");
  }
  if (const int rc = sqlite3_step(check.p); rc != SQLITE_ROW) {
    if (rc != SQLITE_DONE) failSql("cannot read");
    throw Damaged(path_, "the store's check row is missing");
  }
  const std::int64_t rowsStored = sqlite3_column_int64(check.p, 0);
  const auto sumStored = static_cast<std::uint64_t>(sqlite3_column_int64(check.p, 1));
  if (rowsStored != rows_)
    throw Damaged(path_, "the store holds " + std::to_string(rows_) + " rows where it wrote " +
                             std::to_string(rowsStored));
  if (sumStored != sum_) throw Damaged(path_, "a row does not hold what the store wrote");
}

// A fresh store with every key that still reads from the damaged one takes its
// place. The fresh store is complete on the disk before anything moves: until
// then the damaged files stay as they are, so a start that fails here (a full
// disk) leaves them for the next one. Each step after that is finished by the
// next start when this one is cut short (finishRecovery()).
void Prefs::salvage(const std::string& damage, const std::string& db, const std::string& walBytes) {
  close();
  // The salvage of a fresh store that reads damaged would go round for ever.
  if (salvaging_) throw Damaged(path_, damage);
  salvaging_ = true;
  const std::vector<Entry> keys = readWhatRemains(db, walBytes);
  const Recovery record{damage, asideName(path_), static_cast<int>(keys.size())};
  if (const std::string why = buildStore(path_ + ".part", keys, &record); !why.empty())
    fail("the store is damaged (" + damage + ") and cannot be recovered: " + why +
         "; the damaged store is kept as it is");
  std::error_code ec;
  std::filesystem::rename(path_ + ".part", path_ + ".new", ec);
  if (ec) fail("the store is damaged (" + damage + ") and cannot be recovered: " + ec.message());
  syncFolder(folderOf(path_));
  finishRecovery();
  slots_.clear();
  pending_.clear();
  open();
}

// A store built to replace a damaged one ("prefs.db.new") is put in its place:
// the damaged store, its -wal and its -shm are moved aside under the name the
// record gives, then the fresh store takes the path.
void Prefs::finishRecovery() {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::remove(path_ + ".part", ec);  // a store cut short while it was made
  const std::string fresh = path_ + ".new";
  if (!fs::exists(fresh)) return;
  Recovery record;
  if (!readRecovery(fresh, record)) {
    fs::remove(fresh, ec);
    return;
  }
  for (const char* suffix : {"", "-wal", "-shm"}) {
    const std::string from = path_ + suffix, to = record.movedTo + suffix;
    if (!fs::exists(from)) continue;
    if (fs::exists(to)) fail("cannot move the damaged store aside: '" + to + "' exists");
    fs::rename(from, to, ec);
    if (ec) fail("cannot move the damaged store aside to '" + to + "': " + ec.message());
  }
  syncFolder(folderOf(path_));
  fs::rename(fresh, path_, ec);
  if (ec) fail("cannot put the recovered store in place: " + ec.message());
  syncFolder(folderOf(path_));
}

void Prefs::checkpointSoon() { checkpointDue_ = true; }

void Prefs::checkpointWith(const std::string& key) { checkpointKeys_.push_back(key); }

void Prefs::flush() {
  if (!dirty() && !checkpointDue_) return;
  if (dirty()) {
    if (db_) write();
    // The file now matches memory: forget the changes and drop deleted keys.
    for (Node* node : pending_) {
      if (std::find(checkpointKeys_.begin(), checkpointKeys_.end(), node->first) != checkpointKeys_.end())
        checkpointDue_ = true;
      node->second.queued = false;
      if (!node->second.live) slots_.erase(slots_.find(node->first));
    }
    pending_.clear();
    wipe_ = false;
  }
  if (db_ && (checkpointDue_ || walPages_ >= kWalPagesBound)) {
    // Everything is safe in the -wal already: a checkpoint that fails (a full
    // disk) is tried again after as many pages more.
    sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    walPages_ = 0;
  }
  checkpointDue_ = false;
}

void Prefs::write() {
  // What the check row will hold once this transaction is in.
  std::int64_t rows = wipe_ ? 0 : rows_;
  std::uint64_t sum = wipe_ ? 0 : sum_;
  for (const Node* node : pending_) {
    const Slot& slot = node->second;
    if (slot.stored) {
      --rows;
      sum -= slot.stored;
    }
    if (slot.live) {
      ++rows;
      sum += slotHash(node->first, slot);
    }
  }
  step(begin_);
  try {
    if (wipe_) step(clear_);
    for (const Node* node : pending_) {
      if (node->second.live) {
        put(*node);
      } else if (node->second.stored) {
        sqlite3_bind_text64(erase_, 1, node->first.data(), node->first.size(), SQLITE_STATIC, SQLITE_UTF8);
        step(erase_);
      }
    }
    sqlite3_bind_int64(check_, 1, rows);
    sqlite3_bind_int64(check_, 2, std::bit_cast<std::int64_t>(sum));
    step(check_);
    step(commit_);
  } catch (...) {
    // A failed statement may already have ended the transaction.
    if (!sqlite3_get_autocommit(db_)) {
      sqlite3_step(rollback_);
      sqlite3_reset(rollback_);
    }
    throw;
  }
  rows_ = rows;
  sum_ = sum;
  for (Node* node : pending_) node->second.stored = node->second.live ? slotHash(node->first, node->second) : 0;
}

std::uint64_t Prefs::slotHash(const std::string& key, const Slot& slot) {
  return rowHash(key, slot.type, slot.type == Type::Int ? slot.i : std::bit_cast<std::uint32_t>(slot.f), slot.s);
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
  for (sqlite3_stmt** st : {&begin_, &commit_, &rollback_, &put_, &erase_, &clear_, &check_}) {
    sqlite3_finalize(*st);
    *st = nullptr;
  }
  sqlite3_close_v2(db_);
  db_ = nullptr;
}

void Prefs::closeClean() noexcept {
  // A sound store checkpoints as it closes, leaving no -wal behind.
  if (db_) sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  close();
}

}  // namespace engine
