#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <pqxx/connection>

namespace peelora::server {

// At most maxConnections connections to one PostgreSQL database, opened when first needed and
// shared by all threads. A caller holds a Lease while it uses a connection; acquire() waits while
// every connection is lent out. A connection found broken is discarded together with the idle
// ones (a restarted server has dropped them all), and the next caller opens a fresh one.
class PostgresConnectionPool {
 public:
  // prepare runs on every new connection, before it is lent out (it defines the prepared statements).
  PostgresConnectionPool(std::string connectionString, std::size_t maxConnections,
                         std::function<void(pqxx::connection&)> prepare);
  ~PostgresConnectionPool();
  PostgresConnectionPool(const PostgresConnectionPool&) = delete;
  PostgresConnectionPool& operator=(const PostgresConnectionPool&) = delete;

  class Lease {
   public:
    Lease(PostgresConnectionPool& pool, std::unique_ptr<pqxx::connection> connection);
    ~Lease();
    Lease(Lease&& other) noexcept : pool_(other.pool_), connection_(std::move(other.connection_)) {}
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;

    pqxx::connection& connection() { return *connection_; }
    // The connection is not returned to the pool; the idle ones are dropped as well.
    void discard();

   private:
    PostgresConnectionPool& pool_;
    std::unique_ptr<pqxx::connection> connection_;
  };

  // Throws pqxx::broken_connection when a new connection cannot be opened.
  Lease acquire();
  std::size_t openConnections();

 private:
  void giveBack(std::unique_ptr<pqxx::connection> connection);
  void forget(bool dropIdle);

  const std::string connectionString_;
  const std::size_t maxConnections_;
  const std::function<void(pqxx::connection&)> prepare_;
  std::mutex mutex_;
  std::condition_variable returned_;
  std::vector<std::unique_ptr<pqxx::connection>> idle_;
  std::size_t open_ = 0;  // idle plus lent out plus being opened
};

}  // namespace peelora::server
