/*
 * Reads, replaces and appends to small files through POSIX descriptors, reporting failure by
 * return value. Both writing paths share writeAll() and count as done only once the disk flush
 * succeeds.
 */
#include "platform/services/DataFile.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>

namespace peelora {

namespace {

bool writeAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    // One call may take only part of the text: if 4 of 10 bytes go out, the next round writes the
    // remaining 6 from offset 4.
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n <= 0) {
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

std::optional<std::string> DataFile::read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    return std::nullopt;
  }
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool DataFile::write(const std::string& path, const std::string& text, bool ownerOnly) {
  const std::string temporary = path + ".tmp";
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, ownerOnly ? 0600 : 0644);
  if (fd < 0) {
    return false;
  }
  // The flush must come before the rename, or the new name could point at text not yet on disk. On
  // failure the temporary file is removed and the old file stays as it was.
  const bool ok = writeAll(fd, text) && ::fsync(fd) == 0;
  ::close(fd);
  if (!ok || std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

bool DataFile::appendLine(const std::string& path, const std::string& line) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) {
    return false;
  }
  const bool ok = writeAll(fd, line + "\n") && ::fdatasync(fd) == 0;
  ::close(fd);
  return ok;
}

}  // namespace peelora
