#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/store/sqlite/SqliteConnection.hpp"

namespace peelora::server {

// Read-only connections, one per thread that reads at the same moment. WAL lets them read while
// the writer writes; each keeps its own prepared statements, so connections are reused, not reopened.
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

  explicit SqliteReaderPool(std::string path) : path_(std::move(path)) {}
  Lease acquire();

 private:
  void giveBack(std::unique_ptr<SqliteConnection> connection);

  std::string path_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<SqliteConnection>> idle_;
};

}  // namespace peelora::server
