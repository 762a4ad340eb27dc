#pragma once

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/store/sqlite/SqliteConnection.hpp"

namespace peelora::server {

// Read-only connections, opened as threads read at the same moment, up to a bound; beyond it a
// reader waits for a connection to come back (reads are short). WAL lets them read while the
// writer writes; each keeps its own prepared statements, so connections are reused, not reopened.
class SqliteReaderPool {
 public:
  class Lease {
   public:
    Lease(SqliteReaderPool& pool, std::unique_ptr<SqliteConnection> connection)
        : pool_(pool), connection_(std::move(connection)) {}
    ~Lease() { pool_.giveBack(std::move(connection_)); }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    SqliteConnection& operator*() { return *connection_; }
    SqliteConnection* operator->() { return connection_.get(); }

   private:
    SqliteReaderPool& pool_;
    std::unique_ptr<SqliteConnection> connection_;
  };

  SqliteReaderPool(std::string path, size_t capacity);
  Lease acquire();
  // Connections open now, leased or idle.
  size_t opened();

 private:
  void giveBack(std::unique_ptr<SqliteConnection> connection);

  std::string path_;
  size_t capacity_;
  std::mutex mutex_;
  std::condition_variable freed_;
  std::vector<std::unique_ptr<SqliteConnection>> idle_;
  size_t opened_ = 0;
};

}  // namespace peelora::server
