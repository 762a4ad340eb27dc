#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace peelora::server {

// Threads for work that waits on the database (writes waiting for their group commit), so the
// HTTP threads keep serving while many writes wait for the same disk flush.
class WorkerPool {
 public:
  explicit WorkerPool(int threads);
  // Finishes every job already handed over, then joins.
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  void post(std::function<void()> job);

 private:
  void loop();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace peelora::server
