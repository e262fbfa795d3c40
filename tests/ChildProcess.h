#pragma once
// Runs a check in a child process: as an ordinary user when the tests run as
// root (who may write anything), or in a mount namespace of its own holding a
// small memory file system, for stores on disks that refuse them.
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

#include "engine/prefs/Prefs.h"

namespace child {

constexpr const char* kSkip = "skip: ";

// Runs `body` in a child; it returns "" when every check held, else what failed
// (or kSkip and why the setting cannot be made here).
inline void inChild(const std::function<std::string()>& body) {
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
inline std::string errorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const engine::PrefsError& e) {
    return e.what();
  }
  return "";
}

inline bool contains(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

inline std::string readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// In the child: gives up root, so that file permissions count.
inline std::string dropRoot() {
  if (geteuid() != 0) return "";
  if (setgid(65534) != 0 || setuid(65534) != 0) return std::string(kSkip) + "cannot become an ordinary user";
  return "";
}

// In the child: a memory file system of `size` bytes at a fresh folder, seen
// by this process only. Returns the folder, or "" when it cannot be made.
inline std::string privateDisk(const std::string& size) {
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

}  // namespace child
