/*
 * Answers checks and fixes synchronously from a status kept under a mutex, counting each call
 * before its callback runs.
 */
#include "platform/services/memory/MemoryDependencyCheck.hpp"

namespace peelora {

void MemoryDependencyCheck::checkDependencies(std::function<void(DependencyStatus)> onDone) {
  ++checks_;
  DependencyStatus status;
  {
    // Copied out so that the callback runs unlocked; std::mutex is not recursive, and a callback
    // calling setStatus() would otherwise lock it twice.
    std::lock_guard lock(mutex_);
    status = status_;
  }
  if (onDone) {
    onDone(status);
  }
}

void MemoryDependencyCheck::fixDependencies(std::function<void()> onDone) {
  ++fixes_;
  {
    std::lock_guard lock(mutex_);
    status_ = afterFix_;
  }
  if (onDone) {
    onDone();
  }
}

void MemoryDependencyCheck::setStatus(DependencyStatus status) {
  std::lock_guard lock(mutex_);
  status_ = status;
}

void MemoryDependencyCheck::setStatusAfterFix(DependencyStatus status) {
  std::lock_guard lock(mutex_);
  afterFix_ = status;
}

}  // namespace peelora
