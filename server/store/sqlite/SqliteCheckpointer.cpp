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
  passed_.notify_all();
  thread_.join();
}

void SqliteCheckpointer::walGrew(int pages) {
  walPages_ = pages;
  if (pages < pagesAtLastPass_) pagesAtLastPass_ = 0;  // the log started again from its beginning
  if (pages - pagesAtLastPass_ < WAL_PAGES_BEFORE_CHECKPOINT) return;
  pagesAtLastPass_ = pages;
  {
    std::lock_guard lock(mutex_);
    due_ = true;
  }
  wake_.notify_one();
}

void SqliteCheckpointer::finishBetweenWrites(SqliteConnection& writer) {
  // Once the log is long enough to start again, a pass due or running is waited for: a commit
  // during it would leave it a whole transaction behind again, and under steady writes the log
  // would never start again (it grew past 90,000 pages, 370 MiB, in ten seconds of writes).
  if (walPages_ >= WAL_PAGES_BEFORE_RESTART) {
    std::unique_lock lock(mutex_);
    passed_.wait(lock, [this] { return stopping_ || (!due_ && !passing_); });
  }
  if (!writerToFinish_.exchange(false)) return;
  try {
    writer.checkpoint();
  } catch (const StoreError& error) {
    ServerLog::error(std::string("checkpoint failed: ") + error.what());
  }
}

void SqliteCheckpointer::loop() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    // Also now and then without being asked, so a quiet database does not keep a long log.
    wake_.wait_for(lock, std::chrono::seconds(5), [this] { return stopping_ || due_; });
    if (stopping_) break;
    due_ = false;
    // The writer is to copy the rest: a pass of ours now would only make its copy fail as busy,
    // and the log would go on growing past its restart.
    if (writerToFinish_) {
      passed_.notify_all();
      continue;
    }
    passing_ = true;
    lock.unlock();
    try {
      // Passes follow each other while the log is long and far from copied, each one shorter
      // than the last, until the writer can take the rest.
      int copied = -1;
      for (;;) {
        SqliteConnection::CheckpointProgress progress = connection_->checkpoint();
        if (progress.logPages < WAL_PAGES_BEFORE_RESTART) break;
        if (progress.logPages - progress.checkpointedPages <= PAGES_LEFT_TO_WRITER) {
          writerToFinish_ = true;
          break;
        }
        // A reader still on an older snapshot holds the copy back; try again on the next call.
        if (progress.checkpointedPages <= copied) break;
        copied = progress.checkpointedPages;
      }
    } catch (const StoreError& error) {
      ServerLog::error(std::string("checkpoint failed: ") + error.what());
    }
    lock.lock();
    passing_ = false;
    passed_.notify_all();
  }
}

}  // namespace peelora::server
