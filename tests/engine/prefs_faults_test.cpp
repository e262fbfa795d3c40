// The store on a disk that refuses it: read-only files, folders and file
// systems, and a full disk. Each case runs in a child process: as an ordinary
// user when the tests run as root (who may write anything), or in a mount
// namespace of its own holding a small memory file system.
#include <gtest/gtest.h>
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

#include "app/Session.h"
#include "engine/core/Engine.h"
#include "engine/prefs/Prefs.h"

namespace {

namespace fs = std::filesystem;
using engine::Prefs;
using engine::PrefsError;

constexpr const char* kSkip = "skip: ";

// Runs `body` in a child; it returns "" when every check held, else what failed
// (or kSkip and why the setting cannot be made here).
void inChild(const std::function<std::string()>& body) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(fds[0]);
    std::string report;
    try {
      report = body();
    } catch (const std::exception& e) {
      report = std::string("threw: ") + e.what();
    }
    for (std::size_t done = 0; done < report.size();) {
      const ssize_t n = write(fds[1], report.data() + done, report.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    _exit(0);
  }
  close(fds[1]);
  std::string report;
  char buf[4096];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) report.append(buf, static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child died: " << status;
  if (report.rfind(kSkip, 0) == 0) GTEST_SKIP() << report;
  EXPECT_EQ(report, "");
}

// Collects failed checks of a child.
struct Checks {
  std::ostringstream failed;
  void expect(bool ok, const std::string& what) {
    if (!ok) failed << what << "\n";
  }
  std::string text() const { return failed.str(); }
};

// The message of the error `f` throws, or "" when it throws none.
std::string errorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const PrefsError& e) {
    return e.what();
  }
  return "";
}

bool contains(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

std::string readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// In the child: gives up root, so that file permissions count.
std::string dropRoot() {
  if (geteuid() != 0) return "";
  if (setgid(65534) != 0 || setuid(65534) != 0) return std::string(kSkip) + "cannot become an ordinary user";
  return "";
}

// In the child: a memory file system of `size` bytes at a fresh folder, seen
// by this process only. Returns the folder, or "" when it cannot be made.
std::string privateDisk(const std::string& size) {
  const uid_t uid = geteuid();
  const gid_t gid = getegid();
  if (unshare(CLONE_NEWNS) != 0) {
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return "";
    std::ofstream("/proc/self/setgroups") << "deny";
    std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
    std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
  }
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return "";
  char tmpl[] = "/tmp/prefs_disk_XXXXXX";
  if (!mkdtemp(tmpl)) return "";
  if (mount("tmpfs", tmpl, "tmpfs", 0, ("size=" + size).c_str()) != 0) return "";
  return tmpl;
}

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

TEST(PrefsFaults, ASessionWhoseStoreFailsSaysSoOnceAndEndsWithAnError) {
  inChild([] {
    const std::string disk = privateDisk("256k");
    if (disk.empty()) return std::string(kSkip) + "no private mount here";
    Checks c;
    app::Options o;
    o.dataDir = disk + "/data";
    o.script = disk + ".script.txt";  // beside the small disk, not on it
    std::ofstream(o.script) << "wait 0.5\nset int Money 321\nset string livery " << std::string(400 * 1024, 'x')
                            << "\nwait 1\nset string livery small\nwait 0.5\n";
    std::ostringstream out;
    const int code = app::runSession(o, out);
    const std::string text = out.str();
    c.expect(code == 3, "exit code 3, not " + std::to_string(code) + ":\n" + text.substr(0, 2000));
    std::size_t notices = 0;
    for (std::size_t at = 0; (at = text.find("notice: the game cannot save your progress", at)) != std::string::npos; ++at)
      ++notices;
    c.expect(notices == 1, "one notice, not " + std::to_string(notices));
    c.expect(contains(text, "the disk is full"), "the notice names the cause");
    c.expect(contains(text, "notice: the game saves your progress again"), "and says when it saves again");
    c.expect(contains(text, "error: the store failed to save 1 time(s) during the session"), "the session's last line");
    Prefs p(o.dataDir + "/prefs.db");
    c.expect(p.getInt("Money") == 321, "the retried change is kept");
    fs::remove(o.script);
    return c.text();
  });
}

}  // namespace
