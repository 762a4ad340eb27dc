/*
 * Runs work on a connection leased from a pool and turns any std::exception that escapes into a
 * StoreError naming the operation.
 */
#pragma once

// PostgresStore::run, for the files that implement the store's operations.
#include <optional>
#include <string>
#include <utility>

#include <pqxx/pqxx>

#include "server/store/StoreError.hpp"
#include "server/store/postgres/PostgresStore.hpp"

namespace peelora::server {

template <class F>
auto PostgresStore::run(const char* operation, F&& work) {
  return runOn(pool_, operation, std::forward<F>(work));
}

template <class F>
auto PostgresStore::runOn(PostgresConnectionPool& pool, const char* operation, F&& work) {
  // Declared outside the try so the broken_connection handler can reach it; it is still empty when
  // acquire() itself throws.
  std::optional<PostgresConnectionPool::Lease> lease;
  try {
    lease.emplace(pool.acquire());
    return work(lease->connection());
  } catch (const StoreError&) {
    // Caught first so that a StoreError from work keeps its own message.
    throw;
  } catch (const pqxx::broken_connection& failure) {
    if (lease) lease->discard();
    throw StoreError(std::string("PostgreSQL connection lost during ") + operation + ": " + describeFailure(failure));
  } catch (const std::exception& failure) {
    throw StoreError(std::string("PostgreSQL ") + operation + " failed: " + describeFailure(failure));
  }
}

}  // namespace peelora::server
