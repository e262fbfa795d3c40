#pragma once
// Writing a file the player keeps, so that a reader finds either the old file
// whole or the new one whole, never a part, even when the process is killed or
// the disk fills up mid-way.
//
// The bytes go to "<path>.tmp" in the same folder; that file is flushed to the
// disk (fsync), then renamed over `path`, and the folder is flushed so the
// rename itself is kept. On any failure the temporary file is removed, the old
// file is untouched and FileWriteError names the file and the reason.

#include <cstddef>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine {

class FileWriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct AtomicWriteOptions {
  // Bytes the disk still takes; a longer write fails as a full disk does
  // (after filling the temporary file up to that size). Empty: no limit.
  std::optional<std::size_t> spaceLeft;
  // Runs after the temporary file is flushed, just before the rename; tests
  // end the process here to stand for a kill at the worst moment.
  std::function<void()> beforeRename;
};

void writeFileAtomic(const std::string& path, const void* data, std::size_t size,
                     const AtomicWriteOptions& options = {});
inline void writeFileAtomic(const std::string& path, const std::vector<unsigned char>& bytes,
                            const AtomicWriteOptions& options = {}) {
  writeFileAtomic(path, bytes.data(), bytes.size(), options);
}

// The whole file. Throws std::runtime_error naming the file when it cannot be read.
std::vector<unsigned char> readFileBytes(const std::string& path);

}  // namespace engine
