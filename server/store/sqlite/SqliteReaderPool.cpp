/*
 * Lends out database connections, reusing an idle one before opening another; a lease's destructor
 * hands its connection back and wakes one waiter.
 */
#include "server/store/sqlite/SqliteReaderPool.hpp"

#include <algorithm>

namespace peelora::server {

// At least 1, since with 0 acquire() would wait forever.
SqliteReaderPool::SqliteReaderPool(std::string path, size_t capacity)
    : path_(std::move(path)), capacity_(std::max<size_t>(1, capacity)) {}

SqliteReaderPool::Lease SqliteReaderPool::acquire() {
  {
    std::unique_lock lock(mutex_);
    freed_.wait(lock, [this] { return !idle_.empty() || opened_ < capacity_; });
    if (!idle_.empty()) {
      std::unique_ptr<SqliteConnection> connection = std::move(idle_.back());
      idle_.pop_back();
      return Lease(*this, std::move(connection));
    }
    // Claims the place before opening, so the open runs outside the lock and concurrent callers
    // still stay within capacity_.
    ++opened_;
  }
  try {
    return Lease(*this, std::make_unique<SqliteConnection>(path_, true));
  } catch (...) {
    // Gives up the claimed place, so that a waiter can try an open of its own.
    std::lock_guard lock(mutex_);
    --opened_;
    freed_.notify_one();
    throw;
  }
}

void SqliteReaderPool::giveBack(std::unique_ptr<SqliteConnection> connection) {
  if (!connection) return;
  {
    std::lock_guard lock(mutex_);
    idle_.push_back(std::move(connection));
  }
  freed_.notify_one();
}

size_t SqliteReaderPool::opened() {
  std::lock_guard lock(mutex_);
  return opened_;
}

}  // namespace peelora::server
