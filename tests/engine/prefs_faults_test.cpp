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

TEST(PrefsFaults, StoreThatCannotBeWrittenIsRefusedNamingTheCause) {
  inChild([] {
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
      const std::string before = readBytes(path);
      std::string cause = k.cause;
      if (const auto at = cause.find("{folder}"); at != std::string::npos) cause.replace(at, 8, folder.string());
      const std::string message = errorOf([&] { Prefs p(path); });
      c.expect(contains(message, path), std::string(k.name) + ": the message names the file: " + message);
      c.expect(contains(message, cause), std::string(k.name) + ": the message says " + cause + ": " + message);
      c.expect(!contains(message, "unable to open") && !contains(message, "disk I/O"),
               std::string(k.name) + ": no database words: " + message);
      c.expect(readBytes(path) == before, std::string(k.name) + ": the file is kept as it was");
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
    Prefs(path).setInt("coins", 900);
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
    p.flush();
    p.setInt("coins", 2);
    p.setString("livery", std::string(400 * 1024, 'x'));  // more than the disk holds
    for (int attempt = 0; attempt < 2; ++attempt) {
      const std::string message = errorOf([&] { p.flush(); });
      c.expect(contains(message, path) && contains(message, "the disk is full"), "flush: " + message);
      c.expect(p.dirty(), "the changes stay pending");
    }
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
      e.runFrames(30, 16667);
      int errors = 0;
      for (const auto& line : e.log().lines())
        if (line.level == engine::Log::Level::Error && contains(line.text, "the disk is full")) ++errors;
      c.expect(errors == 1, "one error line for 30 failed frames, not " + std::to_string(errors));
      c.expect(e.prefsFailing() && contains(e.prefsError(), "the disk is full"), "failing: " + e.prefsError());
      e.prefs().setString("livery", "small");
      e.runFrames(1, 16667);
      c.expect(!e.prefsFailing(), "saves again once there is room");
      c.expect(e.prefsFailures() == 1, "one spell of failures");
      c.expect(e.log().lines().back().text == "preferences saved again", e.log().lines().back().text);
    }
    Prefs p(path);
    c.expect(p.getInt("coins") == 5 && p.getString("livery") == "small", "the retried changes are on disk");
    return c.text();
  });
}

}  // namespace
