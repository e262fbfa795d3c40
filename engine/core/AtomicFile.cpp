/*
 * Replaces a file by way of a temporary one and reads files back whole. Every failure in the write
 * leaves through fail(), and the exception unwinds TempFile, which closes and deletes what was
 * begun. The order is fixed: all bytes written, flushed, closed, renamed, then the folder flushed.
 */
#include "engine/core/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace engine {
namespace {

[[noreturn]] void fail(const std::string& path, const std::string& why) {
  // The reason is already a string when the exception is thrown, so the clean-up calls cannot
  // change it through errno.
  throw FileWriteError(path + ": cannot write the file (" + why + ")");
}

// Removes the temporary file when the write did not finish.
struct TempFile {
  std::string path;
  int fd = -1;
  bool done = false;
  ~TempFile() {
    if (fd >= 0) close(fd);
    if (!done) unlink(path.c_str());
  }
};

void syncFolder(const std::string& path) {
  std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (folder.empty()) folder = ".";
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;  // the rename is done; only its durability is at stake
  fsync(fd);
  close(fd);
}

}  // namespace

void writeFileAtomic(const std::string& path, const void* data, std::size_t size,
                     const AtomicWriteOptions& options) {
  TempFile temp{path + ".tmp"};
  temp.fd = open(temp.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (temp.fd < 0) fail(path, std::strerror(errno));
  const auto* bytes = static_cast<const unsigned char*>(data);
  // Without a limit the room equals the size and never runs out early. With a limit of 10 and 25
  // bytes to write, 10 are written and the next round fails as a full disk.
  std::size_t room = options.spaceLeft.value_or(size);
  for (std::size_t done = 0; done < size;) {
    if (room == 0) fail(path, std::strerror(ENOSPC));
    const std::size_t chunk = std::min(size - done, room);
    const ssize_t n = write(temp.fd, bytes + done, chunk);
    // A signal interrupted the call before anything was written, so the same chunk is tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) fail(path, std::strerror(n < 0 ? errno : EIO));
    // write() may take fewer bytes than offered; the loop goes on from where it stopped.
    done += static_cast<std::size_t>(n);
    room -= static_cast<std::size_t>(n);
  }
  if (fsync(temp.fd) != 0) fail(path, std::strerror(errno));
  if (close(temp.fd) != 0) {
    // Cleared even though closing failed, so that the destructor does not close the same number
    // twice.
    temp.fd = -1;
    fail(path, std::strerror(errno));
  }
  temp.fd = -1;
  if (options.beforeRename) options.beforeRename();
  if (rename(temp.path.c_str(), path.c_str()) != 0) fail(path, std::strerror(errno));
  // Set only after the rename, when the temporary name is gone; before that, the destructor must
  // still delete it.
  temp.done = true;
  syncFolder(path);
}

std::vector<unsigned char> readFileBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) throw std::runtime_error(path + ": cannot read the file");
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  if (f.bad()) throw std::runtime_error(path + ": cannot read the file");
  return bytes;
}

}  // namespace engine
