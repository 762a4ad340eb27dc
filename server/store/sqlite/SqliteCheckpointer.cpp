#include "server/store/sqlite/SqliteCheckpointer.hpp"

#include <chrono>

#include "server/ServerLog.hpp"
#include "server/store/StoreError.hpp"

namespace peelora::server {

SqliteCheckpointer::SqliteCheckpointer(const std::string& path)
    : connection_(std::make_unique<SqliteConnection>(path, false)), thread_([this] { loop(); }) {}

SqliteCheckpointer::~SqliteCheckpointer() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void SqliteCheckpointer::walGrew(int pages) {
  if (pages < WAL_PAGES_BEFORE_CHECKPOINT) return;
  {
    std::lock_guard lock(mutex_);
    due_ = true;
  }
  wake_.notify_one();
}

void SqliteCheckpointer::loop() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    // Also now and then without being asked, so a quiet database does not keep a long log.
    wake_.wait_for(lock, std::chrono::seconds(5), [this] { return stopping_ || due_; });
    if (stopping_) break;
    due_ = false;
    lock.unlock();
    try {
      connection_->exec("PRAGMA wal_checkpoint(PASSIVE)");
    } catch (const StoreError& error) {
      ServerLog::error(std::string("checkpoint failed: ") + error.what());
    }
    lock.lock();
  }
}

}  // namespace peelora::server
