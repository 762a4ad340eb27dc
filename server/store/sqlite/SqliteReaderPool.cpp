#include "server/store/sqlite/SqliteReaderPool.hpp"

namespace peelora::server {

SqliteReaderPool::Lease SqliteReaderPool::acquire() {
  {
    std::lock_guard lock(mutex_);
    if (!idle_.empty()) {
      std::unique_ptr<SqliteConnection> connection = std::move(idle_.back());
      idle_.pop_back();
      return Lease(*this, std::move(connection));
    }
  }
  auto connection = std::make_unique<SqliteConnection>(path_, true);
  return Lease(*this, std::move(connection));
}

void SqliteReaderPool::giveBack(std::unique_ptr<SqliteConnection> connection) {
  if (!connection) return;
  std::lock_guard lock(mutex_);
  idle_.push_back(std::move(connection));
}

}  // namespace peelora::server
