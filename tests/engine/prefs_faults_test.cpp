// The store on a disk that refuses it: read-only files, folders and file
// systems, and a full disk. Each case runs in a child process: as an ordinary
// user when the tests run as root (who may write anything), or in a mount
// namespace of its own holding a small memory file system.
#include <gtest/gtest.h>
#include "tests/ChildProcess.h"
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>

#include "engine/core/Engine.h"
#include "engine/prefs/Prefs.h"

namespace {

namespace fs = std::filesystem;
using engine::Prefs;
using namespace child;

// Each row of the table makes a store in its own folder and takes away one permission. The test
// then opens the store, expects a refusal that gives the path and the cause, and compares the
// bytes before and after.
TEST(PrefsFaults, StoreThatCannotBeWrittenIsRefusedNamingTheCause) {
  inChild([] {
    // Root ignores permission bits, so the chmod calls below would refuse nothing. A non-empty
    // text from dropRoot ends the case with that text as its result.
    if (std::string skip = dropRoot(); !skip.empty()) return skip;
    char tmpl[] = "/tmp/prefs_ro_XXXXXX";
    if (!mkdtemp(tmpl)) return std::string("cannot make a folder");
    const fs::path root = tmpl;
    Checks c;
    struct Case {
      const char* name;
      std::function<std::string(const fs::path& folder)> make;  // returns the store's path
      std::string cause;                                       // with {folder} for the folder
    };
    // The temporary Prefs dies at the end of its statement and its destructor flushes, so the file
    // exists and is closed before a case takes permissions away.
    const auto storeWithCoins = [](const fs::path& folder) {
      const std::string path = (folder / "prefs.db").string();
      Prefs(path).setInt("coins", 900);
      return path;
    };
    const std::vector<Case> cases = {
        {"read-only file",
         [&](const fs::path& folder) {
           const std::string path = storeWithCoins(folder);
           chmod(path.c_str(), 0444);
           return path;
         },
         "the file is read-only"},
        {"read-only folder",
         [&](const fs::path& folder) {
           const std::string path = storeWithCoins(folder);
           // The file itself stays writable here. SQLite also has to create side files next to the
           // store, and a folder with mode 0555 forbids that.
           chmod(folder.c_str(), 0555);
           return path;
         },
         "the folder '{folder}' is read-only"},
        {"read-only folder, no store yet",
         [](const fs::path& folder) {
           chmod(folder.c_str(), 0555);
           return (folder / "prefs.db").string();
         },
         "the folder '{folder}' is read-only"},
    };
    int n = 0;
    for (const Case& k : cases) {
      const fs::path folder = root / ("case" + std::to_string(n++));
      fs::create_directories(folder);
      const std::string path = k.make(folder);
      // Taken after the permissions change and before the open, so the comparison below shows what
      // the refused open did to the file.
      const std::string before = readBytes(path);
      std::string cause = k.cause;
      // The 8 is the length of "{folder}". The folder's name is known only inside this loop, so
      // the table holds the marker instead.
      if (const auto at = cause.find("{folder}"); at != std::string::npos) cause.replace(at, 8, folder.string());
      const std::string message = errorOf([&] { Prefs p(path); });
      c.expect(contains(message, path), std::string(k.name) + ": the message names the file: " + message);
      c.expect(contains(message, cause), std::string(k.name) + ": the message says " + cause + ": " + message);
      // These are fragments of SQLite's own error texts, which must not stand in for the cause in
      // the message.
      c.expect(!contains(message, "unable to open") && !contains(message, "disk I/O"),
               std::string(k.name) + ": no database words: " + message);
      c.expect(readBytes(path) == before, std::string(k.name) + ": the file is kept as it was");
      // An ordinary user cannot delete entries from a folder with mode 0555, so the write bit
      // comes back before remove_all runs on the root.
      chmod(folder.c_str(), 0755);
    }
    fs::remove_all(root);
    return c.text();
  });
}

TEST(PrefsFaults, ReadOnlyFileSystemIsRefused) {
  inChild([] {
    const std::string disk = privateDisk("1m");
    if (disk.empty()) return std::string(kSkip) + "no private mount here";
    const std::string path = disk + "/prefs.db";
    // The store is closed again at the end of this statement. A file still open for writing would
    // make the read-only remount fail as busy.
    Prefs(path).setInt("coins", 900);
    // A remount changes the flags of the mount that is already there, so the source and the type
    // can be null.
    if (mount(nullptr, disk.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
      return std::string(kSkip) + "cannot remount read-only";
    Checks c;
    const std::string message = errorOf([&] { Prefs p(path); });
    c.expect(contains(message, path) && contains(message, "the file system is read-only"), message);
    return c.text();
  });
}

TEST(PrefsFaults, FullDiskFailsTheFlushNamingItAndKeepsTheChangesForTheNextOne) {
  inChild([] {
    const std::string disk = privateDisk("256k");
    if (disk.empty()) return std::string(kSkip) + "no private mount here";
    const std::string path = disk + "/prefs.db";
    Checks c;
    Prefs p(path);
    p.setInt("coins", 1);
    // A small store with coins at 1 is on the disk first, so the later failure hits a store that
    // already works and not its creation.
    p.flush();
    p.setInt("coins", 2);
    // 400 KiB is 409600 bytes against a disk of 256 KiB, or 262144 bytes, so this flush cannot fit
    // whatever else the disk holds.
    p.setString("livery", std::string(400 * 1024, 'x'));  // more than the disk holds
    // The second attempt shows that the first failure neither dropped the pending changes nor left
    // the store unable to try again.
    for (int attempt = 0; attempt < 2; ++attempt) {
      const std::string message = errorOf([&] { p.flush(); });
      c.expect(contains(message, path) && contains(message, "the disk is full"), "flush: " + message);
      c.expect(p.dirty(), "the changes stay pending");
    }
    // This replaces the pending long string, so the next flush has just a few bytes to write and
    // fits.
    p.setString("livery", "small");
    c.expect(errorOf([&] { p.flush(); }).empty(), "a flush with room succeeds");
    return c.text();
  });
}

TEST(PrefsFaults, TheEngineReportsAFailingStoreOnceAndRetriesEveryFrame) {
  inChild([] {
    const std::string disk = privateDisk("256k");
    if (disk.empty()) return std::string(kSkip) + "no private mount here";
    const std::string path = disk + "/prefs.db";
    Checks c;
    {
      engine::Engine e;
      e.setPrefs(std::make_unique<Prefs>(path));
      e.prefs().setInt("coins", 5);
      e.prefs().setString("livery", std::string(400 * 1024, 'x'));
      // The long string is still pending after each failed frame, so all 30 frames try the same
      // flush and fail.
      e.runFrames(30, 16667);
      int errors = 0;
      for (const auto& line : e.log().lines())
        if (line.level == engine::Log::Level::Error && contains(line.text, "the disk is full")) ++errors;
      c.expect(errors == 1, "one error line for 30 failed frames, not " + std::to_string(errors));
      c.expect(e.prefsFailing() && contains(e.prefsError(), "the disk is full"), "failing: " + e.prefsError());
      // Once the long value is replaced, a single frame must be enough: its own retry saves the
      // changes and ends the failing state.
      e.prefs().setString("livery", "small");
      e.runFrames(1, 16667);
      c.expect(!e.prefsFailing(), "saves again once there is room");
      // The count goes up once for a run of failures, so 30 failed frames in a row make 1.
      c.expect(e.prefsFailures() == 1, "one spell of failures");
      c.expect(e.log().lines().back().text == "preferences saved again", e.log().lines().back().text);
    }
    // The engine held the store through a unique_ptr and is gone by now, so this reads what
    // reached the file and not what was in memory.
    Prefs p(path);
    c.expect(p.getInt("coins") == 5 && p.getString("livery") == "small", "the retried changes are on disk");
    return c.text();
  });
}

// A damaged store on a disk with little room: the fresh store is made whole
// before anything moves, so either the start recovers every key, or it fails
// naming the full disk, and a start with room recovers every key then (or
// finds them recovered, and says so). The damaged store is kept byte for byte
// in the end, and never is an empty store taken for the player's.
TEST(PrefsFaults, ADamagedStoreOnANearlyFullDiskIsRecoveredWholeOrLeftForAStartWithRoom) {
  inChild([] {
    const std::string disk = privateDisk("2m");
    if (disk.empty()) return std::string(kSkip) + "no private mount here";
    Checks c;
    constexpr int kKeys = 300;
    // The sizes are in bytes: 4u << 10 is 4096, and the largest, 128u << 10, is 131072. Shifting
    // back by 10 gives the KiB shown in the messages.
    for (const std::uintmax_t room : {4u << 10, 16u << 10, 32u << 10, 48u << 10, 64u << 10, 128u << 10}) {
      const std::string at = std::to_string(room >> 10) + " KiB free: ";
      // All rounds share one mount, so the store, filler and kept files of the round before have
      // to go before the free space is measured.
      for (const auto& f : fs::directory_iterator(disk)) fs::remove_all(f.path());
      const std::string path = disk + "/prefs.db";
      {
        // The scope closes the store, so its bytes can be read and rewritten below with no open
        // connection in the way.
        Prefs p(path);
        for (int i = 0; i < kKeys; ++i) p.setString("key" + std::to_string(i), std::string(60, 'a' + i % 26));
      }
      std::string bytes = readBytes(path);
      bytes[19] = 3;  // damaged in its header; every row still reads
      std::ofstream(path, std::ios::binary) << bytes;
      const std::string filler = disk + "/filler";
      {
        const std::uintmax_t avail = fs::space(disk).available;
        std::ofstream out(filler, std::ios::binary);
        const std::string block(4096, 'f');
        // Blocks are added while at least `room` bytes would stay free. With 1945600 bytes
        // available and 4096 to leave, 474 blocks are written. The test avail > room comes first
        // because the unsigned subtraction would otherwise wrap to a huge number.
        for (std::uintmax_t n = 0; avail > room && n + block.size() <= avail - room; n += block.size()) out << block;
      }
      std::size_t opened = 0;
      bool told = false;
      const std::string message = errorOf([&] {
        // The store dies inside the lambda, so the key count and the recovery flag are copied out
        // for the checks after it.
        Prefs p(path);
        opened = p.entries().size();
        told = p.recovery().has_value();
      });
      // An empty message means the open worked in the little room there was, and then it must have
      // recovered all 300 keys and said so. Otherwise the failure must name the full disk.
      if (message.empty()) {
        c.expect(told && opened == kKeys, at + "opened with " + std::to_string(opened) + " keys" + (told ? "" : ", untold"));
      } else {
        c.expect(contains(message, path) && contains(message, "the disk is full"), at + message);
        fs::remove(filler);
        Prefs p(path);
        c.expect(p.recovery().has_value() && p.entries().size() == kKeys,
                 at + "a start with room recovers " + std::to_string(p.entries().size()) + " keys");
      }
      // In the failure branch the filler is already gone, and removing a file that does not exist
      // is no error. After this the folder should hold just the store and what was kept.
      fs::remove(filler);
      int kept = 0;
      for (const auto& f : fs::directory_iterator(disk)) {
        const std::string name = f.path().filename().string();
        if (name == "prefs.db" || name == "prefs.db-wal" || name == "prefs.db-shm") continue;
        c.expect(name.rfind("prefs-damaged-", 0) == 0, at + name + " left behind");
        // The extension of a kept "-wal" is ".db-wal", so it passes the name check above but is
        // not counted as another damaged store.
        if (f.path().extension() == ".db") {
          ++kept;
          c.expect(readBytes(f.path().string()) == bytes, at + "the damaged store is kept byte for byte");
        }
      }
      c.expect(kept == 1, at + "the damaged store is kept once, not " + std::to_string(kept) + " times");
    }
    return c.text();
  });
}

// Every scene load checkpoints the store at the flush that ends its frame, so
// the progress of the scene before lives in the store itself.
TEST(PrefsCheckpoints, EachSceneLoadEmptiesTheWal) {
  char tmpl[] = "/tmp/prefs_ckpt_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string path = std::string(tmpl) + "/prefs.db";
  {
    engine::Engine e;
    e.setPrefs(std::make_unique<Prefs>(path));
    e.registerScene({0, "a", [](engine::Engine& en) { en.createObject("A"); }});
    e.registerScene({1, "b", [](engine::Engine& en) { en.createObject("B"); }});
    for (int scene : {0, 1, 0}) {
      // The values run 10, 11, 10, so each differs from the one before it. Setting the same value
      // again would be no change and would leave nothing to flush.
      e.prefs().setInt("coins", scene + 10);
      e.runFrames(1, 16667);
      // Without this, an empty -wal after the scene load would prove nothing, since it might have
      // been empty all along.
      EXPECT_GT(fs::file_size(path + "-wal"), 0u);
      e.loadScene(scene);
      e.runFrames(2, 16667);
      EXPECT_EQ(fs::file_size(path + "-wal"), 0u) << "after loading scene " << scene;
    }
  }
  // The scope above has destroyed the engine and its store, so no file in the folder is still in
  // use.
  fs::remove_all(tmpl);
}


}  // namespace
