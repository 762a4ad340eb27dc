#pragma once

#include <atomic>
#include <mutex>

#include "platform/services/DependencyCheck.hpp"

namespace peelora {

// Test double of DependencyCheck: answers at once on the calling thread with the status set by the
// test; a fix turns the status into statusAfterFix.
class MemoryDependencyCheck : public DependencyCheck {
 public:
  void checkDependencies(std::function<void(DependencyStatus)> onDone) override;
  void fixDependencies(std::function<void()> onDone) override;

  void setStatus(DependencyStatus status);
  void setStatusAfterFix(DependencyStatus status);
  int checks() const { return checks_.load(); }
  int fixes() const { return fixes_.load(); }

 private:
  std::mutex mutex_;
  DependencyStatus status_ = DependencyStatus::Available;
  DependencyStatus afterFix_ = DependencyStatus::Available;
  std::atomic<int> checks_{0};
  std::atomic<int> fixes_{0};
};

}  // namespace peelora
