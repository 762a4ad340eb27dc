#pragma once

#include <memory>
#include <string>

namespace peelora {

// One game per data folder: two games on one folder would share the key-value store and the
// embedded backend's database. The lock is an flock on "<data>/peelora.lock", so it goes with
// the process, however the process ends.
class InstanceLock {
 public:
  // The lock, or nothing with the reason in error (another game holds it, or the folder cannot
  // be made). Makes the data folder when it is missing.
  static std::unique_ptr<InstanceLock> acquire(const std::string& dataDir, std::string& error);
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

 private:
  explicit InstanceLock(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace peelora
