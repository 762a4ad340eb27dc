/*
 * Lends database connections to threads through leases, with one mutex guarding the idle list and
 * the count of open connections. acquire takes an idle connection or claims a slot and opens a new
 * one; the end of the lease brings the connection back, and a discarded lease frees its slot.
 */
#include "server/store/postgres/PostgresConnectionPool.hpp"

#include <utility>

namespace peelora::server {

// A limit of zero is raised to one, since acquire would otherwise wait forever.
PostgresConnectionPool::PostgresConnectionPool(std::string connectionString, std::size_t maxConnections,
                                               std::function<void(pqxx::connection&)> prepare)
    : connectionString_(std::move(connectionString)),
      maxConnections_(maxConnections == 0 ? 1 : maxConnections),
      prepare_(std::move(prepare)) {}

PostgresConnectionPool::~PostgresConnectionPool() = default;

PostgresConnectionPool::Lease::Lease(PostgresConnectionPool& pool, std::unique_ptr<pqxx::connection> connection)
    : pool_(pool), connection_(std::move(connection)) {}

PostgresConnectionPool::Lease::~Lease() {
  // A lease that was moved from or discarded holds null and returns nothing.
  if (connection_) pool_.giveBack(std::move(connection_));
}

void PostgresConnectionPool::Lease::discard() {
  if (!connection_) return;
  connection_.reset();
  pool_.forget(true);
}

PostgresConnectionPool::Lease PostgresConnectionPool::acquire() {
  {
    std::unique_lock lock(mutex_);
    returned_.wait(lock, [this] { return !idle_.empty() || open_ < maxConnections_; });
    if (!idle_.empty()) {
      std::unique_ptr<pqxx::connection> connection = std::move(idle_.back());
      idle_.pop_back();
      return Lease(*this, std::move(connection));
    }
    // The slot is claimed before the lock is released, so threads opening at the same time cannot
    // exceed the limit.
    ++open_;
  }
  // Opening takes a round trip or more; other threads keep using the pool meanwhile.
  try {
    auto connection = std::make_unique<pqxx::connection>(connectionString_);
    prepare_(*connection);
    return Lease(*this, std::move(connection));
  } catch (...) {
    // A failed opening gives back its slot but keeps the idle connections.
    forget(false);
    throw;
  }
}

std::size_t PostgresConnectionPool::openConnections() {
  std::lock_guard lock(mutex_);
  return open_;
}

void PostgresConnectionPool::giveBack(std::unique_ptr<pqxx::connection> connection) {
  {
    std::lock_guard lock(mutex_);
    if (connection->is_open()) {
      idle_.push_back(std::move(connection));
    } else {
      --open_;
    }
  }
  returned_.notify_one();
}

void PostgresConnectionPool::forget(bool dropIdle) {
  // Declared outside the lock's block, so the idle connections are closed after the mutex is
  // released.
  std::vector<std::unique_ptr<pqxx::connection>> dropped;
  {
    std::lock_guard lock(mutex_);
    --open_;
    if (dropIdle) {
      // With 5 open, 3 of them idle, discarding one leaves 1 open: the one still lent out.
      open_ -= idle_.size();
      dropped.swap(idle_);
    }
  }
  returned_.notify_all();
}

}  // namespace peelora::server
