/*
 * Holds an exclusive, non-blocking flock on a file in the data folder for as long as the returned
 * object lives.
 */
#include "platform/services/desktop/InstanceLock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace peelora {

std::unique_ptr<InstanceLock> InstanceLock::acquire(const std::string& dataDir, std::string& error) {
  std::error_code made;
  std::filesystem::create_directories(dataDir, made);
  const std::string path = dataDir + "/peelora.lock";
  // O_CLOEXEC keeps the descriptor out of programs the game executes, which could otherwise hold
  // the lock after the game ends.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = "Cannot open " + path + ": " + std::strerror(errno);
    return nullptr;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Saved first, because close() may overwrite errno.
    const int reason = errno;
    ::close(fd);
    error = reason == EWOULDBLOCK ? "Peelora is already running with the data folder " + dataDir
                                  : "Cannot lock " + path + ": " + std::strerror(reason);
    return nullptr;
  }
  // The holder's process id, for whoever wonders which game it is.
  const std::string pid = std::to_string(::getpid()) + "\n";
  // Truncated only once the lock is held, so a refused second game leaves the holder's id intact.
  if (::ftruncate(fd, 0) == 0 && ::write(fd, pid.data(), pid.size()) < 0) {
    // Only informative; the lock holds without it.
  }
  return std::unique_ptr<InstanceLock>(new InstanceLock(fd));
}

InstanceLock::~InstanceLock() { ::close(fd_); }

}  // namespace peelora
