#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "server/store/sqlite/SqliteConnection.hpp"

namespace peelora::server {

// Copies the write-ahead log back into the database file on a thread of its own, so that the
// writer's commits never stop for a checkpoint (SQLite's automatic one runs inside a commit).
// PASSIVE checkpoints neither block the writer nor wait for readers.
class SqliteCheckpointer {
 public:
  static constexpr int WAL_PAGES_BEFORE_CHECKPOINT = 1000;

  explicit SqliteCheckpointer(const std::string& path);
  ~SqliteCheckpointer();
  SqliteCheckpointer(const SqliteCheckpointer&) = delete;
  SqliteCheckpointer& operator=(const SqliteCheckpointer&) = delete;

  // From the writer's commit hook: the log has grown to this many pages.
  void walGrew(int pages);

 private:
  void loop();

  std::unique_ptr<SqliteConnection> connection_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool due_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace peelora::server
